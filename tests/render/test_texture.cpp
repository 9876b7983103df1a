/*
 * Checks the memory layout of image2d_t and the two passes that draw textures over the whole
 * viewport. The pass tests draw with texture_t or compare_t, read the framebuffer back and compare
 * it with values worked out on the CPU from the same images. Both passes need Init before Draw and
 * a matching Destroy, since their GL objects are static and shared between instances. Other tests
 * look at the GL state left behind by a draw.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "hokuva/render/texture.h"
#include "libgr/image2d.h"
#include "render_fixture.h"

namespace render_test {
namespace {

using hokuva::compare_t;
using hokuva::texture_t;
using libgr::image2d_t;

TEST(image2d, rows_are_padded_to_four_bytes) {
  struct size_case {
    int width, height;
    size_t rowbytes, size;
  };
  // A row takes three bytes per pixel rounded up to a multiple of four: 5 pixels need 15 bytes,
  // padded to 16, and 3 rows make 48. A width of zero or less gives an empty image with null data.
  const size_case cases[] = {{0, 3, 0, 0},  {1, 2, 4, 8},   {2, 1, 8, 8},
                             {3, 1, 12, 12}, {4, 3, 12, 36}, {5, 3, 16, 48}, {-2, 4, 0, 0}};
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.width);
    const image2d_t image(c.width, c.height);
    EXPECT_EQ(image2d_t::rowbytes(c.width), c.rowbytes);
    EXPECT_EQ(image.size(), c.size);
    EXPECT_EQ(image.data() == nullptr, c.size == 0);
  }
  image2d_t image(5, 3);
  EXPECT_EQ(image.pixel(0, 1) - image.data(), 16);
  // Two rows of 16 bytes, then four pixels of 3 bytes: 44.
  EXPECT_EQ(image.pixel(4, 2) - image.data(), 32 + 12);
}

// Compares what a pass drew with a CPU model of it. Row 0 of an image is expected in row 0 of the
// pixels read back, without a flip.
class quad_pass : public render_fixture {
 protected:
  // Nearest sampling of a w x h image stretched over the viewport: the texel
  // under pixel (x, y). Pixel centres never fall on texel edges here.
  static const unsigned char* texel_under(const image2d_t& image, int x, int y) {
    // Integer form of the pixel centre (x + 0.5) scaled by image width over viewport width,
    // rounded down. An image as wide as the viewport gives x itself; one that is 1 wide gives 0
    // throughout.
    return image.pixel((2 * x + 1) * image.width() / (2 * width), (2 * y + 1) * image.height() / (2 * height));
  }

  // The casts wrap modulo 256, so neither of two seeds wins everywhere: with seeds 1 and 90, red
  // is 1 and 90 at (0, 0), but 171 and 260, wrapped to 4, at (4, 2).
  static image2d_t pattern(int w, int h, int seed) {
    image2d_t image(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        unsigned char* p = image.pixel(x, y);
        p[0] = static_cast<unsigned char>(x * 37 + y * 11 + seed);
        p[1] = static_cast<unsigned char>(x * 5 + y * 53 + 2 * seed);
        p[2] = static_cast<unsigned char>(x * y + 3 * seed);
      }
    return image;
  }

  // The viewport shows, pixel by pixel, the channel maximum of the texels under it.
  void expect_maximum(const image2d_t& first, const image2d_t& second) {
    const std::vector<unsigned char> pixels = read_all();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const unsigned char* a = texel_under(first, x, y);
        const unsigned char* b = texel_under(second, x, y);
        const unsigned char* p = &pixels[(y * width + x) * 4];
        // Without alpha bits in the framebuffer the alpha read back is compared with itself, so it
        // can't fail.
        const rgba_t expected{std::max(a[0], b[0]), std::max(a[1], b[1]), std::max(a[2], b[2]),
                              has_alpha() ? 255 : p[3]};
        // A failed ASSERT leaves this helper at the first wrong pixel instead of reporting
        // thousands; the calling test goes on.
        ASSERT_EQ((rgba_t{p[0], p[1], p[2], p[3]}), expected) << x << "," << y;
      }
  }
};

TEST_F(quad_pass, texture_of_the_viewport_size_is_reproduced_pixel_for_pixel) {
  std::vector<unsigned char> texels(width * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned char* t = &texels[(y * width + x) * 4];
      t[0] = static_cast<unsigned char>(x * 4);
      t[1] = static_cast<unsigned char>(y * 5);
      t[2] = static_cast<unsigned char>(x * y);
      // Alpha differs from column to column, so a pass that wrote a constant alpha would be
      // noticed where the framebuffer stores it.
      t[3] = static_cast<unsigned char>(255 - x);
    }
  // One level only and the default mipmapping filter: complete only once
  // the pass sets nearest filtering.
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);

  texture_t pass;
  pass.Init();
  // Grey shows through wherever the quad fails to cover a pixel.
  glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
  glClear(GL_COLOR_BUFFER_BIT);
  pass.Draw(tex);

  std::vector<unsigned char> pixels = read_all();
  // A framebuffer without alpha can't return the texels' alpha, so it is filled in before the
  // whole pictures are compared.
  if (!has_alpha())
    for (size_t k = 3; k < pixels.size(); k += 4) pixels[k] = texels[k];
  EXPECT_EQ(pixels, texels);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), tex) << "the texture stays bound to unit 0";
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  pass.Destroy();
  // The program is shared by the class; it is gone here because the matching Destroy brought its
  // count to 0.
  EXPECT_FALSE(glIsProgram(texture_t::s_gl_program.program()));
  glDeleteTextures(1, &tex);
}

TEST_F(quad_pass, compare_shows_the_channel_maximum_with_alpha_one) {
  struct colour_case {
    unsigned char first[3], second[3];
  };
  // The first case mixes both images: red 200 comes from the first and green 50 from the second,
  // giving 200, 50, 10, a colour found in neither.
  const colour_case cases[] = {{{200, 10, 10}, {100, 50, 10}},
                               {{0, 0, 0}, {255, 255, 255}},
                               {{7, 7, 7}, {7, 7, 7}},
                               {{0, 128, 255}, {255, 127, 0}}};
  compare_t pass;
  pass.Init();
  for (const colour_case& c : cases) {
    image2d_t first(width, height), second(width, height);
    first.fill(c.first[0], c.first[1], c.first[2]);
    second.fill(c.second[0], c.second[1], c.second[2]);
    glClear(GL_COLOR_BUFFER_BIT);
    pass.Draw(first, second);
    SCOPED_TRACE(int{c.first[0]});
    expect_maximum(first, second);
  }
  pass.Destroy();
}

// Both passes leave unit 0 active, texturing off on the units they used,
// and no program or vertex array bound.
TEST_F(quad_pass, passes_leave_the_state_they_promise) {
  image2d_t a(width, height), b(width, height);
  texture_t texture;
  compare_t compare;
  texture.Init();
  compare.Init();
  GLuint tex = 0;
  // The texture gets no image, as this test looks at the state after the draw and not at the
  // pixels.
  glGenTextures(1, &tex);
  struct pass_case {
    const char* name;
    std::function<void()> draw;
  };
  const pass_case passes[] = {{"texture", [&] { texture.Draw(tex); }}, {"compare", [&] { compare.Draw(a, b); }}};
  for (const pass_case& p : passes) {
    SCOPED_TRACE(p.name);
    // Starting from unit 1 shows that the pass itself selects unit 0.
    glActiveTexture(GL_TEXTURE1);
    p.draw();
    GLint value = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0);
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &value);
    EXPECT_EQ(value, 0);
    // Unit 0 comes last so that it is the active one again after the loop.
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
      glActiveTexture(unit);
      EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "unit " << unit - GL_TEXTURE0;
    }
  }
  glDeleteTextures(1, &tex);
  compare.Destroy();
  texture.Destroy();
}

TEST_F(quad_pass, compare_stretches_images_of_any_size_over_the_viewport) {
  // Odd widths make padded rows; the caller's unpack alignment of 8 would
  // read past them, so the pass uploads with 4 and gives the caller's back.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  struct size_case {
    int w1, h1, w2, h2;
  };
  // A row 3 pixels wide takes 12 bytes, but an alignment of 8 would step 16 and shift the rows
  // after the first. The 1 x 1 image spreads a single texel over the whole viewport.
  const size_case cases[] = {{width, height, width, height}, {5, 3, width, height}, {1, 1, 7, 5}, {3, 7, 2, 2}};
  compare_t pass;
  pass.Init();
  for (const size_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w1 << "x" << c.h1 << " " << c.w2 << "x" << c.h2);
    const image2d_t first = pattern(c.w1, c.h1, 1), second = pattern(c.w2, c.h2, 90);
    glClear(GL_COLOR_BUFFER_BIT);
    pass.Draw(first, second);
    expect_maximum(first, second);
  }
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 8);
  // Puts back GL's default, so the 8 doesn't reach later uploads in this context.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  pass.Destroy();
}

TEST_F(quad_pass, compare_instances_share_their_textures_until_the_last_destroy) {
  compare_t first, second;
  first.Init();
  second.Init();
  // The names are copied now because they are checked again after the last Destroy.
  const GLuint tex1 = compare_t::s_tex1id, tex2 = compare_t::s_tex2id;
  EXPECT_EQ(compare_t::s_gl_program.refcount(), 2u);
  // The count falls from 2 to 1, so the second instance must still be able to draw with the shared
  // program and textures.
  first.Destroy();
  image2d_t a(width, height), b(width, height);
  a.fill(200, 10, 10);
  b.fill(100, 50, 10);
  second.Draw(a, b);
  EXPECT_TRUE(glIsTexture(tex1));
  EXPECT_TRUE(glIsTexture(tex2));
  expect_maximum(a, b);
  second.Destroy();
  EXPECT_FALSE(glIsTexture(tex1));
  EXPECT_FALSE(glIsTexture(tex2));
}

}  // namespace
}  // namespace render_test
