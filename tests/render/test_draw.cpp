/*
 * Draws coloured point sprites into a small window and checks the pixels read back, the GL state
 * left behind, and the program and texture that the draw_t instances share. The calls go in the
 * order Init, Update, Draw, Destroy: Update uploads the sprites that Draw shows, and a reference
 * count decides when the shared objects are deleted. With identity matrices a sprite's place and
 * size can be worked out by hand as a box of pixels, which lit_box recovers from the picture.
 * Tests that change blending or unpack state put it back before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "hokuva/render/draw.h"
#include "libgr/constants.h"
#include "libgr/projection.h"
#include "render_fixture.h"

namespace render_test {
namespace {

using hokuva::draw_t;
using hokuva::primitive_t;

// Width and height of the sprite image in texels; the index arithmetic and the buffers for reading
// the texture back rely on it.
constexpr int side = 256;

// Column i, row j, four bytes per texel with alpha last: (127, 127) is texel 127 * 256 + 127 =
// 32639, whose alpha is byte 130559.
int teximg_alpha(int i, int j) { return hokuva::s_teximg[(j * side + i) * 4 + 3]; }

// The rectangle of pixels whose colour differs from the black clear colour.
struct box_t {
  // The bounds are inclusive and start inside out, so the first lit pixel sets all four. A black
  // picture keeps the initial values and a count of 0.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
  bool operator==(const box_t&) const = default;
};

// W is the picture's width in pixels; with 64, pixel 1576 is x = 40, y = 24. Alpha is ignored, so
// the transparent corners of a coloured sprite still count as lit.
template <int W>
box_t lit_box(const std::vector<unsigned char>& pixels) {
  box_t b;
  for (size_t k = 0; k < pixels.size() / 4; ++k) {
    const unsigned char* p = &pixels[k * 4];
    if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
    const int x = static_cast<int>(k % W), y = static_cast<int>(k / W);
    b.x0 = std::min(b.x0, x);
    b.y0 = std::min(b.y0, y);
    b.x1 = std::max(b.x1, x);
    b.y1 = std::max(b.y1, y);
    ++b.count;
  }
  return b;
}

// Multiples of 1/255 come back from an 8-bit framebuffer as the same integers, which allows exact
// comparisons.
libgr::color3a_t bytes(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

class point_sprites : public render_fixture {
 protected:
  box_t lit() { return lit_box<width>(read_all()); }
  // Identity matrices: x, y are normalised device coordinates and the size
  // is the side of the point in pixels.
  void draw_flat(draw_t& d, const std::vector<primitive_t>& sprites, size_t count) {
    // Uploads the whole vector but draws count sprites, so the two numbers can differ.
    d.Update(sprites.data(), sprites.size());
    d.Draw(count, libgr::Imtx, libgr::Imtx);
  }
};

TEST_F(point_sprites, sprite_image_is_a_white_hemisphere) {
  draw_t d;
  d.Init(1);
  int maxalpha = 0;
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const unsigned char* t = &hokuva::s_teximg[(j * side + i) * 4];
      ASSERT_EQ(t[0], 255);
      ASSERT_EQ(t[1], 255);
      ASSERT_EQ(t[2], 255);
      const int a = t[3];
      maxalpha = std::max(maxalpha, a);
      // Independent peer: the same height in double precision.
      const double u = (i - 127.5) / 127.5, v = (j - 127.5) / 127.5, d2 = u * u + v * v;
      // Texels within 1e-6 of the rim are left unchecked, since rounding may put them on either
      // side. Inside, a difference of 1 is allowed because floor can fall differently in another
      // precision.
      if (d2 > 1.0 + 1e-6) {
        ASSERT_EQ(a, 0) << i << "," << j;
      } else if (d2 < 1.0 - 1e-6) {
        ASSERT_NEAR(a, std::floor(255.0 * std::sqrt(1.0 - d2)), 1.0) << i << "," << j;
      }
      ASSERT_EQ(a, teximg_alpha(side - 1 - i, j));
      ASSERT_EQ(a, teximg_alpha(i, side - 1 - j));
      ASSERT_EQ(a, teximg_alpha(j, i));
    }
  }
  EXPECT_EQ(teximg_alpha(0, 0), 0);
  // The centre lies between four texels. At (127, 127), u = v = -0.5 / 127.5, so the height is 255
  // * sqrt(1 - 0.0000308) = 254.996, which is cut to 254; 255 is not reached.
  for (auto [i, j] : {std::pair{127, 127}, {127, 128}, {128, 127}, {128, 128}}) EXPECT_EQ(teximg_alpha(i, j), 254);
  EXPECT_EQ(maxalpha, 254);

  // What the driver holds is that image, with its whole mipmap chain.
  std::vector<unsigned char> level0(side * side * 4);
  glBindTexture(GL_TEXTURE_2D, draw_t::s_texid);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0.data());
  EXPECT_TRUE(std::equal(level0.begin(), level0.end(), hokuva::s_teximg));
  GLint w = 0;
  // Halving 256 eight times gives 1, so level 8 is the end of a complete chain.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 8, GL_TEXTURE_WIDTH, &w);
  EXPECT_EQ(w, 1);
  glBindTexture(GL_TEXTURE_2D, 0);
  d.Destroy();
}

// The sprite image is tightly packed client memory: a caller's row length,
// skips, alignment or unpack buffer must neither make the upload read past
// it nor send it elsewhere, and are there again afterwards.
TEST_F(point_sprites, sprite_texture_ignores_the_callers_unpack_state) {
  GLuint pbo = 0;
  glGenBuffers(1, &pbo);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, pbo);
  // The image needs 256 * 256 * 4 = 262144 bytes. If this 16-byte buffer stayed bound during the
  // upload, the image pointer would be taken as an offset into it and GL would report an error.
  glBufferData(GL_PIXEL_UNPACK_BUFFER, 16, nullptr, GL_STREAM_DRAW);
  struct store_case {
    GLenum pname;
    GLint value;
  };
  // Each value would disturb the upload if it stayed in force: a row length of 300, for one, steps
  // 1200 bytes per row instead of 1024.
  const store_case stores[] = {{GL_UNPACK_ROW_LENGTH, 300},
                               {GL_UNPACK_SKIP_ROWS, 7},
                               {GL_UNPACK_SKIP_PIXELS, 3},
                               {GL_UNPACK_ALIGNMENT, 8}};
  for (const store_case& c : stores) glPixelStorei(c.pname, c.value);

  draw_t d;
  d.Init(1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  for (const store_case& c : stores) {
    GLint value = -1;
    glGetIntegerv(c.pname, &value);
    EXPECT_EQ(value, c.value) << "unpack state " << std::hex << c.pname;
  }
  GLint bound = 0;
  glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), pbo);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glDeleteBuffers(1, &pbo);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

  std::vector<unsigned char> level0(side * side * 4);
  glBindTexture(GL_TEXTURE_2D, draw_t::s_texid);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_TRUE(std::equal(level0.begin(), level0.end(), hokuva::s_teximg));
  d.Destroy();
}

TEST_F(point_sprites, sprite_keeps_its_colour_over_the_whole_point) {
  draw_t d;
  d.Init(1);
  // Centre (0.5, 0) is pixel (48, 24) of the 64 x 48 viewport.
  draw_flat(d, {{{0.5f, 0.0f, 0.0f}, 16.0f, bytes(200, 100, 30)}}, 1);
  const std::vector<unsigned char> pixels = read_all();
  // A side of 16 around (48, 24) reaches 8 pixels each way: 40 to 55 and 16 to 31, 256 pixels in
  // all.
  EXPECT_EQ(lit_box<width>(pixels), (box_t{40, 16, 55, 31, 256}));
  for (int y = 16; y < 32; ++y)
    for (int x = 40; x < 56; ++x) {
      const unsigned char* p = &pixels[(y * width + x) * 4];
      // The fourth component is set to 0 on both sides to keep alpha out of the comparison.
      ASSERT_EQ((rgba_t{p[0], p[1], p[2], 0}), (rgba_t{200, 100, 30, 0})) << x << "," << y;
    }
  if (has_alpha()) {
    // Only the alpha follows the disk: high at the centre, 0 in the corners.
    EXPECT_GT(read_pixel(48, 24)[3], 200);
    EXPECT_EQ(read_pixel(40, 16)[3], 0);
    EXPECT_EQ(read_pixel(55, 31)[3], 0);
  }
  d.Destroy();
}

TEST_F(point_sprites, size_shrinks_with_distance_through_the_matrices) {
  // Row-vector matrices: the translation in row 3 moves the sprite away.
  const libgr::matrix3w_t projection = libgr::getPerspectiveMatrix({-1.0, 1.0, -1.0, 1.0, 1.0, 1000.0});
  struct distance_case {
    float distance;
    box_t box;
  };
  // The size is divided by the distance: 64 / 4 = 16 pixels a side, then 64 / 8 = 8. Both boxes
  // stay centred on (32, 24).
  const distance_case cases[] = {{4.0f, {24, 16, 39, 31, 256}}, {8.0f, {28, 20, 35, 27, 64}}};
  draw_t d;
  d.Init(1);
  const primitive_t sprite{{0.0f, 0.0f, 0.0f}, 64.0f, bytes(50, 150, 250)};
  d.Update(&sprite, 1);
  for (const distance_case& c : cases) {
    SCOPED_TRACE(c.distance);
    libgr::matrix3w_t model = libgr::Imtx;
    model.m[14] = -c.distance;
    glClear(GL_COLOR_BUFFER_BIT);
    d.Draw(1, model, projection);
    EXPECT_EQ(lit(), c.box);
  }
  d.Destroy();
}

TEST_F(point_sprites, max_blending_gives_the_per_channel_maximum) {
  draw_t d;
  d.Init(2);
  glEnable(GL_BLEND);
  glBlendEquation(GL_MAX);
  const primitive_t a{{0.0f, 0.0f, 0.0f}, 16.0f, bytes(200, 10, 10)};
  const primitive_t b{{0.0f, 0.0f, 0.0f}, 16.0f, bytes(100, 50, 10)};
  for (const auto& order : {std::vector{a, b}, std::vector{b, a}}) {
    // Under GL_MAX the first order's picture would otherwise survive and hide a wrong result of
    // the second. Plain overwriting would leave (100, 50, 10) when b comes last.
    glClear(GL_COLOR_BUFFER_BIT);
    draw_flat(d, order, 2);
    const rgba_t centre = read_pixel(32, 24);
    EXPECT_EQ((rgba_t{centre[0], centre[1], centre[2], 0}), (rgba_t{200, 50, 10, 0}));
  }
  glBlendEquation(GL_FUNC_ADD);
  glDisable(GL_BLEND);
  d.Destroy();
}

// Draw leaves the point-sprite enables on and everything it bound unbound;
// blending and depth test are the caller's.
TEST_F(point_sprites, draw_leaves_the_state_it_promises) {
  draw_t d;
  d.Init(1);
  glEnable(GL_BLEND);
  glBlendEquation(GL_MAX);
  draw_flat(d, {{{0.0f, 0.0f, 0.0f}, 8.0f, bytes(255, 255, 255)}}, 1);
  struct int_case {
    const char* name;
    GLenum pname;
    GLint value;
  };
  const int_case ints[] = {
      {"program", GL_CURRENT_PROGRAM, 0},
      {"vertex array", GL_VERTEX_ARRAY_BINDING, 0},
      {"array buffer", GL_ARRAY_BUFFER_BINDING, 0},
      {"texture", GL_TEXTURE_BINDING_2D, 0},
      {"texture unit", GL_ACTIVE_TEXTURE, GL_TEXTURE0},
      {"sprite origin", GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT},
      {"blend equation", GL_BLEND_EQUATION_RGB, GL_MAX},
  };
  for (const int_case& c : ints) {
    GLint value = -1;
    glGetIntegerv(c.pname, &value);
    EXPECT_EQ(value, c.value) << c.name;
  }
  GLfloat fade = 0.0f;
  glGetFloatv(GL_POINT_FADE_THRESHOLD_SIZE, &fade);
  EXPECT_EQ(fade, 1.0f);
  EXPECT_TRUE(glIsEnabled(GL_POINT_SPRITE));
  EXPECT_TRUE(glIsEnabled(GL_PROGRAM_POINT_SIZE));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

  // The sprite texture samples its mipmaps.
  GLint minfilter = 0, magfilter = 0;
  glBindTexture(GL_TEXTURE_2D, draw_t::s_texid);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minfilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magfilter);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(minfilter, GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(magfilter, GL_LINEAR);

  glBlendEquation(GL_FUNC_ADD);
  glDisable(GL_BLEND);
  // Draw leaves these two enabled, so the test has to switch them off itself.
  glDisable(GL_POINT_SPRITE);
  glDisable(GL_PROGRAM_POINT_SIZE);
  d.Destroy();
}

TEST_F(point_sprites, empty_buffer_update_and_draw_show_nothing) {
  draw_t d;
  d.Init(0);
  // A null pointer is accepted together with a count of 0.
  d.Update(nullptr, 0);
  d.Draw(0, libgr::Imtx, libgr::Imtx);
  // More than was ever uploaded is clamped to the empty buffer.
  d.Draw(5, libgr::Imtx, libgr::Imtx);
  EXPECT_EQ(lit().count, 0);
  d.Destroy();
}

TEST_F(point_sprites, more_sprites_than_the_capacity_are_all_drawn) {
  draw_t d;
  d.Init(1);
  std::vector<primitive_t> sprites;
  // The centres fall at x = 8, 24, 40 and 56, so the 4-pixel sprites do not touch and the lit
  // count is exactly 4 * 16. Four sprites in a buffer made for one force it to grow.
  for (float x : {-0.75f, -0.25f, 0.25f, 0.75f}) sprites.push_back({{x, 0.0f, 0.0f}, 4.0f, bytes(255, 255, 255)});
  draw_flat(d, sprites, sprites.size());
  EXPECT_EQ(d.capacity(), 4u);
  const std::vector<unsigned char> pixels = read_all();
  EXPECT_EQ(lit_box<width>(pixels).count, 4 * 16);
  // x + 2 gives 6, 22, 38 and 54, the leftmost column of each sprite.
  for (int x : {4, 20, 36, 52}) EXPECT_EQ(read_pixel(x + 2, 24)[0], 255) << x;

  // A smaller frame refills in place; a count above the buffer is clamped.
  glClear(GL_COLOR_BUFFER_BIT);
  sprites.resize(2);
  d.Update(sprites.data(), sprites.size());
  d.Draw(1, libgr::Imtx, libgr::Imtx);
  EXPECT_EQ(lit().count, 16);
  d.Draw(100, libgr::Imtx, libgr::Imtx);
  EXPECT_EQ(d.capacity(), 4u);
  d.Destroy();
}

TEST_F(point_sprites, second_init_changes_nothing) {
  draw_t d;
  d.Init(5);
  const GLuint program = draw_t::s_gl_program.program();
  const GLuint tex = draw_t::s_texid;
  // Ignored as a whole: the capacity stays 5 and the reference count 1. Were it counted again, the
  // single Destroy below would not release the shared program and texture.
  d.Init(100);
  EXPECT_EQ(d.capacity(), 5u);
  EXPECT_EQ(draw_t::s_gl_program.refcount(), 1u);
  EXPECT_EQ(draw_t::s_gl_program.program(), program);
  EXPECT_EQ(draw_t::s_texid, tex);
  d.Destroy();
  EXPECT_EQ(draw_t::s_gl_program.refcount(), 0u);
  EXPECT_FALSE(glIsTexture(tex));
}

TEST_F(point_sprites, instances_share_program_and_texture_until_the_last_destroy) {
  draw_t first, second;
  first.Init(1);
  second.Init(1);
  EXPECT_EQ(draw_t::s_gl_program.refcount(), 2u);
  const GLuint tex = draw_t::s_texid;
  first.Destroy();
  ASSERT_TRUE(glIsTexture(tex));
  ASSERT_TRUE(glIsProgram(draw_t::s_gl_program.program()));
  // An incomplete or deleted texture would sample black.
  draw_flat(second, {{{0.0f, 0.0f, 0.0f}, 16.0f, bytes(10, 220, 90)}}, 1);
  const rgba_t centre = read_pixel(32, 24);
  EXPECT_EQ((rgba_t{centre[0], centre[1], centre[2], 0}), (rgba_t{10, 220, 90, 0}));
  second.Destroy();
  EXPECT_FALSE(glIsTexture(tex));
}

TEST_F(point_sprites, destroy_without_a_context_calls_no_gl) {
  draw_t d;
  d.Init(1);
  // Remembered because the next Init replaces s_texid, and this texture then has to be deleted by
  // hand.
  const GLuint tex = draw_t::s_texid;
  glfwMakeContextCurrent(nullptr);
  d.Destroy();
  glfwMakeContextCurrent(m_window.get());
  EXPECT_EQ(draw_t::s_gl_program.refcount(), 0u);
  // The count drops even without a context, while the surviving texture shows that Destroy did not
  // delete it.
  EXPECT_TRUE(glIsTexture(tex));
  // The next Init, as in a new context, creates everything anew.
  d.Init(1);
  EXPECT_EQ(draw_t::s_gl_program.refcount(), 1u);
  EXPECT_TRUE(glIsTexture(draw_t::s_texid));
  d.Destroy();
  glDeleteTextures(1, &tex);
}

}  // namespace
}  // namespace render_test
