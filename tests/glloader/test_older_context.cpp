/*
 * Checks the loader on contexts that report an older GL version than the driver's own. The parent
 * tests start this same binary again with environment variables and a filter that names one child
 * test, then judge the child's exit status and output. The child reads its expectations from the
 * variables, opens a window, loads, and compares the version rows and extension answers with the
 * context. In an ordinary run of the whole binary the variables are unset and the child tests skip
 * themselves.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gl_extloader_queries.h"
#include "run_command.h"
#include "test_support/gl_window.h"

// Mesa reports an older version than it has when MESA_GL_VERSION_OVERRIDE is
// set; it reads the variable once per process, so each context runs in a
// child process of this binary.

namespace {

const char* const kOverride = "MESA_GL_VERSION_OVERRIDE";
// This variable and the next carry the parent's expectations into the child: the newest version
// row that must be supported, and the text the GL_VERSION string must start with.
const char* const kLastVersion = "HOKUVA_EXPECT_LAST_VERSION";
const char* const kVersionPrefix = "HOKUVA_EXPECT_VERSION_PREFIX";

std::string gl_text(GLenum name) {
  const GLubyte* s = glGetString(name);
  return s ? reinterpret_cast<const char*>(s) : "";
}

// Keeps the GL extension rows only. Comment lines and WGL rows fail the first test, and the
// GL_VERSION_ rows are dropped because core versions do not appear in a context's extension
// string. A file that cannot be opened gives an empty result, which the size check in the child
// catches.
std::vector<std::string> gl_extension_rows() {
  std::vector<std::string> rows;
  std::ifstream in(std::string(HOKUVA_SOURCE_DIR) + "/glloader/extension_rows.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("GL_", 0) == 0 && line.rfind("GL_VERSION_", 0) != 0) rows.push_back(line);
  }
  return rows;
}

// The child: runs only when the parent has set the variables.
TEST(OlderContextChild, LoadsWhatTheContextReports) {
  const char* override_version = std::getenv(kOverride);
  const char* last_version = std::getenv(kLastVersion);
  const char* version_prefix = std::getenv(kVersionPrefix);
  if (!override_version || !last_version || !version_prefix) GTEST_SKIP() << "runs as a child of OlderContext";

  test_support::gl_window window(16, 16);
  ASSERT_TRUE(window.ok());
  ASSERT_EQ(gl_text(GL_VERSION).rfind(version_prefix, 0), 0u) << gl_text(GL_VERSION);
  // Reading the error also clears it. With a clean state proven here, an error found after the
  // load must come from the load.
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  gl_extloader_forget_versions();
  gl_extloader_init();
  // the load leaves no error of its own for the viewer's next report
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << gl_text(GL_VERSION);
  EXPECT_EQ(is_gl_extloader_inited, 1);

  bool reached = false;
  for (const addext_t* pair = addexts; pair->name; ++pair) {
    EXPECT_EQ(isExtensionSupported(pair->name), reached ? 0 : 1) << gl_text(GL_VERSION) << ": " << pair->name;
    // The flag changes only after the row has been compared, so the last version itself still
    // expects 1. With GL_VERSION_2_1 as the last, the rows 1.2 to 2.1 expect 1 and the rows from
    // 3.0 on expect 0.
    reached = reached || std::string(pair->name) == last_version;
  }

  // The context's own single string, against every extension row.
  std::set<std::string> offered;
  std::istringstream words(gl_text(GL_EXTENSIONS));
  for (std::string w; words >> w;) offered.insert(w);
  ASSERT_GT(offered.size(), 100u);
  std::vector<std::string> rows = gl_extension_rows();
  // The exact size guards against a missing or shortened file, with which the loop below would
  // pass after checking little or nothing.
  ASSERT_EQ(rows.size(), 584u);
  for (const std::string& row : rows) {
    EXPECT_EQ(isExtensionSupported(row.c_str()), offered.count(row) ? 1 : 0) << row;
  }
  EXPECT_EQ(is_GL_ARB_multitexture_supported, offered.count("GL_ARB_multitexture") ? 1 : 0);
  EXPECT_EQ(isExtensionSupported("GL_ARB"), 0);
  // The name queries above must not leave a GL error behind either.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

struct older_case {
  const char* name;
  const char* override_version;
  const char* version_prefix;
  const char* last_version;
};

class OlderContext : public testing::TestWithParam<older_case> {};

TEST_P(OlderContext, LoadsOnlyTheReportedVersions) {
  const older_case& c = GetParam();
  // The link names the running executable, so the child is this very binary whatever the working
  // directory is.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // The assignments stand before the program name, so they hold for the child alone and leave this
  // process unchanged. The version prefix is quoted because the 3.3 one contains spaces and
  // parentheses, which a shell would interpret.
  command_result run = run_command(std::string(kOverride) + "=" + c.override_version + " " + kLastVersion + "=" +
                                   c.last_version + " " + kVersionPrefix + "='" + c.version_prefix + "' '" + self +
                                   "' --gtest_filter=OlderContextChild.LoadsWhatTheContextReports");
  EXPECT_EQ(run.status, 0) << run.output;
  // GoogleTest also exits with 0 when the filter matches nothing or the test skips itself. Only
  // the count of one passed test proves that the child did its checks.
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("SKIPPED"), std::string::npos) << run.output;
}

// Version 2.1 searches the single extension string (no major version to
// read), 3.3 the indexed list.
INSTANTIATE_TEST_SUITE_P(Cases, OlderContext, testing::Values(
    older_case{"gl2_1", "2.1", "2.1 Mesa", "GL_VERSION_2_1"},
    older_case{"gl3_3", "3.3COMPAT", "3.3 (Compatibility Profile) Mesa", "GL_VERSION_3_3"}),
    [](const testing::TestParamInfo<older_case>& info) { return std::string(info.param.name); });

// On a context before 3.0 the 3.0 row is unsupported: its pointers, among
// them glGetStringi, stay null, while the 2.0 row resolves.
TEST(OlderContextChild, BeforeThreeZeroKeepsTheThreeZeroPointersNull) {
  const char* override_version = std::getenv(kOverride);
  // The exact comparison matters: the override 3.3COMPAT is also a set variable, but under it the
  // 3.0 pointers would be filled.
  if (!override_version || std::string(override_version) != "2.1") GTEST_SKIP() << "runs as a child of OlderContext";
  test_support::gl_window window(16, 16);
  ASSERT_TRUE(window.ok());
  ASSERT_EQ(gl_text(GL_VERSION).rfind("2.1 Mesa", 0), 0u) << gl_text(GL_VERSION);
  gl_extloader_forget_versions();
  gl_extloader_init();
  EXPECT_EQ(is_GL_VERSION_2_1_supported, 1);
  EXPECT_EQ(is_GL_VERSION_3_0_supported, 0);
  EXPECT_EQ(glGetStringi, nullptr);
  EXPECT_EQ(glBindVertexArray, nullptr);
  EXPECT_EQ(glGenFramebuffers, nullptr);
  EXPECT_NE(glCreateShader, nullptr);
  EXPECT_NE(glBindBuffer, nullptr);
}

// Passes only the override, because this child has its expectations written into its body. The
// suite shares its name with the parameterised one above without a clash, since that one is
// registered as Cases/OlderContext.
TEST(OlderContext, BeforeThreeZeroKeepsTheThreeZeroPointersNull) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  command_result run = run_command(std::string(kOverride) + "=2.1 '" + self +
                                   "' --gtest_filter=OlderContextChild.BeforeThreeZeroKeepsTheThreeZeroPointersNull");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

}  // namespace
