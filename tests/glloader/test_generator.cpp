/*
 * Checks an OpenGL loader generator twice over. The first tests read the report named by
 * GLLOADER_REPORT and compare it with fixed counts, row sizes and names; the later ones run the
 * generator as a Python process on small fixtures and judge its exit status, printed text and
 * files. read_report serves both halves. Each generator run needs an output_folder made before it,
 * so that no earlier output is mistaken for its own.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"

namespace {

struct report_t {
  std::map<std::string, long> counts;
  std::map<std::string, std::vector<std::string>> rows;
  // Row names as the report lists them; the map above sorts its keys and loses that order.
  std::vector<std::string> order;
};

// A line is either "key number" or "row name count pointers...", for example "row GL_3DFX_tbuffer
// 1 glTbufferMask3DFX". A file that cannot be opened gives an empty report, which the callers'
// comparisons then reject.
report_t read_report(const std::string& path) {
  report_t report;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string key, row;
    words >> key;
    if (key != "row") {
      words >> report.counts[key];
      continue;
    }
    long count = 0;
    words >> row >> count;
    report.order.push_back(row);
    // The lookup creates the entry even when no names follow, so a row with count 0 is kept with
    // an empty list.
    std::vector<std::string>& names = report.rows[row];
    for (std::string name; words >> name;) names.push_back(name);
    EXPECT_EQ(static_cast<long>(names.size()), count) << row;
  }
  return report;
}

// The expected numbers must agree among themselves: 584 + 17 + 54 and 370 + 285 both give 655
// rows, and 2553 + 119 gives 2672 pointers.
TEST(GeneratedLoader, CountsOfTheDebianRegistry) {
  report_t report = read_report(GLLOADER_REPORT);
  const std::map<std::string, long> expected = {
      {"rows", 655}, {"gl_extension_rows", 584}, {"version_rows", 17}, {"wgl_extension_rows", 54},
      {"rows_resolving_none", 370}, {"rows_resolving_some", 285}, {"rows_not_in_registry", 0},
      {"pointers", 2672}, {"gl_pointers", 2553}, {"wgl_pointers", 119}};
  EXPECT_EQ(report.counts, expected);
  // Stops here on a wrong size, since the lines below index into the list. With 584 + 17 = 601 GL
  // rows first, index 600 is the last of them and the WGL rows follow.
  ASSERT_EQ(report.order.size(), 655u);
  EXPECT_EQ(report.order.front(), "GL_3DFX_multisample");
  EXPECT_EQ(report.order[600], "GL_WIN_specular_fog");
  EXPECT_EQ(report.order.back(), "WGL_OML_sync_control");
}

TEST(GeneratedLoader, RowSizes) {
  report_t report = read_report(GLLOADER_REPORT);
  // The 17 version rows add up to 712 pointers. Extensions such as GL_ARB_framebuffer_object have
  // 0 because their functions belong to a core version.
  const std::map<std::string, size_t> expected = {
      {"GL_VERSION_1_2", 4}, {"GL_VERSION_1_3", 46}, {"GL_VERSION_1_4", 47}, {"GL_VERSION_1_5", 19},
      {"GL_VERSION_2_0", 93}, {"GL_VERSION_2_1", 6}, {"GL_VERSION_3_0", 84}, {"GL_VERSION_3_1", 12},
      {"GL_VERSION_3_2", 19}, {"GL_VERSION_3_3", 58}, {"GL_VERSION_4_0", 46}, {"GL_VERSION_4_1", 88},
      {"GL_VERSION_4_2", 12}, {"GL_VERSION_4_3", 43}, {"GL_VERSION_4_4", 9}, {"GL_VERSION_4_5", 122},
      {"GL_VERSION_4_6", 4}, {"GL_ARB_shader_objects", 39}, {"GL_EXT_direct_state_access", 255},
      {"GL_3DFX_tbuffer", 1}, {"WGL_ARB_extensions_string", 1}, {"GL_ARB_framebuffer_object", 0},
      {"GL_ARB_vertex_array_object", 0}, {"GL_ARB_direct_state_access", 0},
      {"GL_ARB_ES2_compatibility", 0}, {"GL_KHR_debug", 0}};
  for (const auto& [row, size] : expected) EXPECT_EQ(report.rows[row].size(), size) << row;

  EXPECT_EQ(report.rows["GL_VERSION_1_2"],
            (std::vector<std::string>{"glDrawRangeElements", "glTexImage3D", "glTexSubImage3D", "glCopyTexSubImage3D"}));
  EXPECT_EQ(report.rows["GL_VERSION_4_6"],
            (std::vector<std::string>{"glSpecializeShader", "glMultiDrawArraysIndirectCount",
                                      "glMultiDrawElementsIndirectCount", "glPolygonOffsetClamp"}));
  EXPECT_EQ(report.rows["GL_3DFX_tbuffer"], std::vector<std::string>{"glTbufferMask3DFX"});
  EXPECT_EQ(report.rows["WGL_ARB_extensions_string"], std::vector<std::string>{"wglGetExtensionsStringARB"});
  const std::vector<std::string>& v14 = report.rows["GL_VERSION_1_4"];
  EXPECT_NE(std::find(v14.begin(), v14.end(), "glBlendEquation"), v14.end());
}

TEST(GeneratedLoader, EveryNameHasOneRow) {
  report_t report = read_report(GLLOADER_REPORT);
  // Maps a pointer to the first row that had it. emplace refuses a second entry and keeps the
  // first, so the message can name both rows.
  std::map<std::string, std::string> owner;
  for (const std::string& row : report.order) {
    for (const std::string& name : report.rows[row]) {
      EXPECT_TRUE(owner.emplace(name, row).second) << name << " in " << owner[name] << " and " << row;
    }
  }
  EXPECT_EQ(owner.size(), 2672u);
}

// An output folder of this process only: ctest runs the cases side by side.
struct output_folder {
  // Only the path is chosen here; the generator has to create the folder. Cases within one process
  // share the path, which works because each removes it at its end.
  std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / ("gen_glloader_" + std::to_string(getpid()));
  output_folder() { std::filesystem::remove_all(dir); }
  ~output_folder() { std::filesystem::remove_all(dir); }
};

// The first two arguments are names inside the fixtures folder. run_command merges standard error
// into the output, so callers can search it for error messages too.
command_result generate(const std::string& registry, const std::string& rows, const std::filesystem::path& out) {
  const std::string fixtures = GLLOADER_FIXTURES;
  return run_command(std::string(PYTHON3_EXECUTABLE) + " " + GLLOADER_GENERATOR + " --registry " + fixtures + "/" +
                     registry + " --rows " + fixtures + "/" + rows + " --out " + out.string());
}

// The fixture registry has versions 1.0 to 1.3 and three extensions whose
// names overlap the core and each other.
TEST(GeneratorRule, AssignsEachNameToOneRow) {
  output_folder folder;
  const std::filesystem::path& out = folder.dir;
  command_result run = generate("registry", "rows_ok.txt", out);
  ASSERT_EQ(run.status, 0) << run.output;
  // The totals match the table below: 4 + 2 + 1 rows, and 3 + 1 + 1 GL names plus one WGL name.
  EXPECT_NE(run.output.find("7 rows (4 GL extensions, 2 core versions, 1 WGL extensions)"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("6 pointers (5 GL, 1 WGL)"), std::string::npos) << run.output;

  report_t report = read_report((out / "gl_extloader_report.txt").string());
  // GL_EXT_beta gets glSharedEXT although GL_EXT_alpha sorts before it, so the row list decides
  // and not the alphabet.
  const std::map<std::string, std::vector<std::string>> expected = {
      // first in table order takes the shared name; core names never go to an extension
      {"GL_EXT_beta", {"glSharedEXT", "glOnlyB", "glTwelveEXT"}},
      {"GL_EXT_alpha", {}},
      {"GL_EXT_empty", {}},
      {"GL_EXT_absent", {}},
      // a name of GL 1.1 or of an earlier version is not repeated, nor one of WGL 1.0
      {"GL_VERSION_1_2", {"glTwelve"}},
      {"GL_VERSION_1_3", {"glThirteen"}},
      {"WGL_ARB_buffer", {"wglBufferARB"}}};
  EXPECT_EQ(report.rows, expected);
  // Every row's code is written once, into one of the few row files.
  std::string sources;
  // The files are joined because the test does not fix which of them holds which row.
  for (int part = 1; part <= 4; ++part) {
    std::ifstream in(out / "src" / ("gl_extloader_rows_" + std::to_string(part) + ".cpp"));
    ASSERT_TRUE(in) << part;
    sources.append((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  for (const auto& [row, names] : expected) {
    // The opening brace tells a definition from a declaration, and the parenthesis after the name
    // keeps a longer row name from matching.
    const std::string definition = "void init_" + row + "(void) {";
    const std::size_t at = sources.find(definition);
    EXPECT_NE(at, std::string::npos) << row;
    // If the first search failed, at + 1 wraps to 0 and this one finds nothing either, so only the
    // check above reports.
    EXPECT_EQ(sources.find(definition, at + 1), std::string::npos) << row;
  }

  std::ifstream header(out / "include" / "gl_extloader.h");
  std::string text((std::istreambuf_iterator<char>(header)), std::istreambuf_iterator<char>());
  // The newline in the searched text pins the whole value, suffix included.
  EXPECT_NE(text.find("#define GL_EXT_ENUM 0x0003\n"), std::string::npos);
  EXPECT_NE(text.find("#define GL_BIG_ENUM 0xFFFFFFFFu\n"), std::string::npos);
  EXPECT_EQ(text.find("GL_UNREQUIRED_ENUM"), std::string::npos);
  EXPECT_EQ(text.find("GLonlyES"), std::string::npos);
  EXPECT_NE(text.find("typedef int64_t GLint64;"), std::string::npos);
  EXPECT_NE(text.find("(wgl_types::HDC hdc, wgl_types::HPBUFFERARB pb, GLint n)"), std::string::npos);
}

struct failure_case {
  const char* registry;
  const char* rows;
  const char* message;
  // Must be unique and made of letters, digits and underscores, as GoogleTest builds the test name
  // from it.
  const char* label;  // the case's name in the test list
};

class GeneratorFailure : public testing::TestWithParam<failure_case> {};

TEST_P(GeneratorFailure, StopsTheBuild) {
  const failure_case& c = GetParam();
  output_folder folder;
  const std::filesystem::path& out = folder.dir;
  command_result run = generate(c.registry, c.rows, out);
  // Python also exits with 1 on an uncaught exception, so the message is needed to show that the
  // intended check stopped the run.
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  // The folder was cleared beforehand, so a header found here could only come from the failed run.
  EXPECT_FALSE(std::filesystem::exists(out / "include" / "gl_extloader.h"));
}

// The first three cases vary the row list and the last two the registry, each against the pair
// that succeeds above.
INSTANTIATE_TEST_SUITE_P(Cases, GeneratorFailure, testing::Values(
    failure_case{"registry", "rows_duplicate.txt", "row GL_EXT_beta listed twice", "duplicate_row"},
    failure_case{"registry", "rows_missing_version.txt", "registry versions without a row: GL_VERSION_1_3", "registry_version_without_a_row"},
    failure_case{"registry", "rows_unknown_version.txt", "GL_VERSION_9_9 is not a feature of the registry", "row_of_an_unknown_version"},
    failure_case{"registry_undefined", "rows_ok.txt", "rule broken: glNowhere of GL_EXT_beta has no definition", "command_without_a_definition"},
    failure_case{"no_such_registry", "rows_ok.txt", "gen_glloader: error:", "missing_registry"}),
    [](const testing::TestParamInfo<failure_case>& info) { return std::string(info.param.label); });

}  // namespace
