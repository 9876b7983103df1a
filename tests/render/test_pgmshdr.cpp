/*
 * Checks the shader sources built into the drawing classes and the counted life of the GL program
 * made from them. The table of sources feeds the tests: their recorded sizes are compared with the
 * text, then they are compiled and linked in pairs, and some are handed to gl_program_t to follow
 * its Init and Destroy calls. Error reports go to stderr, so the tests capture that stream and
 * compare what arrived. Whether GL objects exist is asked of GL itself, which needs the fixture's
 * context to be current.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hokuva/render/draw.h"
#include "hokuva/render/pgmshdr.h"
#include "hokuva/render/texture.h"
#include "render_fixture.h"

namespace render_test {
namespace {

using hokuva::compare_t;
using hokuva::draw_t;
using hokuva::gl_program_t;
using hokuva::texture_t;

// The size is the constant that goes with the code, while expected is a number written out here,
// so an edit to a shader's text must be matched in this table.
struct source_case {
  const char* name;
  GLenum type;
  const char* code;
  size_t size;
  size_t expected;
};

// The tests below pick entries by index, so the order matters: 0 and 1 are the sprite pair, and 2
// is the vertex shader used with both 3 and 4.
const source_case sources[] = {
    {"sprite vertex", GL_VERTEX_SHADER, draw_t::s_vertex_shader_code, draw_t::s_vertex_shader_size, 634},
    {"sprite fragment", GL_FRAGMENT_SHADER, draw_t::s_fragment_shader_code, draw_t::s_fragment_shader_size, 184},
    {"quad vertex", GL_VERTEX_SHADER, hokuva::s_compare_vertex_shader_code, hokuva::s_compare_vertex_shader_size,
     258},
    {"texture fragment", GL_FRAGMENT_SHADER, texture_t::s_texture_fragment_shader_code,
     texture_t::s_texture_fragment_shader_size, 172},
    {"compare fragment", GL_FRAGMENT_SHADER, compare_t::s_compare_fragment_shader_code,
     compare_t::s_compare_fragment_shader_size, 571},
};

// The missing semicolon after vec4(1.0) stops the compilation. As with the sources above, its
// sizeof counts the terminating zero.
const char broken_fragment[] = "#version 330\nout vec4 c;\nvoid main() { c = vec4(1.0) }\n";

using shader_program = render_fixture;

TEST_F(shader_program, size_constants_count_the_terminating_zero) {
  for (const source_case& s : sources) {
    SCOPED_TRACE(s.name);
    // For the texture fragment's 172 this means 171 characters, the line feed at index 170 and the
    // zero at 171. A zero inside the text would end strlen early and fail here.
    EXPECT_EQ(s.size, std::strlen(s.code) + 1);
    EXPECT_EQ(s.size, s.expected);
    EXPECT_EQ(s.code[s.size - 1], '\0');
    // One line feed ends every line, the last one included.
    EXPECT_EQ(s.code[s.size - 2], '\n');
  }
}

TEST_F(shader_program, every_source_compiles_and_links_without_a_log) {
  struct pair_case {
    const char* name;
    const source_case& vertex;
    const source_case& fragment;
  };
  const pair_case pairs[] = {{"sprite", sources[0], sources[1]},
                             {"texture", sources[2], sources[3]},
                             {"compare", sources[2], sources[4]}};
  for (const pair_case& p : pairs) {
    SCOPED_TRACE(p.name);
    testing::internal::CaptureStderr();
    const GLuint vs = hokuva::InitShader(p.vertex.type, p.vertex.code, static_cast<int>(p.vertex.size));
    const GLuint fs = hokuva::InitShader(p.fragment.type, p.fragment.code, static_cast<int>(p.fragment.size));
    const int shaders[] = {static_cast<int>(vs), static_cast<int>(fs)};
    const GLuint program = hokuva::InitProgram(2, shaders);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // Starting at -1 makes a query that writes nothing fail the checks for 0.
    GLint status = GL_FALSE, loglength = -1;
    for (GLuint shader : {vs, fs}) {
      glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
      EXPECT_EQ(status, GL_TRUE);
      glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &loglength);
      EXPECT_EQ(loglength, 0);
    }
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    EXPECT_EQ(status, GL_TRUE);
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &loglength);
    EXPECT_EQ(loglength, 0);
    GLint attached = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 2);
    // Deleting the program detaches its shaders, so the two deletions that follow take effect at
    // once.
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
  }
}

TEST_F(shader_program, second_init_only_counts_and_two_destroys_delete) {
  gl_program_t program;
  ASSERT_TRUE(program.Init(sources[2].code, sources[2].size, sources[3].code, sources[3].size));
  const GLuint name = program.program();
  const GLuint vs = program.vertexshader();
  const GLuint fs = program.fragmentshader();
  ASSERT_TRUE(glIsProgram(name));

  // The second Init ignores its sources: a broken one would be reported.
  testing::internal::CaptureStderr();
  // False means that nothing was created and the call was merely counted; the first Init returned
  // true.
  EXPECT_FALSE(program.Init(sources[0].code, sources[0].size, broken_fragment, sizeof broken_fragment));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(program.refcount(), 2u);
  EXPECT_EQ(program.program(), name);
  EXPECT_EQ(program.vertexshader(), vs);
  EXPECT_EQ(program.fragmentshader(), fs);

  program.Destroy();
  EXPECT_TRUE(glIsProgram(name));
  EXPECT_TRUE(glIsShader(vs));
  program.Destroy();
  EXPECT_EQ(program.refcount(), 0u);
  EXPECT_FALSE(glIsProgram(name));
  // GL keeps a deleted shader's name valid while it is attached to a program, so this also shows
  // that no program still holds it.
  EXPECT_FALSE(glIsShader(vs));
  EXPECT_FALSE(glIsShader(fs));

  // An unmatched Destroy leaves the count at 0, and the next Init creates anew.
  program.Destroy();
  EXPECT_EQ(program.refcount(), 0u);
  EXPECT_TRUE(program.Init(sources[2].code, sources[2].size, sources[3].code, sources[3].size));
  EXPECT_TRUE(glIsProgram(program.program()));
  program.Destroy();
}

TEST_F(shader_program, syntax_error_reports_compile_then_link_with_logs) {
  gl_program_t program;
  testing::internal::CaptureStderr();
  // Init returns true although the program is unusable: the result tells that objects were
  // created, not that they compiled or linked.
  EXPECT_TRUE(program.Init(sources[2].code, sources[2].size, broken_fragment, sizeof broken_fragment));
  const std::string err = testing::internal::GetCapturedStderr();

  const std::string compile = "shader compile error.\n";
  const std::string link = "program link error.\n";
  ASSERT_EQ(err.compare(0, compile.size(), compile), 0) << err;
  const size_t linkpos = err.find(link);
  ASSERT_NE(linkpos, std::string::npos) << err;
  // Each message starts its own line and is followed by a non-empty log.
  EXPECT_EQ(err[linkpos - 1], '\n');
  // At least two characters must lie between the messages, one of log text and its line feed. The
  // compile message has 22 characters, so the link message may start at 24 or later.
  EXPECT_GT(linkpos, compile.size() + 1);
  EXPECT_GT(err.size(), linkpos + link.size() + 1);
  EXPECT_EQ(err.back(), '\n');
  // The search starts behind the first message, so a second compile report would be found.
  EXPECT_EQ(err.find(compile, compile.size()), std::string::npos) << "only the fragment shader is broken";

  // The object names stay in use.
  GLint status = GL_TRUE;
  glGetProgramiv(program.program(), GL_LINK_STATUS, &status);
  EXPECT_EQ(status, GL_FALSE);
  glGetShaderiv(program.fragmentshader(), GL_COMPILE_STATUS, &status);
  EXPECT_EQ(status, GL_FALSE);
  program.Destroy();
}

TEST_F(shader_program, destroy_without_a_current_context_only_counts) {
  gl_program_t program;
  ASSERT_TRUE(program.Init(sources[2].code, sources[2].size, sources[3].code, sources[3].size));
  const GLuint name = program.program();
  glfwMakeContextCurrent(nullptr);
  EXPECT_FALSE(hokuva::gl_context_current());
  program.Destroy();
  // The context must be back before GL is asked about the program below.
  glfwMakeContextCurrent(m_window.get());
  EXPECT_TRUE(hokuva::gl_context_current());
  EXPECT_EQ(program.refcount(), 0u);
  EXPECT_TRUE(glIsProgram(name)) << "no GL call was made without a context";
  // The Destroy above left the GL objects alive, so they are deleted here by name.
  glDeleteProgram(name);
  glDeleteShader(program.vertexshader());
  glDeleteShader(program.fragmentshader());
}

}  // namespace
}  // namespace render_test
