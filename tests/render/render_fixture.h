#pragma once
// A hidden window with a current context and loaded entry points, and
// helpers to read its pixels back.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gl_extloader.h"
#include "test_support/gl_window.h"

namespace render_test {

using rgba_t = std::array<int, 4>;

class render_fixture : public ::testing::Test {
 protected:
  static constexpr int width = 64;
  static constexpr int height = 48;

  void SetUp() override {
    ASSERT_TRUE(m_window.ok());
    gl_extloader_init();
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

  // The back buffer, bottom row first, four bytes per pixel.
  static std::vector<unsigned char> read_all() {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }

  static rgba_t read_pixel(int x, int y) {
    unsigned char p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
  }

  static bool has_alpha() {
    GLint bits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &bits);
    return bits > 0;
  }

  test_support::gl_window m_window{width, height};
};

}  // namespace render_test
