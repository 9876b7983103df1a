/*
 * Compiles small translation units in syntax-only mode to pin how gl_extloader.h behaves when it
 * comes before or after the system GL headers. A parameter row carries a source and whether it
 * must compile. The test body writes the source to the temporary folder, runs the compiler on it,
 * removes it and then checks the exit status, and for a refused source the error text too.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run_command.h"

namespace {

struct include_case {
  const char* name;
  const char* source;
  bool compiles;
};

class HeaderOrder : public testing::TestWithParam<include_case> {};

TEST_P(HeaderOrder, RefusesTheSystemHeaderFirstAndSilencesItAfter) {
  const include_case& c = GetParam();
  // The process id and the case name keep the paths of parallel test processes and of different
  // cases apart.
  std::filesystem::path file = std::filesystem::path(testing::TempDir()) / ("header_" + std::to_string(getpid()) + "_" + c.name + ".cpp");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the compiler opens it.
  std::ofstream(file) << c.source;
  command_result run = run_command(std::string(CXX_COMPILER) + " -std=c++20 -Wall -Wextra -Werror -fsyntax-only " CXX_NO_ERROR_LIMIT " -I" +
                                   GLLOADER_INCLUDE_DIR + " " + file.string());
  std::filesystem::remove(file);
  EXPECT_EQ(run.status == 0, c.compiles) << run.output;
  if (!c.compiles) {
    // A compile can fail for other reasons, such as a header that is not installed, so the refusal
    // is recognised by its own message.
    EXPECT_NE(run.output.find("was included before gl_extloader.h"), std::string::npos) << run.output;
  }
}

// In ours_first the static_asserts tell the two kinds of entry point apart: glTexImage3D and
// glCreateShader must be pointers, while glClear stays an ordinary function.
INSTANTIATE_TEST_SUITE_P(Cases, HeaderOrder, testing::Values(
    include_case{"gl_first", "#include <GL/gl.h>\n#include \"gl_extloader.h\"\n", false},
    include_case{"glu_first", "#include <GL/glu.h>\n#include \"gl_extloader.h\"\n", false},
    include_case{"glext_first", "#include <GL/glext.h>\n#include \"gl_extloader.h\"\n", false},
    include_case{"glfw_default_first", "#include <GLFW/glfw3.h>\n#include \"gl_extloader.h\"\n", false},
    include_case{"ours_first",
                 "#include \"gl_extloader.h\"\n#include <GL/gl.h>\n#include <GL/glu.h>\n#include <GL/glext.h>\n"
                 "#include <GLFW/glfw3.h>\n#include <type_traits>\n"
                 "static_assert(std::is_pointer_v<decltype(glTexImage3D)>);\n"
                 "static_assert(std::is_pointer_v<decltype(glCreateShader)>);\n"
                 "static_assert(std::is_function_v<decltype(glClear)>);\n"
                 "static_assert(std::is_function_v<decltype(gluBuild2DMipmaps)>);\n"
                 "static_assert(sizeof(GLsizeiptr) == sizeof(void*) && sizeof(GLuint64) == 8);\n"
                 "int main() { return GL_FRAMEBUFFER + GL_TIMEOUT_IGNORED > 0 ? 0 : 1; }\n",
                 true},
    include_case{"glfw_none_first",
                 "#define GLFW_INCLUDE_NONE\n#include <GLFW/glfw3.h>\n#include \"gl_extloader.h\"\n", true}),
    [](const testing::TestParamInfo<include_case>& info) { return std::string(info.param.name); });

}  // namespace
