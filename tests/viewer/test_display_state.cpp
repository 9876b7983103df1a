// The frame display's OpenGL state and its labelled error checks, read back
// from the real context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer_fixture.h"

using viewer_test::Viewer;

namespace {

GLint integer(GLenum name) {
  GLint v = 0;
  glGetIntegerv(name, &v);
  return v;
}

GLfloat real(GLenum name) {
  GLfloat v = 0;
  glGetFloatv(name, &v);
  return v;
}

// State that display must override, the opposite of what it sets.
void spoil_sprite_state() {
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_ONE, GL_ZERO);
  glPolygonOffset(0.0f, 0.0f);
}

TEST_F(Viewer, InitSetsTheClearColourAndTurnsDitherAndDepthOff) {
  open();
  GLfloat clear[4] = {-1, -1, -1, -1};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(std::vector<float>(clear, clear + 4), std::vector<float>({0.18f, 0.18f, 0.18f, 0.0f}));
  EXPECT_FALSE(glIsEnabled(GL_DITHER));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(Viewer, DisplayLeavesTheSpriteStateOfEachMode) {
  open();
  step_at(3.0);
  // Distinct values, so swapped arguments of the polygon offset show.
  view->m_window.polyoffsetunit = 3;
  view->m_window.polyoffsetfactor = -7;
  struct row {
    const char* mode;
    bool exposure;
    bool blend;  // left enabled after the frame
  };
  for (const row& r : {row{"normal", false, true}, row{"long exposure", true, false}}) {
    if (r.exposure) view->specialkey(GLFW_KEY_LEFT_SHIFT, 0, 0);
    ASSERT_EQ(view->m_exposure, r.exposure);
    spoil_sprite_state();
    view->display();
    EXPECT_EQ(glIsEnabled(GL_BLEND), r.blend ? GL_TRUE : GL_FALSE) << r.mode;
    EXPECT_EQ(integer(GL_BLEND_EQUATION_RGB), GL_MAX) << r.mode;
    EXPECT_EQ(integer(GL_BLEND_EQUATION_ALPHA), GL_MAX) << r.mode;
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA) << r.mode;
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE) << r.mode;
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << r.mode;
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << r.mode;
    EXPECT_EQ(real(GL_POLYGON_OFFSET_FACTOR), -7.0f) << r.mode;
    EXPECT_EQ(real(GL_POLYGON_OFFSET_UNITS), 3.0f) << r.mode;
    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), 0) << r.mode << ": the window's own framebuffer";
    if (r.exposure) {
      // The accumulation texture is detached again after every frame.
      glBindFramebuffer(GL_FRAMEBUFFER, classic().exposure_framebuffer());
      GLint type = -1;
      glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                            GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      EXPECT_EQ(type, GL_NONE);
      view->specialkeyup(GLFW_KEY_LEFT_SHIFT, 0, 0);
    }
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Viewer, DisplayReportsErrorsAtTheirLabels) {
  open();
  step_at(3.0);
  const GLuint unused = 987654;  // no object of either kind has this name
  ASSERT_FALSE(glIsTexture(unused));
  ASSERT_FALSE(glIsFramebuffer(unused));
  struct row {
    const char* what;
    bool exposure;
    bool pending;          // an error queued before the frame
    bool bad_texture;      // the accumulation texture's name is no texture
    const char* expected;  // standard error of the frame
  };
  const row rows[] = {
      {"pending, normal mode", false, true, false, "display(9): Error 1280: invalid enumerant\n"},
      {"pending, long exposure", true, true, false, "display(6): Error 1280: invalid enumerant\n"},
      {"attaching no texture", true, false, true, "display(8): Error 1281: invalid value\n"},
      {"clean frame", true, false, false, ""},
  };
  for (const row& r : rows) {
    if (r.exposure) view->specialkey(GLFW_KEY_LEFT_SHIFT, 0, 0);
    const GLuint texture = classic().exposure_texture();
    if (r.bad_texture) classic().exposure_texture() = unused;
    if (r.pending) glEnable(0xFFFF);
    ::testing::internal::CaptureStderr();
    view->display();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), r.expected) << r.what;
    classic().exposure_texture() = texture;
    if (r.exposure) view->specialkeyup(GLFW_KEY_LEFT_SHIFT, 0, 0);
    while (glGetError() != GL_NO_ERROR) {
    }
  }
}

}  // namespace
