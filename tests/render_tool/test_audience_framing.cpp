// The example scripts seen from the audience camera as a person with a
// camera frames them: a long exposure of each whole show, its lit part
// neither cut at the picture's edges nor wider than 80 % of it, and the
// wide show (six positions side by side) filling 60 to 80 % of the width.
// A show taller than that picture's shape fills less: its height fills the
// picture first. The camera render chooses keeps the horizon in the lower third.
#include "hokuva/render/camera.h"
#include "hokuva/script/open_show.h"
#include "libgr/projection.h"
#include "libgr/vecmath.h"
#include "render_tool_support.h"
#include "show_input.h"
#include "view.h"

namespace {

using namespace render_tool_test;

constexpr int s_width = 320, s_height = 180;

struct framing_case_t {
  const char* script;
  bool wide;
};

void PrintTo(const framing_case_t& c, std::ostream* os) { *os << c.script; }

class AudienceFraming : public ::testing::TestWithParam<framing_case_t> {};

TEST_P(AudienceFraming, TheShowFillsTheWidthAsAPersonsCameraFramesIt) {
  const framing_case_t& k = GetParam();
  const fs::path dir = testdir();
  const fs::path script = fs::path(HOKUVA_SOURCE_DIR) / "examples" / (std::string(k.script) + ".show.toml");
  const run_t r = render(dir, {script.string(), "--camera", "audience", "--trails", "--at", "400", "--fps", "5",
                               "--size", std::to_string(s_width) + "x" + std::to_string(s_height), "-q", "-o",
                               "exposure.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  image_t picture;
  ASSERT_TRUE(read_png(dir / "exposure.png", picture));
  const auto level = [&](int x, int y) {
    const unsigned char* p = &picture.rgb[(static_cast<std::size_t>(y) * s_width + x) * 3];
    return std::max({p[0], p[1], p[2]});
  };
  // The columns and rows holding the show's light.
  int left = s_width, right = -1, top = s_height;
  for (int y = 0; y < s_height; ++y)
    for (int x = 0; x < s_width; ++x)
      if (level(x, y) >= 48) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
      }
  ASSERT_GE(right, left) << "the show is seen";
  const double span = static_cast<double>(right - left + 1) / s_width;
  EXPECT_GT(left, 0) << "not cut at the left";
  EXPECT_LT(right, s_width - 1) << "not cut at the right";
  EXPECT_GT(top, 0) << "not cut at the top";
  EXPECT_LE(span, 0.8);
  if (k.wide) EXPECT_GE(span, 0.6);
  // Narrower than 60 % only where the height fills the picture: the light
  // reaches its top sixth.
  EXPECT_TRUE(span >= 0.6 || top < s_height / 6) << "spans " << span << ", its top " << top << " rows down";
  std::printf("%s spans %.0f %% of the width, its top %d rows down\n", k.script, 100.0 * span, top);
}

// The camera that render chose, its horizon in the lower third of the
// picture: a point far off at eye height seen between a third of the way
// up and the bottom.
TEST_P(AudienceFraming, TheHorizonIsInTheLowerThird) {
  const fs::path script = fs::path(HOKUVA_SOURCE_DIR) / "examples" / (std::string(GetParam().script) + ".show.toml");
  hokuva::opened_show_t loaded;
  std::string reason;
  ASSERT_TRUE(hokuva::open_show(script.string(), loaded, reason)) << reason;
  const hokuva_render::show_source_t source = hokuva_render::source_of(loaded);
  hokuva_render::options_t o;
  o.camera = hokuva::camera_preset_t::audience;
  o.camera_given = true;
  o.audience_eye = source.audience_eye;
  const hokuva::camera_t camera = hokuva_render::render_camera(o, *loaded.play, s_width, s_height);
  const libgr::matrix3w_t view = camera.model_matrix() * libgr::getPerspectiveMatrix(*camera.projection(s_width, s_height));
  // Straight ahead of the eye along the ground, far beyond the show.
  const float dx = camera.target().x - camera.eye().x, dy = camera.target().y - camera.eye().y;
  const float far = 1.0e5f / std::hypot(dx, dy);
  const libgr::vector3w_t clip =
      libgr::vector3w_t{camera.eye().x + dx * far, camera.eye().y + dy * far, camera.eye().z, 1.0f} * view;
  ASSERT_GT(clip.w, 0.0f);
  const double horizon = clip.y / clip.w;
  EXPECT_LE(horizon, -1.0 / 3.0 + 1e-3);
  EXPECT_GE(horizon, -0.91);
  std::printf("%s: the horizon %.0f %% of the way up\n", GetParam().script, 50.0 * (horizon + 1.0));
}

INSTANTIATE_TEST_SUITE_P(Examples, AudienceFraming,
                         ::testing::Values(framing_case_t{"chase-and-fan", true},
                                           framing_case_t{"five-positions", false},
                                           framing_case_t{"single-position-demo", false}),
                         [](const ::testing::TestParamInfo<framing_case_t>& info) {
                           std::string name = info.param.script;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
