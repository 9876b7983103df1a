// The designer's product list: strict CSV with located errors, where it is
// looked for, and cues that name a product instead of an effect.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "hokuva/script/product_list.h"
#include "script_fixture.h"

namespace {

using namespace hokuva;
namespace fs = std::filesystem;

// Twelve columns, without the optional effect column. Rows written under it need twelve fields,
// and the case of the short row expects that number in its message, so a new column means changing
// those too.
const std::string s_header = "part_number,maker,name,description,caliber,colours,duration,prefire,shots,"
                             "net_explosive,hazard,price\n";

// One faulty list and the start of the first error it must give. The text is a std::string because
// some cases are joined from the header and rows or filled to a given length.
struct broken_list_t {
  const char* m_name;
  std::string m_text;
  const char* m_first_error;  // FILE:LINE:COLUMN: message, the start of it
};

class broken_product_list : public testing::TestWithParam<broken_list_t> {};

// A refusal has three parts: the reader returns false, hands back no products, not even the good
// rows before the fault, and reports at least one error. Only the first error is compared.
TEST_P(broken_product_list, is_refused_at_the_place_of_the_fault) {
  std::vector<product_t> products;
  std::vector<script_diagnostic_t> errors;
  EXPECT_FALSE(read_product_list(GetParam().m_text, "p.csv", products, errors));
  EXPECT_TRUE(products.empty()) << "nothing of a broken list is kept";
  ASSERT_FALSE(errors.empty());
  const std::string first = errors.front().text();
  // Only as much of the message as the case spells out is compared, so its ending may change
  // freely. A message shorter than expected fails, since substr then returns all of it.
  EXPECT_EQ(first.substr(0, std::string(GetParam().m_first_error).size()), GetParam().m_first_error) << first;
}

const std::string s_good_row = "P1,Maker,Red Peony,,75,red,3,,1,90,1.3G,12.5\n";

INSTANTIATE_TEST_SUITE_P(
    cases, broken_product_list,
    testing::Values(
        broken_list_t{"empty", "", "p.csv:1:1: the product list is empty"},
        broken_list_t{"unknown_column", "part_number,name,colour\n", "p.csv:1:18: unknown column 'colour'"},
        broken_list_t{"column_twice", "part_number,name,name\n", "p.csv:1:18: column 'name' is named twice"},
        broken_list_t{"no_part_number_column", "name,maker\nx,y\n", "p.csv:1:1: the product list needs a part_number"},
        broken_list_t{"too_few_fields", s_header + s_good_row + "P2,Maker,Blue\n", "p.csv:3:1: this row has 3 fields, the header 12"},
        broken_list_t{"too_many_fields", "part_number,name\nP1,a,b\n", "p.csv:2:6: this row has 3 fields, the header 2"},
        broken_list_t{"quote_in_a_field", "part_number,name\nP1,a \"big\" one\n", "p.csv:2:6: a quote inside a field"},
        broken_list_t{"text_after_a_closing_quote", "part_number,name\nP1,\"a\"b\n", "p.csv:2:7: a closing quote must end"},
        broken_list_t{"quote_never_closed", "part_number,name\nP1,\"abc\nP2,x\n", "p.csv:2:4: this quoted field is never closed"},
        broken_list_t{"decimal_comma", "part_number,caliber\nP1,\"7,5\"\n", "p.csv:2:4: caliber '7,5' must be a number"},
        broken_list_t{"negative_price", "part_number,price\nP1,-3\n", "p.csv:2:4: price '-3' must be a number"},
        broken_list_t{"shots_not_whole", "part_number,shots\nP1,2.5\n", "p.csv:2:4: shots '2.5' must be a whole number"},
        broken_list_t{"unknown_colour", "part_number,colours\nP1,red blau\n", "p.csv:2:4: unknown colour 'blau'"},
        broken_list_t{"part_number_twice", "part_number,name\nP1,a\n\nP1,b\n", "p.csv:4:1: part number 'P1' is already listed at line 2"},
        broken_list_t{"no_part_number", "part_number,name\n,a\n", "p.csv:2:1: a product needs its part_number"},
        broken_list_t{"not_utf8", "part_number,name\nP1,caf\xe9\n", "p.csv:2:7: the product list is not UTF-8"},
        broken_list_t{"control_character", "part_number,name\nP1,a\x01\n", "p.csv:2:5: a control character"},
        broken_list_t{"cell_too_long", "part_number,name\nP1," + std::string(1001, 'a') + "\n", "p.csv:2:4: a field of more than 1000"},
        broken_list_t{"list_too_large", std::string(max_product_list_bytes + 1, 'a'), "p.csv:0:0: the product list is larger"}),
    [](const auto& info) { return std::string(info.param.m_name); });

// One list holds the forms a spreadsheet may write: a byte order mark before the first column
// name, CR LF line ends, and quoted fields with a comma, a line end or doubled quotes inside. None
// of these may leak into the values read.
TEST(product_list, every_column_is_read_with_quotes_line_ends_and_a_byte_order_mark) {
  const std::string text = "\xEF\xBB\xBFpart_number,maker,name,description,effect,caliber,colours,duration,prefire,"
                           "shots,net_explosive,hazard,price\r\n"
                           "C-25,Lantern,\"Gold Cake, 25 shots\",\"fans left\nthen right\",cake,30,gold #ff0000,"
                           "10,0.5,25,450.5,1.3G,89\r\n"
                           "P-3,,\"Peony \"\"Star\"\"\",,,,,,,,,,\r\n";
  std::vector<product_t> products;
  std::vector<script_diagnostic_t> errors;
  // The message after the macro is evaluated only on failure, so errors.front() is not touched
  // while the list of errors is empty.
  ASSERT_TRUE(read_product_list(text, "p.csv", products, errors)) << errors.front().text();
  ASSERT_EQ(products.size(), 2u);
  const product_t& cake = products[0];
  EXPECT_EQ(cake.part_number, "C-25");
  EXPECT_EQ(cake.maker, "Lantern");
  EXPECT_EQ(cake.name, "Gold Cake, 25 shots");
  EXPECT_EQ(cake.description, "fans left\nthen right");
  EXPECT_EQ(cake.effect, "cake");
  EXPECT_EQ(cake.caliber, 30);
  // One cell holds several colours, split at the space. A hex colour stays text and is not turned
  // into numbers here.
  EXPECT_EQ(cake.colours, (std::vector<std::string>{"gold", "#ff0000"}));
  EXPECT_EQ(cake.duration, 10);
  EXPECT_EQ(cake.prefire, 0.5);
  EXPECT_EQ(cake.shots, 25u);
  EXPECT_EQ(cake.net_explosive, 450.5);
  EXPECT_EQ(cake.hazard, "1.3G");
  EXPECT_EQ(cake.price, 89);
  EXPECT_EQ(cake.line, 2u);
  EXPECT_EQ(products[1].name, "Peony \"Star\"");
  EXPECT_EQ(products[1].line, 4u) << "the quoted line end counts";
  // An empty shots cell counts as one shot.
  EXPECT_EQ(products[1].shots, 1u);
}

// A script folder and a user data folder of the test's own.
class product_cues : public testing::Test {
 protected:
  // Leftovers of an earlier run with the same process id are cleared first. Then the two places
  // for a list are made, the script's folder and the user's data folder, both without a list until
  // a test writes one.
  void SetUp() override {
    m_root = fs::temp_directory_path() / ("hokuva_products_" + std::to_string(getpid()));
    fs::remove_all(m_root);
    fs::create_directories(m_root / "show");
    fs::create_directories(m_root / "data" / "hokuva");
    const char* old = std::getenv("XDG_DATA_HOME");
    // The old value is copied before setenv below, which may make the pointer from getenv useless.
    if (old) m_old_data = old;
    // Whether the variable was set is kept apart from its value, since an empty value and an unset
    // variable must be restored differently.
    m_had_data = old != nullptr;
    setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
  }
  // The environment belongs to the whole process, so it is put back for the tests that run after
  // this one.
  void TearDown() override {
    if (m_had_data)
      setenv("XDG_DATA_HOME", m_old_data.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    fs::remove_all(m_root);
  }
  // The path is relative to the test's own folder, and its parent must exist, as a stream makes no
  // folders. Binary mode keeps line ends as written, and the temporary stream is closed before the
  // function returns.
  void write(const fs::path& path, const std::string& text) { std::ofstream(m_root / path, std::ios::binary) << text; }
  // The script itself is not written to disk. Its path matters all the same: the list is looked
  // for beside it, and errors begin with it.
  script_test::compiled_t compile(const std::string& cues) {
    return script_test::compile(script_test::one_position_site() + cues, (m_root / "show" / "s.show.toml").string());
  }
  // Both paths are brought to their plain form, because the tests compare them as text with the
  // file a product reports.
  std::string script_list() const { return (m_root / "show" / "products.csv").lexically_normal().string(); }
  std::string user_list() const { return (m_root / "data" / "hokuva" / "products.csv").lexically_normal().string(); }

  fs::path m_root;
  std::string m_old_data;
  bool m_had_data = false;
};

std::string product_cue(const std::string& part, const std::string& more = "") {
  return "[[cue]]\nat = 20\nproduct = \"" + part + "\"\nposition = \"P\"\n" + more;
}

TEST_F(product_cues, a_product_gives_its_effect_calibre_colours_lift_and_identity) {
  write("show/products.csv", s_header + "P-75,Lantern,Red Crown Peony 75mm,red to white,75,red white,4,3.2,1,90,1.3G,12.5\n");
  const auto c = compile(product_cue("P-75", "note = \"rack A\"\n"));
  ASSERT_TRUE(c.ok) << c.errors().front();
  ASSERT_EQ(c.script.cues.size(), 1u);
  const script_cue_t& r = c.script.cues[0];
  // The list has no effect column, so the effect must come from the words of "Red Crown Peony
  // 75mm".
  EXPECT_EQ(r.effect, "peony") << "found in the product's name";
  EXPECT_EQ(r.caliber, 75);
  EXPECT_EQ(r.colours, (std::vector<std::string>{"red", "white"}));
  EXPECT_NEAR(r.prefire, 3.2, 0.01) << "the product's lift";
  // The cue's time is that of the burst, so a lift of 3.2 s puts the launch at 16.8 s.
  EXPECT_NEAR(r.launch_time, 20 - 3.2, 0.01);
  EXPECT_EQ(r.product.part_number, "P-75");
  EXPECT_EQ(r.product.maker, "Lantern");
  EXPECT_EQ(r.product.description, "red to white");
  EXPECT_EQ(r.product.net_explosive, 90);
  EXPECT_EQ(r.product.hazard, "1.3G");
  EXPECT_EQ(r.product.price, 12.5);
  EXPECT_EQ(r.note, "rack A");
  EXPECT_EQ(r.product.file, script_list());
}

TEST_F(product_cues, a_cake_product_fires_its_shots_over_its_duration_and_a_ground_item_keeps_its_delay) {
  write("show/products.csv", "part_number,name,effect,shots,duration,prefire,caliber\n"
                             "CK,Finale box,cake,11,5,,30\n"
                             "CM,Blue comets,,,,0.3,\n");
  const auto c = compile(product_cue("CK") + product_cue("CM"));
  ASSERT_TRUE(c.ok) << c.errors().front();
  ASSERT_EQ(c.script.cues.size(), 2u);
  // Both cues have the same time, so the cake is looked up instead of taken to be first. The other
  // index is then 1 - cake, and the shells below are read with the cake's cue index.
  const std::size_t cake = c.script.cues[0].effect == "cake" ? 0 : 1;
  EXPECT_EQ(c.script.cues[cake].effect, "cake");
  const script_cue_t& comet = c.script.cues[1 - cake];
  EXPECT_EQ(comet.effect, "comet") << "'comets' names it";
  EXPECT_NEAR(comet.launch_time, 20 - 0.3, 1e-9);
  // 11 shots over 5 s: 0.5 s apart.
  ASSERT_EQ(c.script.shells.size(), 2u);
  const auto& extra = c.script.shells[cake].extra;
  // The extra values are pairs of name and number. A missing name gives -1, which matches neither
  // number expected below.
  const auto value = [&](const char* name) {
    for (const auto& [n, v] : extra)
      if (n == name) return v;
    return -1.0;
  };
  EXPECT_EQ(value("shots"), 11);
  // Eleven shots have ten gaps between them, so 5 s / 10 gives 0.5 s.
  EXPECT_DOUBLE_EQ(value("interval"), 0.5);
  EXPECT_EQ(c.script.shells[cake].caliber, 30);
}

// Part A is in both lists with different names and calibres, part B only in the user's. A must
// come out as the dahlia of the script's folder, and B must still be found although that folder
// has a list.
TEST_F(product_cues, the_scripts_folder_wins_and_the_user_list_fills_in) {
  write("data/hokuva/products.csv", "part_number,name,caliber\nA,Willow,150\nB,Palm,125\n");
  write("show/products.csv", "part_number,name,caliber\nA,Dahlia,100\n");
  const auto c = compile(product_cue("A") + product_cue("B"));
  ASSERT_TRUE(c.ok) << c.errors().front();
  ASSERT_EQ(product_list_paths((m_root / "show" / "s.show.toml").string()),
            (std::vector<std::string>{script_list(), user_list()}));
  std::vector<std::string> effects;
  // The effect and the list it came from are joined into one text, so a right effect from the
  // wrong list fails too. Sorting then makes the order of the cues irrelevant.
  for (const script_cue_t& r : c.script.cues) effects.push_back(r.effect + " " + r.product.file);
  std::sort(effects.begin(), effects.end());
  EXPECT_EQ(effects, (std::vector<std::string>{"dahlia " + script_list(), "palm " + user_list()}));
}

// An empty m_list means that no list is written at all, which is not the same as a list without
// content.
struct product_error_t {
  const char* m_name;
  std::string m_list, m_cues;
  std::string m_error;  // {script} and {list} stand for the files' paths
};

// The parameter comes through WithParamInterface because product_cues is already a test fixture.
// TestWithParam would bring in testing::Test a second time.
class product_cue_error : public product_cues, public testing::WithParamInterface<product_error_t> {};

TEST_P(product_cue_error, is_located) {
  if (!GetParam().m_list.empty()) write("show/products.csv", GetParam().m_list);
  const auto c = compile(GetParam().m_cues);
  EXPECT_FALSE(c.ok);
  ASSERT_FALSE(c.errors().empty());
  std::string expected = GetParam().m_error;
  // The folder's name holds the process id, so the full paths are known only at run time and are
  // put in here. Each key is replaced until none is left, as a message may name a file more than
  // once.
  for (auto [key, value] : {std::pair<std::string, std::string>{"{script}", (m_root / "show" / "s.show.toml").string()},
                            {"{list}", script_list()}})
    for (std::size_t at; (at = expected.find(key)) != std::string::npos;) expected.replace(at, key.size(), value);
  EXPECT_EQ(c.errors().front().substr(0, expected.size()), expected) << c.errors().front();
}

// The site takes lines 1 to 5; a cue's table starts at line 6, its product at 8.
INSTANTIATE_TEST_SUITE_P(
    cases, product_cue_error,
    testing::Values(
        product_error_t{"no_list", "", product_cue("X"), "{script}:8:11: unknown product 'X': no product list found"},
        product_error_t{"unknown_part", "part_number,name\nPEONY-75,Peony\n", product_cue("PEONY-57"),
                        "{script}:8:11: unknown product 'PEONY-57' (did you mean 'PEONY-75'?) in {list}"},
        product_error_t{"no_effect_in_the_name", "part_number,name\nX,Golden Thing\n", product_cue("X"),
                        "{list}:2:1: product 'X': no effect of the library is named in 'Golden Thing'"},
        product_error_t{"unknown_effect_column", "part_number,name,effect\nX,Thing,peoni\n", product_cue("X"),
                        "{list}:2:9: product 'X': unknown effect 'peoni' (did you mean 'peony'?)"},
        product_error_t{"caliber_of_the_product", "part_number,name\nX,Peony\n", product_cue("X", "caliber = 100\n"),
                        "{script}:10:11: 'caliber' comes from product 'X' ({list}:2)"},
        product_error_t{"colour_of_the_product", "part_number,name\nX,Peony\n", product_cue("X", "colour = \"red\"\n"),
                        "{script}:10:10: 'colour' comes from product 'X'"},
        product_error_t{"effect_and_product", "part_number,name\nX,Peony\n",
                        product_cue("X", "effect = \"willow\"\n"), "{script}:10:10: give 'effect' or 'product', not both"},
        product_error_t{"broken_list", "part_number,name\nX,\"Peony\n", product_cue("X"),
                        "{list}:2:3: this quoted field is never closed"},
        product_error_t{"calibre_out_of_range", "part_number,name,caliber\nX,Peony,400\n", product_cue("X"),
                        "{script}:8:11: caliber 400 is out of range for peony"}),
    [](const auto& info) { return std::string(info.param.m_name); });

}  // namespace
