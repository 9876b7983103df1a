// The camera model: the fixed camera bit for bit, looking, orbit, pan and
// dolly, framing a show, and the parsing of presets, points and angles.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "hokuva/show/show_physics.h"
#include "hokuva/render/camera.h"
#include "hokuva/show/sample.h"
#include "hokuva/render/show_frame.h"
#include "libgr/projection.h"
#include "hokuva/render/view_projection.h"

namespace {

// The fixed camera as the viewer has always set it up: -90 degrees about x,
// the translation (0, -1010, -100) in the last row.
libgr::matrix3w_t fixed_model_matrix() {
  libgr::matrix3w_t m = libgr::getRotateMatrix(libgr::rotation3_t{-90.0f, {1.0f, 0.0f, 0.0f}});
  m.m[12] = 0.0f;
  m.m[13] = -1010.0f;
  m.m[14] = -100.0f;
  m.m[15] = 1.0f;
  return m;
}

std::array<double, 4> clip_of(const libgr::matrix3w_t& model, const libgr::matrix3w_t& proj,
                              const libgr::position3_t& p) {
  double v[4], c[4];
  for (int j = 0; j < 4; ++j)
    v[j] = p.x * model.m[j] + p.y * model.m[4 + j] + p.z * model.m[8 + j] + model.m[12 + j];
  for (int j = 0; j < 4; ++j)
    c[j] = v[0] * proj.m[j] + v[1] * proj.m[4 + j] + v[2] * proj.m[8 + j] + v[3] * proj.m[12 + j];
  return {c[0], c[1], c[2], c[3]};
}

// Normalised device x and y of a show point.
std::array<double, 2> ndc(const hokuva::camera_t& cam, int w, int h, const libgr::position3_t& p) {
  const auto c = clip_of(cam.model_matrix(), libgr::getPerspectiveMatrix(*cam.projection(w, h)), p);
  return {c[0] / c[3], c[1] / c[3]};
}

TEST(Camera, SpecifiedGivesTheFixedCamerasMatricesBitForBit) {
  const hokuva::camera_t cam = hokuva::camera_t::specified();
  EXPECT_TRUE(cam.is_specified());
  EXPECT_EQ(cam.model_matrix(), fixed_model_matrix());
  for (auto [w, h] : {std::pair{1280, 1024}, {640, 480}, {1920, 1080}, {1, 1000}})
    EXPECT_EQ(*cam.projection(w, h), *hokuva::diagonal_projection(w, h)) << w << "x" << h;
  EXPECT_FALSE(cam.projection(0, 10).has_value());
}

TEST(Camera, LookingFromTheFixedEyeAgreesWithTheFixedCamera) {
  const auto cam = hokuva::camera_t::looking({0, -100, 1010}, {0, 0, 1010});
  EXPECT_FALSE(cam.is_specified());
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(cam.model_matrix().m[i], fixed_model_matrix().m[i], 1e-4) << i;
  EXPECT_EQ(*cam.projection(800, 600), *hokuva::diagonal_projection(800, 600)) << "near 1, far 1000 at distance 100";
}

TEST(Camera, TheTargetIsAtTheCentreOfTheView) {
  const auto cam = hokuva::camera_t::looking({300, -200, 50}, {-20, 40, 900}, 60.0f);
  const auto p = ndc(cam, 1000, 500, cam.target());
  EXPECT_NEAR(p[0], 0.0, 1e-5);
  EXPECT_NEAR(p[1], 0.0, 1e-5);
}

TEST(Camera, OrbitKeepsTheDistanceAndTheTarget) {
  struct row {
    float yaw, pitch;
  };
  for (const row r : {row{30, 0}, {0, 40}, {-170, -20}, {10, 200}}) {
    auto cam = hokuva::camera_t::specified();
    cam.orbit(r.yaw, r.pitch);
    EXPECT_FALSE(cam.is_specified());
    EXPECT_NEAR(cam.distance(), 100.0, 1e-3) << r.yaw << "," << r.pitch;
    EXPECT_EQ(cam.target(), (libgr::position3_t{0, 0, 1010}));
    const auto centre = ndc(cam, 640, 480, cam.target());
    EXPECT_NEAR(centre[0], 0.0, 1e-5);
    // The pitch stops short of the vertical.
    EXPECT_LE(std::abs(cam.eye().z - 1010.0f), 100.0f * std::sin(89.01 * 3.14159265 / 180));
  }
  auto cam = hokuva::camera_t::specified();
  cam.orbit(90, 0);
  EXPECT_NEAR(cam.eye().x, 100.0f, 1e-3) << "a quarter turn counter-clockwise from -y is +x";
  EXPECT_NEAR(cam.eye().y, 0.0f, 1e-3);
}

TEST(Camera, PanMovesAPointAtTheTargetsDepthByTheFractionOfTheViewHeight) {
  const int w = 1280, h = 1024;
  auto cam = hokuva::camera_t::specified();
  const libgr::position3_t point{0, 0, 1010};
  cam.pan(-0.25, 0.1, static_cast<double>(w) / h);  // the camera goes left and up
  const auto p = ndc(cam, w, h, point);
  // A view height is 2 in device units; a width is 2 as well.
  EXPECT_NEAR(p[0] * w / 2, 0.25 * h, 0.5) << "the point moves right by a quarter height in pixels";
  EXPECT_NEAR(p[1] * h / 2, -0.1 * h, 0.5);
  EXPECT_NEAR(cam.distance(), 100.0, 1e-3);
}

TEST(Camera, DollyScalesTheDistanceAndStopsShortOfTheTarget) {
  auto cam = hokuva::camera_t::specified();
  cam.dolly(0.5);
  EXPECT_NEAR(cam.distance(), 50.0, 1e-3);
  EXPECT_NEAR(cam.projection(100, 100)->znear, 0.5, 1e-6);
  cam.dolly(1e-9);
  EXPECT_NEAR(cam.distance(), 0.01, 1e-4);
  cam.dolly(0.0);
  EXPECT_NEAR(cam.distance(), 0.01, 1e-4) << "a factor of 0 does nothing";
}

// The audience's view is a person's camera: a lens 50 degrees across (45 to
// 60 from a script's audience), the horizon in the lower third, the bursts'
// width (across the view through their middle) filling 80 % of the picture
// unless their height fills it first, every burst point in the picture
// above the horizon; the eye at eye height, in front of the show or where
// a script's audience stands (stepping back from an audience so close that
// the widest lens does not frame the show).
TEST(Camera, AudienceFramesTheBurstsAsAPersonWithACamera) {
  for (void (*build)(std::vector<hokuva::firework_t>&) :
       {hokuva::makesusuki, hokuva::makeminiexhibition, hokuva::makerandom}) {
    std::vector<hokuva::firework_t> show;
    build(show);
    hokuva::raise_for_playing(show);
    const hokuva::show_bounds_t bounds = hokuva::compute_show_bounds(show);
    ASSERT_TRUE(bounds.any_bursts);
    const libgr::box3_t& r = bounds.bursts;
    const libgr::position3_t mid = hokuva::box_centre(r);
    const float eye_z = bounds.ground + 1.7f;
    for (const float away : {40.0f, 250.0f, 3000.0f}) {
      const libgr::position3_t audience{mid.x + 40.0f, r.p0.y - away, eye_z};
      for (const bool given : {false, true})
        for (auto [w, h] : {std::pair{1280, 1024}, {1920, 1080}, {1280, 800}, {480, 900}}) {
          const std::string at = std::to_string(w) + "x" + std::to_string(h) +
                                 (given ? " from an audience " + std::to_string(away) + " m off" : "");
          const double aspect = static_cast<double>(w) / h;
          const auto cam = given ? hokuva::camera_t::audience(bounds, aspect, std::nullopt, audience)
                                 : hokuva::camera_t::audience(bounds, aspect);
          EXPECT_NEAR(cam.eye().z, eye_z, 1e-3) << at;
          if (given && away > 100.0f) {
            EXPECT_NEAR(cam.eye().x, audience.x, 1e-3) << at;
            EXPECT_NEAR(cam.eye().y, audience.y, 1e-3) << at;
          } else if (given) {
            // Back from the audience on the line from the bursts' middle.
            const double ax = audience.x - mid.x, ay = audience.y - mid.y;
            const double ex = cam.eye().x - mid.x, ey = cam.eye().y - mid.y;
            EXPECT_NEAR(ax * ey - ay * ex, 0.0, 1e-3 * std::hypot(ax, ay) * std::hypot(ex, ey)) << at;
            EXPECT_GE(std::hypot(ex, ey), std::hypot(ax, ay) - 1e-3) << at;
          } else {
            EXPECT_LT(cam.eye().y, r.p0.y) << "in front of the bursts, " << at;
          }
          const double tan_diagonal = std::tan(0.5 * cam.fov() * M_PI / 180.0);
          const double across = 2.0 * std::atan(tan_diagonal * aspect / std::sqrt(aspect * aspect + 1.0)) * 180.0 / M_PI;
          EXPECT_GE(across, 45.0 - 1e-3) << at;
          // Wider than a normal lens only from an audience close to the show.
          EXPECT_LE(across, given ? 60.0 + 1e-3 : 50.0 + 1e-3) << at;
          // The horizon in the lower third.
          const double horizon = ndc(cam, w, h, {cam.eye().x, cam.eye().y + 1.0e6f, cam.eye().z})[1];
          EXPECT_GE(horizon, -0.91) << at;
          EXPECT_LE(horizon, -1.0 / 3.0 + 1e-4) << at;
          // The width across the view through the bursts' middle, and the top.
          const double hx = mid.x - cam.eye().x, hy = mid.y - cam.eye().y, hl = std::hypot(hx, hy);
          const double half = 0.5 * (std::abs(hy / hl) * (r.p1.x - r.p0.x) + std::abs(hx / hl) * (r.p1.y - r.p0.y));
          double widest = 0.0, highest = -1.0;
          for (const double side : {-half, half})
            for (float z : {r.p0.z, r.p1.z}) {
              const libgr::position3_t p{static_cast<float>(mid.x + side * hy / hl),
                                         static_cast<float>(mid.y - side * hx / hl), z};
              const auto q = ndc(cam, w, h, p);
              widest = std::max(widest, std::abs(q[0]));
              highest = std::max(highest, q[1]);
            }
          EXPECT_LE(widest, 0.81) << at;
          EXPECT_LE(highest, 0.86) << at;
          // Narrower only where the height fills the picture first, or where
          // an audience too far off for the lens leaves it zoomed in all the way.
          EXPECT_TRUE(widest > 0.79 || highest > 0.84 || (given && across < 45.001))
              << at << ": " << widest << " wide, " << highest << " high";
          for (const hokuva::burst_t& b : hokuva::show_bursts(show)) {
            const auto p = ndc(cam, w, h, b.point);
            EXPECT_GT(p[1], horizon) << at;
            EXPECT_LT(p[1], 1.0) << at;
            EXPECT_LT(std::abs(p[0]), 1.0) << at;
          }
        }
    }
  }
}

// Stars falling to the ground after the burst are no part of the framing:
// a show whose stars fall far below its bursts is framed as one whose
// stars go out at once.
TEST(Camera, AudienceLeavesOutStarsFallingAfterTheBurst) {
  std::vector<hokuva::firework_t> show;
  hokuva::makeminiexhibition(show);
  hokuva::raise_for_playing(show);
  hokuva::show_bounds_t bounds = hokuva::compute_show_bounds(show);
  ASSERT_GT(bounds.bursts.p0.z - bounds.box.p0.z, 10.0f);
  const auto framed = hokuva::camera_t::audience(bounds, 16.0 / 9.0);
  bounds.box = bounds.bursts;
  const auto short_lived = hokuva::camera_t::audience(bounds, 16.0 / 9.0);
  EXPECT_EQ(framed.eye(), short_lived.eye());
  EXPECT_EQ(framed.target(), short_lived.target());
}

TEST(Camera, AudienceOfAnEmptyShowIsTheSpecifiedCamera) {
  EXPECT_TRUE(hokuva::camera_t::audience(hokuva::compute_show_bounds({}), 1.0).is_specified());
}

TEST(CameraParsing, ReadsPresetsPointsAndAngles) {
  hokuva::camera_preset_t preset{};
  EXPECT_TRUE(hokuva::parse_camera_preset("audience", preset));
  EXPECT_EQ(preset, hokuva::camera_preset_t::audience);
  EXPECT_TRUE(hokuva::parse_camera_preset("specified", preset));
  EXPECT_EQ(preset, hokuva::camera_preset_t::specified);
  for (const char* bad : {"", "Audience", "front", "specified "}) EXPECT_FALSE(hokuva::parse_camera_preset(bad, preset)) << bad;

  struct row {
    const char* text;
    bool ok;
    libgr::position3_t point;
  };
  const row rows[] = {
      {"1,2,3", true, {1, 2, 3}},       {" -0.5, 1e3 ,2", true, {-0.5f, 1000, 2}},
      {"1,2", false, {}},               {"1,2,3,4", false, {}},
      {"1,,3", false, {}},              {"a,b,c", false, {}},
      {"1,2,inf", false, {}},           {"1,2,nan", false, {}},
      {"1,2,1e40", false, {}},          {"", false, {}},
  };
  for (const row& r : rows) {
    libgr::position3_t p{};
    EXPECT_EQ(hokuva::parse_point(r.text, p), r.ok) << r.text;
    if (r.ok) EXPECT_EQ(p, r.point) << r.text;
  }
  float fov = 0;
  EXPECT_TRUE(hokuva::parse_fov("60", fov));
  EXPECT_EQ(fov, 60.0f);
  for (const char* bad : {"0", "180", "-5", "x", "45deg", ""}) EXPECT_FALSE(hokuva::parse_fov(bad, fov)) << bad;
}

}  // namespace
