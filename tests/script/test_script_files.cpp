// The files a script brings in, and the script's own text, read safely: a
// nesting that would overflow the parser's stack is refused where it starts,
// and only regular files of a bounded size are read.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "script_fixture.h"

namespace {

using namespace script_test;
namespace fs = std::filesystem;

// Feeds the compiler texts nested too deeply and paths that are not regular files, and checks that
// each is refused with one error at the right place. The nesting cases are built with repeat and
// compiled from memory under the name test.show.toml. The ScriptFiles tests use a folder of their
// own, because includes, FIFOs and the paths in the messages have to exist on disk.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct nesting_case_t {
  const char* label;
  std::string text;
  std::string error;  // "" when it nests within the limit
};

class ScriptNesting : public testing::TestWithParam<nesting_case_t> {};

// An empty error promises only that the limit is not reported; such a text may still be refused
// for another reason. In the other cases the limit must be the sole error, with none from the
// parser beside it.
TEST_P(ScriptNesting, IsRefusedWhereItGoesPastTheLimitBeforeParsing) {
  const nesting_case_t& c = GetParam();
  const auto compiled = compile(c.text);
  const std::string limit = ": nested more than 100 levels deep (dotted key parts, arrays and inline tables together)";
  if (c.error.empty()) {
    for (const std::string& e : compiled.errors()) EXPECT_EQ(e.find(limit), std::string::npos) << e;
    return;
  }
  ASSERT_EQ(compiled.errors().size(), 1u) << c.label;
  EXPECT_EQ(compiled.errors()[0], "test.show.toml:" + c.error + limit);
}

// The column is that of the character that goes one level too deep. In a.a.a the 100th dot, at
// column 200, starts the 101st part; in the array case the 101st bracket follows four characters
// and stands at 105. Kinds add up: inside one inline table the 99th dot, at column 203, is already
// too much. The label becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, ScriptNesting,
    testing::Values(
        // 50,000 parts overflowed the parser's stack in every tool.
        nesting_case_t{"dotted_key_50000_deep", "a" + repeat(".a", 50000) + " = 1\n", "1:200"},
        nesting_case_t{"dotted_key_at_the_limit", "a" + repeat(".a", 99) + " = 1\n", ""},
        nesting_case_t{"table_header", "[show]\n[x" + repeat(".y", 150) + "]\n", "2:201"},
        nesting_case_t{"quoted_key", "\"a\"" + repeat(".\"a\"", 120) + " = 1\n", "1:400"},
        nesting_case_t{"arrays", "a = " + repeat("[", 30000) + repeat("]", 30000) + "\n", "1:105"},
        nesting_case_t{"inline_tables", "a = " + repeat("{b = ", 200) + "1" + repeat("}", 200) + "\n", "1:505"},
        nesting_case_t{"brackets_and_dots_in_multi_line_strings",
                       "[show]\ntitle = \"\"\"\n" + repeat("[{.", 200) + "\\\"\"\"\nnote = '''" + repeat("[.\"", 200) +
                           "'''\n",
                       ""},
        nesting_case_t{"a_dotted_key_in_an_inline_table", "a = {" + repeat("b.", 120) + "c = 1}\n", "1:203"},
        nesting_case_t{"dots_in_strings_and_numbers", "[show]\ntitle = \"" + repeat("a.", 500) + "\"\n# " +
                                                        repeat(".", 500) + "\n[[cue]]\nat = 1.5\n",
                       ""}),
    [](const testing::TestParamInfo<nesting_case_t>& info) { return std::string(info.param.label); });

class ScriptFiles : public testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("hokuva_script_files_" + std::to_string(::getpid()) + "_" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string path(const std::string& name) const { return (m_dir / name).string(); }
  fs::path m_dir;
};

// Each of these hung every tool (a FIFO), took gigabytes (a device) or was
// taken for an empty effect file (a folder); now each is one line naming it.
TEST_F(ScriptFiles, AnIncludeThatIsNoRegularFileIsRefusedByName) {
  ASSERT_EQ(::mkfifo(path("fifo.toml").c_str(), 0600), 0);
  fs::create_directories(m_dir / "folder.toml");
  const struct {
    std::string include, reason;
  } cases[] = {
      {path("fifo.toml"), "is a FIFO, not a regular file"},
      {"/dev/zero", "is a character device, not a regular file"},
      {path("folder.toml"), "is a folder, not a regular file"},
  };
  for (const auto& c : cases) {
    const auto compiled =
        compile("[library]\ninclude = [\"" + c.include + "\"]\n" + single_cue("peony", 10.0), path("s.show.toml"));
    ASSERT_EQ(compiled.errors().size(), 1u) << c.include;
    // Column 11 is the opening bracket of the include array, not the entry, so the message has to
    // name the file. The cue after it is valid and adds no error.
    EXPECT_EQ(compiled.errors()[0],
              path("s.show.toml") + ":2:11: cannot read the effect file '" + c.include + "': " + c.reason);
  }
}

TEST_F(ScriptFiles, ADeepEffectFileIsRefusedAtItsOwnLine) {
  std::ofstream(path("deep.effects.toml")) << "[[effect]]\nname = \"x\"\n" << "a" << repeat(".a", 200) << " = 1\n";
  const auto compiled =
      compile("[library]\ninclude = [\"deep.effects.toml\"]\n" + single_cue("peony", 10.0), path("s.show.toml"));
  ASSERT_EQ(compiled.errors().size(), 1u);
  EXPECT_EQ(compiled.errors()[0], path("deep.effects.toml") +
                                      ":3:200: nested more than 100 levels deep (dotted key parts, arrays and "
                                      "inline tables together)");
}

// Nothing writes to this FIFO, so a compiler that opened it before checking its kind would hang
// the test instead of failing it.
TEST_F(ScriptFiles, AScriptThatIsAFifoIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo(path("s.show.toml").c_str(), 0600), 0);
  hokuva::compiled_script_t out;
  std::vector<hokuva::script_diagnostic_t> found;
  hokuva::compile_options_t quiet;
  quiet.report = false;
  quiet.diagnostics = &found;
  EXPECT_FALSE(hokuva::compile_script_file(path("s.show.toml"), out, quiet));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].message, "cannot read the script: is a FIFO, not a regular file");
}

}  // namespace
