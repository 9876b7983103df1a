// The report's paperwork read back by poppler: the cue sheet, loading pages,
// inventory totals and page numbers of a script's report against the
// compiled script; a title of 10,000 characters kept on the page; no
// lettering under 8 pt.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "hokuva/script/script.h"
#include "hokuva/crew/show_report.h"
#include "sample_plan.h"
#include "test_support/run_program.h"

namespace {

using namespace hokuva;
namespace fs = std::filesystem;

// Reads finished report PDFs back with pdftotext and compares what stands on the pages with the
// data they were made from. The report_paperwork fixture compiles one script and has hokuva-show
// make its report once for the suite; its tests share that result and only read it. They pick
// pages by heading and match the rows of the layout text with regular expressions. The lettering
// tests use the bbox output instead, which gives each word's box, and like the cost test they
// write reports straight from the sample plan.
std::string pdf_text(const fs::path& pdf, const fs::path& dir, bool bbox = false) {
  auto run = test_support::run_program("pdftotext", {bbox ? "-bbox" : "-layout", pdf.string(), "-"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

// pdftotext ends each page with a form feed. Empty pieces are dropped, so a page with no text at
// all would not be counted and the pages after it would move up one index.
std::vector<std::string> pages_of(const std::string& text) {
  std::vector<std::string> pages;
  std::stringstream in(text);
  std::string page;
  while (std::getline(in, page, '\f'))
    if (!page.empty()) pages.push_back(page);
  return pages;
}

std::vector<std::string> lines_of(const std::string& page) {
  std::vector<std::string> lines;
  std::stringstream in(page);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A page's heading: its first line with letters, without the leading blanks.
std::string heading_of(const std::string& page) {
  // Lines that are empty or hold only blanks are passed over, so "   Cue sheet" below a blank line
  // gives "Cue sheet". A page without text gives an empty heading.
  for (const std::string& line : lines_of(page)) {
    const size_t at = line.find_first_not_of(' ');
    if (at != std::string::npos) return line.substr(at);
  }
  return "";
}

// A word and its box in points, with y growing downwards from the top of the page, so m_y1 - m_y0
// is the height of the box. Pages count from 1.
struct word_t {
  double m_x0, m_y0, m_x1, m_y1;
  std::string m_text;
  int m_page;
};

std::vector<word_t> words_of(const std::string& bbox) {
  std::vector<word_t> words;
  // The raw string needs its own delimiter, because the pattern itself contains )" and would end a
  // plain one early.
  const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<)re");
  int page = 0;
  size_t at = 0;
  for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), word); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    // Counts the page tags between the last one counted and this word. Moving the mark past each
    // counted tag keeps it from being counted twice, and a page without words still counts: if
    // page 2 is empty, the next word steps from page 1 to page 3.
    for (size_t p = bbox.find("<page ", at); p != std::string::npos && p < size_t(m.position(0));
         p = bbox.find("<page ", p + 1)) {
      ++page;
      at = p + 1;
    }
    words.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5], page});
  }
  return words;
}

// The shared objects are static pointers because the suite's setup runs once, before any fixture
// object exists. Compiling the script and making the PDF for each test would repeat the same work.
class report_paperwork : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = new fs::path(crew_test::scratch_dir("paperwork"));
    // The program is run on copies in the scratch directory, so the music and the PDF made beside
    // the script don't end up in the source tree.
    for (const char* file : {"paperwork.show.toml", "products.csv"})
      fs::copy_file(crew_test::source_path(std::string("scripts/") + file), *s_dir / file);
    // 40 s of music from show time 1: it goes on long after the last star.
    auto sox = test_support::run_program("sox", {"-n", "-r", "8000", "-c", "1", (*s_dir / "paperwork.wav").string(),
                                                 "synth", "40",
                                                 "sine", "440", "vol", "0.3"}, *s_dir);
    ASSERT_EQ(sox.status, 0) << sox.err;
    // Compiled inside the test to get the values to compare with. The program run below reads the
    // same file on its own, so the report and the expectations share only the script and its
    // neighbours.
    ASSERT_TRUE(compile_script_file((*s_dir / "paperwork.show.toml").string(), *(s_script = new compiled_script_t)));
    auto run = test_support::run_program(std::string(HOKUVA_BIN_DIR) + "/hokuva-show",
                                         {"report", (*s_dir / "paperwork.show.toml").string(), "-o",
                                          (*s_dir / "paperwork.pdf").string()},
                                         *s_dir);
    ASSERT_EQ(run.status, 0) << run.err;
    s_pages = new std::vector<std::string>(pages_of(pdf_text(*s_dir / "paperwork.pdf", *s_dir)));
  }
  static void TearDownTestSuite() {
    // Also right when the setup stopped halfway: a pointer not yet set is still null, and deleting
    // null does nothing.
    delete s_pages;
    delete s_script;
    delete s_dir;
  }
  // Matches the start of the heading only, so the continued pages of a section are found along
  // with its first page.
  static std::vector<std::string> pages_headed(const std::string& start) {
    std::vector<std::string> found;
    for (const std::string& page : *s_pages)
      if (heading_of(page).rfind(start, 0) == 0) found.push_back(page);
    return found;
  }
  static fs::path* s_dir;
  static compiled_script_t* s_script;
  static std::vector<std::string>* s_pages;
};
fs::path* report_paperwork::s_dir = nullptr;
compiled_script_t* report_paperwork::s_script = nullptr;
std::vector<std::string>* report_paperwork::s_pages = nullptr;

TEST_F(report_paperwork, every_page_is_numbered_page_n_of_m) {
  ASSERT_GT(s_pages->size(), 8u);
  for (size_t i = 0; i < s_pages->size(); ++i) {
    const std::string number = "page " + std::to_string(i + 1) + " of " + std::to_string(s_pages->size());
    EXPECT_NE((*s_pages)[i].find(number), std::string::npos) << "page " << i + 1 << ":\n" << (*s_pages)[i];
  }
}

TEST_F(report_paperwork, cover_counts_cues_and_shots_apart_and_runs_to_the_end_of_the_music) {
  // The compiled script holds one entry for each shot, and the shots of a cue share its number.
  // The set's size is therefore the number of cues and the vector's size the number of shots.
  std::set<unsigned> cues;
  for (const script_cue_t& shot : s_script->cues) cues.insert(shot.cue);
  const std::string& cover = s_pages->front();
  EXPECT_TRUE(std::regex_search(cover, std::regex("Cues +" + std::to_string(cues.size()) + "\n"))) << cover;
  EXPECT_TRUE(std::regex_search(cover, std::regex("Shots +" + std::to_string(s_script->cues.size()) + "\n")));
  // The script must have a cue with several shots. If both counts were equal, a cover that mixed
  // them up would still pass.
  EXPECT_NE(cues.size(), s_script->cues.size());
  // music_start 1 + 40 s of music.
  EXPECT_TRUE(std::regex_search(cover, std::regex("Duration +0:41.00"))) << cover;
  // These are patterns, not plain text: " +" takes up however many blanks the layout puts between
  // a label and its value.
  for (const char* part : {"Site +North quay", "Date +2027-07-14", "Designer +A. Designer", "Signature",
                           "Permit officer", "Crew chief"})
    EXPECT_TRUE(std::regex_search(cover, std::regex(part))) << part;
}

TEST_F(report_paperwork, cue_sheet_has_one_row_per_cue_in_time_order) {
  // The script's cues, by their first effect time: number of shots each.
  std::map<unsigned, std::pair<double, int>> cues;
  // The first shot of a cue makes its entry with a count of 0 and later ones find it. Shots at 5.0
  // s and 4.5 s end as the pair 4.5 and 2.
  for (const script_cue_t& shot : s_script->cues) {
    auto [it, fresh] = cues.try_emplace(shot.cue, shot.effect_time, 0);
    it->second.first = std::min(it->second.first, shot.effect_time);
    ++it->second.second;
  }
  std::vector<std::pair<double, int>> want;
  for (const auto& [cue, time_shots] : cues) want.push_back(time_shots);
  // The map runs by cue number but the sheet runs by time, so the pairs are put in time order
  // before they are compared.
  std::sort(want.begin(), want.end());

  // Row number, effect time, a second time, free text, the number of shots and perhaps a note. The
  // .* takes as much as it can, so the fourth group is the last number standing alone on the line.
  const std::regex row(R"(^ *(\d+) +(\d+):(\d\d\.\d\d) +\d+:\d\d\.\d\d +.* (\d+)( +.*)?$)");
  std::vector<std::pair<double, int>> got;
  for (const std::string& page : pages_headed("Cue sheet"))
    for (const std::string& line : lines_of(page)) {
      std::smatch m;
      if (!std::regex_match(line, m, row)) continue;
      // got grows across all the cue sheet pages, so the numbering must run on from page to page
      // without a gap or a restart.
      EXPECT_EQ(std::stoi(m[1]), int(got.size() + 1)) << line;
      // Minutes and seconds become seconds again: "1:05.25" gives 1 * 60 + 5.25 = 65.25.
      got.push_back({std::stoi(m[2]) * 60 + std::stod(m[3]), std::stoi(m[4])});
    }
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    // The sheet prints hundredths, so rounding may move a time by up to half of one.
    EXPECT_NEAR(got[i].first, want[i].first, 0.005) << "cue " << i + 1;
    EXPECT_EQ(got[i].second, want[i].second) << "cue " << i + 1;
  }
  EXPECT_NE(pages_headed("Cue sheet").front().find("opening shot"), std::string::npos) << "the cue's note";
}

TEST_F(report_paperwork, one_loading_page_per_position_with_each_of_its_pins) {
  std::map<std::string, int> shots;
  for (const script_cue_t& shot : s_script->cues) ++shots[shot.position];
  std::map<std::string, int> rows;
  // Three numbers, a time and an angle, written as "vertical" or with a degree sign. The angle
  // tells pin rows from other lines with numbers.
  const std::regex row(R"(^ *(\d+) +(\d+) +(\d+) +\d+:\d\d\.\d\d +.*(vertical|°).*$)");
  std::set<std::string> headed;
  for (const std::string& page : pages_headed("Loading: position ")) {
    const std::string heading = heading_of(page);
    const std::string name = heading.substr(std::string("Loading: position ").size());
    // Only the first page of a position counts as its heading. A failed insert means that the
    // position was started twice.
    if (name.find("(continued)") == std::string::npos) {
      EXPECT_TRUE(headed.insert(name).second) << name;
    }
    // The name is cut at its first blank, so rows on a page headed "B1 (continued)" are added to
    // B1. This needs position names without blanks in the test script.
    for (const std::string& line : lines_of(page))
      if (std::regex_match(line, row)) ++rows[name.substr(0, name.find(' '))];
  }
  std::set<std::string> positions;
  for (const site_position_t& p : s_script->site.positions) positions.insert(p.name);
  // Each position of the site needs a loading page, even one without shots. Such a position is in
  // neither of the maps compared next, as an entry appears only with its first row or shot.
  EXPECT_EQ(headed, positions);
  EXPECT_EQ(rows, shots);
}

// Kilograms to the gram, as the report prints them: 150 gives "0.150 kg".
std::string kg(double grams) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f kg", grams / 1000);
  return text;
}

TEST_F(report_paperwork, inventory_totals_equal_the_scripts) {
  // Devices and grams of net explosive quantity per position, calibre and
  // hazard class, from the compiled script's shots and their products.
  std::map<std::string, std::pair<int, double>> per_position, per_calibre, per_hazard;
  double grams = 0, cost = 0;
  for (const script_cue_t& shot : s_script->cues) {
    // net_explosive belongs to one device, so a shot that fires several at once counts it as many
    // times.
    const double g = shot.product.net_explosive * shot.quantity;
    char calibre[32];
    // %g leaves out needless zeros: 75 gives "75 mm" and 62.5 gives "62.5 mm".
    std::snprintf(calibre, sizeof calibre, "%g mm", shot.caliber);
    // Each shot goes into all three tallies. Looking up a key that isn't there yet makes an entry
    // of zeros, so no first case is needed.
    for (auto* tally : {&per_position[shot.position], &per_calibre[calibre],
                        &per_hazard[shot.product.hazard.empty() ? "not given" : shot.product.hazard]}) {
      tally->first += static_cast<int>(shot.quantity);
      tally->second += g;
    }
    grams += g;
    cost += shot.product.price * shot.quantity;
  }
  ASSERT_GT(grams, 0) << "products.csv gives quantities";
  const std::vector<std::string> pages = pages_headed("Inventory");
  ASSERT_FALSE(pages.empty());
  std::string text;
  // The section may run over several pages, so they are joined and a row is found whichever page
  // it is on.
  for (const std::string& page : pages) text += page;
  // "B1   4   4   0.150 kg": pins, devices, net explosive quantity.
  auto row = [&](const std::string& name, const std::pair<int, double>& t) {
    // The same number is expected for pins and for devices. That holds while each shot of the test
    // script fires one device; with two on a pin the columns would differ.
    const std::string n = std::to_string(t.first);
    return std::regex("\n *" + name + " +" + n + " +" + n + " +" + kg(t.second) + "\n");
  };
  for (const auto& [position, t] : per_position) EXPECT_TRUE(std::regex_search(text, row(position, t))) << position;
  for (const auto& [calibre, t] : per_calibre)
    EXPECT_TRUE(std::regex_search(text, row(calibre + R"( \([\d.]+ in\))", t))) << calibre << "\n" << text;
  for (const auto& [hazard, t] : per_hazard) EXPECT_TRUE(std::regex_search(text, row(hazard, t))) << hazard;
  EXPECT_TRUE(std::regex_search(text, row("Total", {static_cast<int>(s_script->cues.size()), grams})));
  EXPECT_TRUE(std::regex_search(text, std::regex("Total net explosive quantity +" + kg(grams))));
  char money[32];
  std::snprintf(money, sizeof money, "%.2f", cost);
  EXPECT_TRUE(std::regex_search(text, std::regex(std::string("Total cost +") + money))) << text;
}

TEST_F(report_paperwork, timeline_shows_the_music_to_its_end) {
  const std::vector<std::string> timeline = pages_headed("Timeline");
  ASSERT_EQ(timeline.size(), 1u);
  EXPECT_NE(timeline[0].find("Music"), std::string::npos) << "the music's level is drawn";
  EXPECT_NE(timeline[0].find("0:40.00"), std::string::npos) << "the axis runs past the last star to the music's end";
}

TEST_F(report_paperwork, site_map_has_its_scale_north_and_wind) {
  const std::vector<std::string> map = pages_headed("Safety plan: site map");
  ASSERT_EQ(map.size(), 1u);
  EXPECT_TRUE(std::regex_search(map[0], std::regex(R"(\b\d+ m\b)"))) << "scale bar";
  EXPECT_TRUE(std::regex_search(map[0], std::regex(R"(\bN\b)"))) << "north arrow";
  EXPECT_NE(map[0].find("wind 2.5 m/s"), std::string::npos);
  // The layout breaks sentences over lines and pads them with blanks. With each run of white space
  // made a single blank, a phrase is found even when a line ends inside it.
  const std::string prose = std::regex_replace(map[0], std::regex(R"(\s+)"), " ");
  EXPECT_NE(prose.find("the audience area"), std::string::npos) << prose;
  EXPECT_NE(prose.find("fallout zones"), std::string::npos) << prose;
}

TEST(report_lettering, a_title_of_ten_thousand_characters_stays_on_the_page) {
  const auto dir = crew_test::scratch_dir("long_title");
  crew_plan_t plan = crew_test::sample_plan();
  plan.m_show.m_title.clear();
  while (plan.m_show.m_title.size() < 10000) plan.m_show.m_title += "Harbour night over the water ";
  // The phrase has 29 characters, so 345 repeats give 10,005, and this brings the title to 12,005.
  // The long word has no blank to break at, so wrapping between words can't make it fit.
  plan.m_show.m_title += std::string(2000, 'W');  // and one word longer than any line
  ASSERT_TRUE(write_show_report(plan, (dir / "report.pdf").string()));
  const std::vector<word_t> words = words_of(pdf_text(dir / "report.pdf", dir, true));
  ASSERT_FALSE(words.empty());
  // Words on one line share their top edge, so the size of this set is the number of title lines.
  // The title must be there, but cut to three lines at most.
  std::set<double> title_lines;
  for (const word_t& w : words) {
    EXPECT_GE(w.m_x0, 0) << w.m_text.substr(0, 40);
    // An A4 page lying on its side is 842 by 595 points.
    EXPECT_LE(w.m_x1, 842) << w.m_text.substr(0, 40);
    EXPECT_GE(w.m_y0, 0) << w.m_text.substr(0, 40);
    EXPECT_LE(w.m_y1, 595) << w.m_text.substr(0, 40);
    // The cover's title is set at 26 pt, the largest lettering there is.
    if (w.m_page == 1 && w.m_y1 - w.m_y0 > 25) title_lines.insert(w.m_y0);
  }
  EXPECT_GE(title_lines.size(), 1u);
  EXPECT_LE(title_lines.size(), 3u);
}

TEST(report_lettering, nothing_is_set_smaller_than_8_pt) {
  const auto dir = crew_test::scratch_dir("lettering");
  ASSERT_TRUE(write_show_report(crew_test::sample_plan(), (dir / "report.pdf").string()));
  // poppler's box of a word of DejaVu Sans is 1.163 times its size high.
  const double smallest = 8 * 1.163 - 0.02;
  size_t checked = 0;
  for (const word_t& w : words_of(pdf_text(dir / "report.pdf", dir, true))) {
    // An 8 pt word is 8 * 1.163 = 9.304 points high. The 0.02 taken off leaves room for rounding,
    // so 9.284 is the least allowed.
    EXPECT_GE(w.m_y1 - w.m_y0, smallest) << "page " << w.m_page << ": " << w.m_text;
    ++checked;
  }
  // If the word pattern stopped matching, the loop would check nothing and pass. This makes sure
  // that a full report was read.
  EXPECT_GT(checked, 200u);
}

}  // namespace

namespace {

TEST(report_costs, costs_appear_only_when_a_product_has_a_price) {
  const auto dir = crew_test::scratch_dir("costs");
  crew_plan_t plan = crew_test::sample_plan();
  ASSERT_TRUE(write_show_report(plan, (dir / "none.pdf").string()));
  // No product of the sample plan has a price yet, so the line must be left out, not printed as
  // zero.
  EXPECT_EQ(pdf_text(dir / "none.pdf", dir).find("Total cost"), std::string::npos);
  // The willow is fired two at a time.
  plan.m_cues[4].m_product.m_price = 12.25;
  // Two devices count twice in both totals: 2 * 12.25 = 24.50, and 2 * 400 g = 0.800 kg.
  plan.m_cues[4].m_product.m_net_explosive_g = 400;
  ASSERT_TRUE(write_show_report(plan, (dir / "priced.pdf").string()));
  const std::string text = pdf_text(dir / "priced.pdf", dir);
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Total cost +24\.50)"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Total net explosive quantity +0\.800 kg)")));
  // Every other device's quantity is not known, and said so.
  int others = 0;
  // A cue on a single pin is one device however many shots it fires. Any other cue counts its
  // shots times the devices in each shot.
  for (size_t i = 0; i < plan.m_cues.size(); ++i)
    if (i != 4) others += plan.m_cues[i].m_single_pin ? 1 : plan.m_cues[i].m_shots * plan.m_cues[i].m_quantity;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(no known net explosive quantity \(not counted\) +)" +
                                                 std::to_string(others))))
      << text;
}

}  // namespace
