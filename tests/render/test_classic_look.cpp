// The classic look through the look seam: the same pixels as the sprite and
// quad passes drawn by hand, into the window or into a caller's framebuffer.
#include <gtest/gtest.h>

#include <vector>

#include "hokuva/render/classic_look.h"
#include "libgr/constants.h"
#include "render_fixture.h"

namespace render_test {
namespace {

using hokuva::primitive_t;

// A framebuffer of the fixture's size with an 8-bit colour texture.
class offscreen_target {
 public:
  // Leaves framebuffer 0 bound, so a test has to bind fbo() itself. The texture storage gets no
  // initial data, and its pixels are undefined until something clears or draws into it.
  offscreen_target(int w, int h) {
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  ~offscreen_target() {
    glDeleteFramebuffers(1, &m_fbo);
    glDeleteTextures(1, &m_texture);
  }
  GLuint fbo() const { return m_fbo; }

 private:
  GLuint m_fbo = 0;
  GLuint m_texture = 0;
};

// In the 64 x 48 viewport the second and third centres fall at about (44.8, 16.8) and (46.4, 18).
// That is closer than their sizes of 8 and 10 pixels, so they overlap and the blending takes part
// in the comparison.
const std::vector<primitive_t> sprites = {
    {{-0.5f, 0.2f, 0.0f}, 12.0f, {0.9f, 0.3f, 0.1f, 1.0f}},
    {{0.4f, -0.3f, 0.0f}, 8.0f, {0.2f, 0.8f, 0.4f, 1.0f}},
    {{0.45f, -0.25f, 0.0f}, 10.0f, {0.5f, 0.1f, 0.9f, 0.6f}},
};

class classic_look : public render_fixture {
 protected:
  void SetUp() override {
    render_fixture::SetUp();
    glClearColor(0.18f, 0.18f, 0.18f, 0.0f);
  }
  // The frame as the viewer drew it before looks existed.
  std::vector<unsigned char> by_hand() {
    hokuva::draw_t d;
    d.Init(sprites.size());
    d.Update(sprites.data(), sprites.size());
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // GL_MAX keeps the larger value of each channel and ignores the blend factors, so the order of
    // the overlapping sprites does not matter.
    glBlendEquation(GL_MAX);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    d.Draw(sprites.size(), libgr::Imtx, libgr::Imtx);
    const std::vector<unsigned char> pixels = read_all();
    d.Destroy();
    std::size_t lit = 0;
    // The grey 0.18 * 255 = 45.9 is stored as 46, so a pixel counts as lit when its red or green
    // differs from that. Without this check two blank pictures would compare equal.
    for (std::size_t k = 0; k < pixels.size(); k += 4) lit += pixels[k] != 46 || pixels[k + 1] != 46;
    EXPECT_GT(lit, 200u) << "the sprites show over the grey";
    return pixels;
  }
  static hokuva::frame_input_t frame(GLuint target) {
    hokuva::frame_input_t f;
    f.count = sprites.size();
    f.model = libgr::Imtx;
    f.projection = libgr::Imtx;
    f.width = width;
    f.height = height;
    f.target = target;
    return f;
  }
};

TEST_F(classic_look, draws_the_same_pixels_as_the_sprite_pass) {
  const std::vector<unsigned char> expected = by_hand();
  const auto look = hokuva::make_look("classic");
  ASSERT_STREQ(look->name(), "classic");
  look->init(sprites.size());
  look->update(sprites.data(), nullptr, sprites.size());
  look->render(frame(0));
  EXPECT_EQ(read_all(), expected);
}

// An off-screen caller gets the long-exposure picture in its own
// framebuffer, which is bound again afterwards, and the window stays as it was.
TEST_F(classic_look, long_exposure_ends_in_the_callers_framebuffer) {
  const std::vector<unsigned char> expected = by_hand();
  // A black window differs from the grey background as well as from the sprites, so a stray clear
  // or draw into it shows in the last comparison.
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  const std::vector<unsigned char> window_before = read_all();
  // Grey again before the look runs, because the expected picture has the grey background.
  glClearColor(0.18f, 0.18f, 0.18f, 0.0f);

  offscreen_target target(width, height);
  const auto look = hokuva::make_look("classic");
  look->init(sprites.size());
  look->update(sprites.data(), nullptr, sprites.size());
  // Bound before begin_exposure, so that the queries below can tell whether the look puts back the
  // caller's framebuffer rather than the window's 0.
  glBindFramebuffer(GL_FRAMEBUFFER, target.fbo());
  look->begin_exposure(width, height);
  EXPECT_TRUE(look->exposing());
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), target.fbo()) << "after begin_exposure";
  look->render(frame(target.fbo()));
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), target.fbo()) << "after render";
  // The target is still bound here, so this reads the caller's picture. After a single frame the
  // exposure has to equal the plain picture.
  EXPECT_EQ(read_all(), expected);
  look->end_exposure();
  EXPECT_FALSE(look->exposing());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_EQ(read_all(), window_before);
}

// No fixture here, so make_look must not depend on a window having been set up.
TEST(look_names, parse_the_two_names_and_nothing_else) {
  struct row {
    const char* text;
    bool ok;
  };
  for (const row& r : {row{"classic", true}, row{"night", true}, row{"Night", false}, row{"", false},
                       row{"nightx", false}}) {
    std::string name = "night";
    EXPECT_EQ(hokuva::parse_look(r.text, name), r.ok) << r.text;
    if (r.ok) {
      EXPECT_EQ(name, r.text);
      EXPECT_NE(hokuva::make_look(name), nullptr) << r.text;
    } else {
      EXPECT_EQ(name, "night") << "untouched by " << r.text;
      EXPECT_EQ(hokuva::make_look(r.text), nullptr) << r.text;
    }
  }
}

}  // namespace
}  // namespace render_test
