/*
 * Runs the loader against a real Mesa 4.5 compatibility context and compares its flags, pointers
 * and version list with what the context itself reports. The fixture opens a window, checks the
 * context's version, drops the version list left by an earlier load and loads again, so a test
 * body starts from a finished load. The flags and pointers are process-wide globals, which is why
 * the list is forgotten both before and after a test. The last tests go beyond lookup and draw
 * through the loaded pointers and call GLU.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gl_extloader_queries.h"
#include "test_support/gl_window.h"

namespace {

// glGetString returns null on failure, and a std::string must not be built from null. The empty
// string makes the caller's prefix check fail with a readable message instead.
std::string gl_text(GLenum name) {
  const GLubyte* s = glGetString(name);
  return s ? reinterpret_cast<const char*>(s) : "";
}

// Loads once per test on a fresh hidden window, as the viewer does.
class LiveLoader : public testing::Test {
 protected:
  // The window member is constructed before SetUp runs, so its context can be queried here. The
  // forget has to come before the init: the version list survives a load, and a list from an
  // earlier context would otherwise answer for this one. A failed ASSERT in SetUp keeps the test
  // body from running.
  void SetUp() override {
    ASSERT_TRUE(m_window.ok());
    // Calling rfind with position 0 can match only at the start, so this is a prefix test. The
    // version is pinned because the tests below expect the rows up to 4.5 and no 4.6.
    ASSERT_EQ(gl_text(GL_VERSION).rfind("4.5 (Compatibility Profile) Mesa", 0), 0u) << gl_text(GL_VERSION);
    gl_extloader_forget_versions();
    gl_extloader_init();
  }
  // Runs while m_window still exists, since members are destroyed after TearDown. The next test
  // then builds its list from its own context.
  void TearDown() override { gl_extloader_forget_versions(); }

  // GoogleTest constructs a new fixture object for each test, and with it a new window.
  test_support::gl_window m_window{64, 64};
};

TEST_F(LiveLoader, FindsTheCoreVersionsOfTheContext) {
  // The flags are copied when this array is built, so it has to stand in the body, after SetUp has
  // loaded. A static table would be filled once and keep the first values.
  const struct {
    const char* name;
    int flag;
  } rows[] = {
      {"GL_VERSION_1_2", is_GL_VERSION_1_2_supported}, {"GL_VERSION_1_3", is_GL_VERSION_1_3_supported},
      {"GL_VERSION_1_4", is_GL_VERSION_1_4_supported}, {"GL_VERSION_1_5", is_GL_VERSION_1_5_supported},
      {"GL_VERSION_2_0", is_GL_VERSION_2_0_supported}, {"GL_VERSION_2_1", is_GL_VERSION_2_1_supported},
      {"GL_VERSION_3_0", is_GL_VERSION_3_0_supported}, {"GL_VERSION_3_1", is_GL_VERSION_3_1_supported},
      {"GL_VERSION_3_2", is_GL_VERSION_3_2_supported}, {"GL_VERSION_3_3", is_GL_VERSION_3_3_supported},
      {"GL_VERSION_4_0", is_GL_VERSION_4_0_supported}, {"GL_VERSION_4_1", is_GL_VERSION_4_1_supported},
      {"GL_VERSION_4_2", is_GL_VERSION_4_2_supported}, {"GL_VERSION_4_3", is_GL_VERSION_4_3_supported},
      {"GL_VERSION_4_4", is_GL_VERSION_4_4_supported}, {"GL_VERSION_4_5", is_GL_VERSION_4_5_supported},
  };
  for (const auto& row : rows) EXPECT_EQ(row.flag, 1) << row.name;
  // The first version past the context's own shows that the flags stop at 4.5 and are not simply
  // all set.
  EXPECT_EQ(is_GL_VERSION_4_6_supported, 0);
  EXPECT_EQ(is_gl_extloader_inited, 1);
  EXPECT_EQ(isExtensionSupported("GL_VERSION_3_3"), 1);
  EXPECT_EQ(isExtensionSupported("GL_VERSION_4_6"), 0);
  // GL_ARB begins many extension names but is not one itself. A plain substring search would
  // answer 1, so this pins matching by whole names.
  EXPECT_EQ(isExtensionSupported("GL_ARB"), 0);
}

TEST_F(LiveLoader, ResolvesEveryEntryPointTheViewerCalls) {
  // The casts read the current value of the function pointers, which the load in SetUp has filled,
  // and bring their different types to one that can be compared and printed.
  const struct {
    const char* name;
    const void* pointer;
  } needed[] = {
      {"glActiveTexture", reinterpret_cast<const void*>(glActiveTexture)},
      {"glBlendEquation", reinterpret_cast<const void*>(glBlendEquation)},
      {"glPointParameterf", reinterpret_cast<const void*>(glPointParameterf)},
      {"glPointParameteri", reinterpret_cast<const void*>(glPointParameteri)},
      {"glBindBuffer", reinterpret_cast<const void*>(glBindBuffer)},
      {"glBufferData", reinterpret_cast<const void*>(glBufferData)},
      {"glBufferSubData", reinterpret_cast<const void*>(glBufferSubData)},
      {"glDeleteBuffers", reinterpret_cast<const void*>(glDeleteBuffers)},
      {"glGenBuffers", reinterpret_cast<const void*>(glGenBuffers)},
      {"glAttachShader", reinterpret_cast<const void*>(glAttachShader)},
      {"glCompileShader", reinterpret_cast<const void*>(glCompileShader)},
      {"glCreateProgram", reinterpret_cast<const void*>(glCreateProgram)},
      {"glCreateShader", reinterpret_cast<const void*>(glCreateShader)},
      {"glDeleteProgram", reinterpret_cast<const void*>(glDeleteProgram)},
      {"glDeleteShader", reinterpret_cast<const void*>(glDeleteShader)},
      {"glDetachShader", reinterpret_cast<const void*>(glDetachShader)},
      {"glEnableVertexAttribArray", reinterpret_cast<const void*>(glEnableVertexAttribArray)},
      {"glGetProgramInfoLog", reinterpret_cast<const void*>(glGetProgramInfoLog)},
      {"glGetProgramiv", reinterpret_cast<const void*>(glGetProgramiv)},
      {"glGetShaderInfoLog", reinterpret_cast<const void*>(glGetShaderInfoLog)},
      {"glGetShaderiv", reinterpret_cast<const void*>(glGetShaderiv)},
      {"glGetUniformLocation", reinterpret_cast<const void*>(glGetUniformLocation)},
      {"glLinkProgram", reinterpret_cast<const void*>(glLinkProgram)},
      {"glShaderSource", reinterpret_cast<const void*>(glShaderSource)},
      {"glUniform1i", reinterpret_cast<const void*>(glUniform1i)},
      {"glUniformMatrix4fv", reinterpret_cast<const void*>(glUniformMatrix4fv)},
      {"glUseProgram", reinterpret_cast<const void*>(glUseProgram)},
      {"glVertexAttribPointer", reinterpret_cast<const void*>(glVertexAttribPointer)},
      {"glBindFramebuffer", reinterpret_cast<const void*>(glBindFramebuffer)},
      {"glBindVertexArray", reinterpret_cast<const void*>(glBindVertexArray)},
      {"glDeleteFramebuffers", reinterpret_cast<const void*>(glDeleteFramebuffers)},
      {"glDeleteVertexArrays", reinterpret_cast<const void*>(glDeleteVertexArrays)},
      {"glGenFramebuffers", reinterpret_cast<const void*>(glGenFramebuffers)},
      {"glGenVertexArrays", reinterpret_cast<const void*>(glGenVertexArrays)},
      {"glGetStringi", reinterpret_cast<const void*>(glGetStringi)},
      {"glFramebufferTexture", reinterpret_cast<const void*>(glFramebufferTexture)},
  };
  for (const auto& entry : needed) {
    EXPECT_NE(entry.pointer, nullptr) << entry.name;
    // A non-null pointer could still belong to another function. Asking GLFW for the same name
    // again catches an entry stored under the wrong variable.
    EXPECT_EQ(entry.pointer, reinterpret_cast<const void*>(glfwGetProcAddress(entry.name))) << entry.name;
  }
}

TEST_F(LiveLoader, ExtensionFlagsAgreeWithTheContextsOwnList) {
  std::set<std::string> offered;
  // A compatibility context still gives all extension names in one string separated by spaces, and
  // the stream extraction splits it into whole words.
  std::istringstream words(gl_text(GL_EXTENSIONS));
  for (std::string w; words >> w;) offered.insert(w);
  // With an empty or cut list, flags that are wrongly 0 would agree with it, so the comparison
  // below needs proof that the list was really read.
  ASSERT_GT(offered.size(), 100u);

  const struct {
    const char* name;
    int flag;
  } rows[] = {
      {"GL_ARB_sync", is_GL_ARB_sync_supported},
      {"GL_ARB_framebuffer_object", is_GL_ARB_framebuffer_object_supported},
      {"GL_ARB_vertex_array_object", is_GL_ARB_vertex_array_object_supported},
      {"GL_KHR_debug", is_GL_KHR_debug_supported},
      {"GL_EXT_blend_color", is_GL_EXT_blend_color_supported},
      {"GL_ARB_shader_objects", is_GL_ARB_shader_objects_supported},
      {"GL_EXT_direct_state_access", is_GL_EXT_direct_state_access_supported},
      {"GL_NV_path_rendering", is_GL_NV_path_rendering_supported},
      {"GL_3DFX_tbuffer", is_GL_3DFX_tbuffer_supported},
      {"GL_ARB_multitexture", is_GL_ARB_multitexture_supported},
      {"GL_AMD_performance_monitor", is_GL_AMD_performance_monitor_supported},
  };
  // Checks both directions: an offered extension must have flag 1, and one that is not offered
  // must have 0.
  for (const auto& row : rows) EXPECT_EQ(row.flag, offered.count(row.name) ? 1 : 0) << row.name;
  // WGL extensions belong to Windows, so their flags must stay 0 in this Mesa context.
  EXPECT_EQ(is_WGL_ARB_extensions_string_supported, 0);
  EXPECT_EQ(is_WGL_ARB_pixel_format_supported, 0);
}

TEST_F(LiveLoader, AnExtensionTheContextLacksKeepsItsFlagAndPointersEmpty) {
  // These two assertions establish the premise. If the context did offer the extensions, non-null
  // pointers would be right and the expectations below would not apply.
  ASSERT_EQ(isExtensionSupported("GL_NV_path_rendering"), 0);
  ASSERT_EQ(isExtensionSupported("GL_3DFX_tbuffer"), 0);
  EXPECT_EQ(is_GL_NV_path_rendering_supported, 0);
  EXPECT_EQ(glPathCommandsNV, nullptr);
  EXPECT_EQ(glStencilFillPathNV, nullptr);
  EXPECT_EQ(is_GL_3DFX_tbuffer_supported, 0);
  EXPECT_EQ(glTbufferMask3DFX, nullptr);
  EXPECT_EQ(is_WGL_ARB_extensions_string_supported, 0);
  EXPECT_EQ(wglGetExtensionsStringARB, nullptr);
  // An extension that is not supported does not make the load as a whole count as failed.
  EXPECT_EQ(is_gl_extloader_inited, 1);
}

TEST_F(LiveLoader, ASecondLoadGivesTheSameResult) {
  const void* create_shader = reinterpret_cast<const void*>(glCreateShader);
  // The address of the head node is kept because an unchanged address shows that the second load
  // reused the list. A rebuilt list could hold the same names in other nodes.
  const extension_node_t* head = extension_linkedlist;
  gl_extloader_init();
  EXPECT_EQ(reinterpret_cast<const void*>(glCreateShader), create_shader);
  EXPECT_EQ(extension_linkedlist, head);
  int versions = 0;
  for (const extension_node_t* node = extension_linkedlist; node; node = node->next) ++versions;
  // From 1.2 to 4.5 there are four 1.x rows, two 2.x rows, four 3.x rows and six 4.x rows, which
  // makes 16. A second load that appended to the list would give more.
  EXPECT_EQ(versions, 16);
}

// The loaded pointers drive the context: render into a texture through a
// framebuffer object and read the pixels back.
TEST_F(LiveLoader, LoadedPointersRenderIntoAFramebufferTexture) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // A null data pointer reserves the 8 by 8 storage without uploading pixels, so the colours read
  // back later can come only from the clears.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, 0);
  // Clearing or reading an incomplete framebuffer raises an error and yields no pixels, so the
  // test stops here rather than compare meaningless data.
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // glClear obeys the scissor box. The whole texture is red by now, and the second clear turns
  // only columns 0 to 3 blue.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 4, 8);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  // Four bytes for each pixel make rows of 32 bytes. That is a multiple of the default pack
  // alignment of 4, so glReadPixels adds no padding and the index arithmetic below holds.
  std::vector<GLubyte> pixels(8 * 8 * 4);
  glReadPixels(0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Row 3, column 1 starts at byte (24 + 1) * 4 = 100, inside the blue half. Column 6 of the same
  // row starts at byte 120, in the half that stayed red.
  const GLubyte* left = &pixels[(3 * 8 + 1) * 4];
  const GLubyte* right = &pixels[(3 * 8 + 6) * 4];
  EXPECT_EQ(std::vector<GLubyte>(left, left + 4), (std::vector<GLubyte>{0, 0, 255, 255}));
  EXPECT_EQ(std::vector<GLubyte>(right, right + 4), (std::vector<GLubyte>{255, 0, 0, 255}));

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &texture);
}

TEST_F(LiveLoader, GluErrorStringNamesGlErrors) {
  // The text comes from libGLU, so this also shows that the library links and works next to the
  // loader's own GL names.
  EXPECT_STREQ(reinterpret_cast<const char*>(gluErrorString(GL_INVALID_ENUM)), "invalid enumerant");
}

}  // namespace
