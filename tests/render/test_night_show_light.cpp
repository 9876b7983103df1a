// The night look's light over a show: the flash of a burst on the ground, a
// red star's halo, a trail without gaps, a long exposure over a dark sky.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "hokuva/render/camera.h"
#include "hokuva/show_reference/evaluate_literal.h"
#include "hokuva/show/evaluate_motion.h"
#include "hokuva/show/show_bounds.h"
#include "hokuva/render/show_frame.h"
#include "look_frames.h"
#include "png_file.h"
#include "night_look.h"
#include "test_support/gl_window.h"

namespace render_test {
namespace {

using hokuva::motion_t;
using hokuva::primitive_t;

constexpr int W = 320;
constexpr int H = 200;

class night_show_light : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_window.ok());
    gl_extloader_init();
    m_frames = std::make_unique<look_frames>("night", W, H);
  }
  void TearDown() override { m_frames.reset(); }
  hokuva::night_look_t& night() { return dynamic_cast<hokuva::night_look_t&>(m_frames->look()); }
  std::vector<float> scene() {
    std::vector<float> light(static_cast<std::size_t>(W) * H * 4);
    glBindTexture(GL_TEXTURE_2D, night().scene().texture());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, light.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return light;
  }

  test_support::gl_window m_window{64, 64};
  std::unique_ptr<look_frames> m_frames;
};

int brightest(const unsigned char* p) { return std::max({p[0], p[1], p[2]}); }
// A pixel no brighter than this reads as night sky.
constexpr int near_black = 32;

// The mean brightest channel over the picture's bottom rows: the ground as
// the viewer's camera sees it.
double ground_brightness(const std::vector<unsigned char>& picture) {
  double sum = 0.0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < W; ++x) sum += brightest(&picture[(static_cast<std::size_t>(y) * W + x) * 4]);
  return sum / (4.0 * W);
}

// The viewer's camera stands at (0, -100, 1010) and looks along +y.
primitive_t ahead(float distance, float size, libgr::color3a_t colour) {
  return {{0.0f, distance - 100.0f, 1010.0f}, size, colour};
}

TEST_F(night_show_light, the_flash_lights_the_ground_the_frame_after_a_burst_and_is_gone_a_second_later) {
  std::vector<hokuva::firework_t> show = look_frames::builtin_show();
  const std::vector<hokuva::burst_t> bursts = hokuva::show_bursts(show);
  ASSERT_FALSE(bursts.empty());
  const float burst = std::min_element(bursts.begin(), bursts.end(), [](const auto& a, const auto& b) {
                        return a.time < b.time;
                      })->time;
  const std::vector<unsigned char> frames[3] = {m_frames->at(show, burst - 0.05f),
                                                m_frames->at(show, burst + 1.0f / 60.0f),
                                                m_frames->at(show, burst + 1.0f)};
  const double before = ground_brightness(frames[0]), flash = ground_brightness(frames[1]),
               later = ground_brightness(frames[2]);
  EXPECT_GT(flash, before + 8.0) << "before " << before;
  // The stars still light it a little, the flash no longer.
  EXPECT_LT(later, flash) << "later " << later;
  if (HasFailure())
    for (int k = 0; k < 3; ++k)
      write_png("night_flash_" + std::to_string(k) + ".png", from_framebuffer(frames[k], W, H));
}

TEST_F(night_show_light, a_red_stars_halo_keeps_red_as_its_largest_channel) {
  const libgr::color3a_t red{1.0f, 0.25f, 0.15f, 1.0f};
  std::vector<primitive_t> burst;
  for (int i = 0; i < 40; ++i) {
    primitive_t p = ahead(60.0f, 25.0f, red);
    p.position.x += 0.4f * static_cast<float>(i % 8 - 4);
    p.position.z += 0.4f * static_cast<float>(i / 8 - 2);
    burst.push_back(p);
  }
  const std::vector<unsigned char> picture = m_frames->still(burst);
  int lit = 0;
  for (std::size_t k = 0; k < picture.size(); k += 4) {
    if (brightest(&picture[k]) < 24) continue;
    ++lit;
    ASSERT_GT(picture[k], picture[k + 1]) << k / 4;
    ASSERT_GT(picture[k], picture[k + 2]) << k / 4;
  }
  EXPECT_GT(lit, 200);
}

// Along the trail between where the star is and where it was a trail time
// ago, no pixel is darker than half its neighbours a few pixels away.
TEST_F(night_show_light, a_trail_has_no_gap_between_samples_of_the_path) {
  primitive_t star = ahead(50.0f, 25.0f, {1.0f, 0.8f, 0.4f, 1.0f});
  const motion_t sideways{{30.0f, 0.0f, 0.0f}, 0.0f};
  m_frames->look().update(&star, &sideways, 1);
  m_frames->look().render(m_frames->frame(1, 1.0f / 60.0f));
  const std::vector<float> light = scene();
  std::size_t peak = 0;
  for (std::size_t k = 0; k < light.size(); k += 4)
    if (light[k] > light[peak]) peak = k;
  const int row = static_cast<int>(peak / 4) / W, head = static_cast<int>(peak / 4) % W;
  auto at = [&](int x) { return light[(static_cast<std::size_t>(row) * W + x) * 4]; };
  // The trail runs to one side of the head, the longer one.
  int left = head, right = head;
  while (left > 0 && at(left - 1) > 0.02f * at(head)) --left;
  while (right < W - 1 && at(right + 1) > 0.02f * at(head)) ++right;
  const int lo = head - left > right - head ? left : head, hi = head - left > right - head ? head : right;
  ASSERT_GT(hi - lo, 20) << "a trail, not a dot";
  for (int x = lo + 4; x < hi - 4; ++x) EXPECT_GE(at(x), 0.5f * std::min(at(x - 3), at(x + 3))) << x;
}

// An old burst's smoke catches the flash and stars of a new burst beside
// it, as it does its own: with no star drawn, the smoke's side away from
// the new burst is brighter for it than for the same burst far off, and
// than for one at the same place, whose own cloud shows its light.
TEST_F(night_show_light, smoke_catches_the_light_of_a_burst_near_it) {
  const libgr::color3a_t gold{1.0f, 0.7f, 0.3f, 1.0f};
  const hokuva::burst_t old_burst{{0.0f, 100.0f, 1010.0f}, 0.0f, gold};
  constexpr float t = 3.02f;
  // The picture of these bursts' flashes and smoke alone, at t.
  const auto picture = [&](const std::vector<hokuva::burst_t>& bursts) {
    m_frames->look().update(nullptr, nullptr, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_frames->fbo());
    hokuva::frame_input_t f = m_frames->frame(0, 1.0f / 60.0f);
    f.time = t;
    f.bursts = &bursts;
    m_frames->look().render(f);
    return m_frames->read();
  };
  // The old cloud's left side; the new burst is to its right.
  const auto left_side = [](const std::vector<unsigned char>& p) {
    double sum = 0.0;
    for (int y = H / 2 - 20; y < H / 2 + 20; ++y)
      for (int x = W / 2 - 40; x < W / 2 - 5; ++x) sum += brightest(&p[(static_cast<std::size_t>(y) * W + x) * 4]);
    return sum;
  };
  // What the old smoke adds beside a new burst at this offset along x.
  const auto smoke_beside = [&](float offset) {
    const hokuva::burst_t new_burst{{offset, 100.0f, 1010.0f}, 3.0f, gold};
    return left_side(picture({old_burst, new_burst})) - left_side(picture({new_burst}));
  };
  const double near = smoke_beside(30.0f), far = smoke_beside(3000.0f), same_place = smoke_beside(0.0f);
  EXPECT_GT(far, 0.0) << "the old smoke's own faint light";
  EXPECT_GT(near, 1.5 * far + 100.0) << "far " << far;
  // A shot fired where the old one was lights the smoke there through its
  // own cloud: the old one, which it overlaps, stays as it was.
  EXPECT_LT(same_place, 1.5 * far + 100.0) << "far " << far;
}

// A comet's tail: sparks its star leaves every sixteenth of a second, each
// held where it was left. Drawn as still dots they would sit apart, with
// night between them; each glows along the path its star flew up to it,
// so that along the tail no pixel is darker than half its neighbours.
TEST_F(night_show_light, a_tail_of_held_sparks_reads_as_one_line) {
  const hokuva::film_t head_film{10.0f, {1.0f, 0.95f, 0.9f, 1.0f}, {1.0f, 0.95f, 0.9f, 1.0f}};
  const hokuva::film_t spark_film{1.2f, {1.0f, 0.8f, 0.5f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  hokuva::fire_t comet{{0.0f, 0.0f, 1.0f}, 20.0f, {{0.0f, 25.0f, 0.8f, {head_film}}}};
  for (int k = 0; k < 24; ++k) comet.powders.push_back({1.0f / 16.0f, 15.0f, 0.0f, {spark_film}});
  hokuva::firework_t shell;
  shell.position = {0.0f, 0.0f, 995.0f};
  shell.size = 25.0f;
  shell.drag = 0.9f;
  shell.fires = {comet};
  std::vector<hokuva::firework_t> show{shell};
  constexpr float t = 1.0f;
  std::vector<primitive_t> points;
  std::vector<motion_t> motion;
  hokuva::evaluate_literal(show, t, points);
  hokuva::evaluate_motion(show, t, motion);
  ASSERT_GT(points.size(), 12u) << "the head and its sparks";
  // The tail straight up the middle column, from its lowest light to the head.
  const auto column = [&](const std::vector<motion_t>& moving) {
    m_frames->look().update(points.data(), moving.data(), points.size());
    m_frames->look().render(m_frames->frame(points.size(), 1.0f / 60.0f));
    const std::vector<float> light = scene();
    std::vector<float> out(H);
    for (int y = 0; y < H; ++y)
      for (int x = W / 2 - 1; x <= W / 2; ++x)
        out[y] = std::max(out[y], light[(static_cast<std::size_t>(y) * W + x) * 4]);
    return out;
  };
  std::vector<motion_t> still = motion;
  for (std::size_t k = 1; k < still.size(); ++k) still[k] = {};
  const std::vector<float> dots = column(still), line = column(motion);
  // The tail's extent, from the head down to its lowest light.
  const int head = static_cast<int>(std::max_element(line.begin(), line.end()) - line.begin());
  int low = head;
  while (low > 0 && line[low - 1] > 0.02f * line[head]) --low;
  ASSERT_GT(head - low, 40) << "a tail, not a dot";
  // The darkest pixel along it against the dimmer of its neighbours three
  // pixels away.
  const auto worst_gap = [&](const std::vector<float>& c) {
    float worst = 1.0f;
    for (int y = low + 4; y < head - 4; ++y) worst = std::min(worst, c[y] / std::min(c[y - 3], c[y + 3]));
    return worst;
  };
  EXPECT_LT(worst_gap(dots), 0.5f) << "the sparks drawn still are dots apart";
  EXPECT_GE(worst_gap(line), 0.5f);
}

// Trails build up over a long exposure while the sky between them stays
// dark: seen from the audience, most of the picture is still near black
// after eight seconds, and far more of it is lit than in its last frame.
TEST_F(night_show_light, a_long_exposure_of_the_show_keeps_most_of_the_frame_near_black) {
  std::vector<hokuva::firework_t> show = look_frames::builtin_show();
  // Framing every point the show draws, the falling trails down to the
  // ground with the sky between them, not the bursts alone.
  hokuva::show_bounds_t whole = hokuva::compute_show_bounds(show);
  whole.any_bursts = false;
  m_frames->use_camera(hokuva::camera_t::audience(whole, static_cast<double>(W) / H));
  constexpr float end = 8.0f, dt = 1.0f / 30.0f;
  const auto lit = [](const std::vector<unsigned char>& picture) {
    std::size_t n = 0;
    for (std::size_t k = 0; k < picture.size(); k += 4) n += brightest(&picture[k]) >= 3 * near_black / 2;
    return n;
  };
  const std::size_t last = lit(m_frames->at(show, end, dt));
  m_frames->look().begin_exposure(W, H);
  std::vector<unsigned char> picture;
  for (int frame = 0; frame <= static_cast<int>(end / dt); ++frame) picture = m_frames->at(show, frame * dt, dt);
  m_frames->look().end_exposure();
  std::size_t black = 0;
  for (std::size_t k = 0; k < picture.size(); k += 4) black += brightest(&picture[k]) <= near_black;
  EXPECT_GE(static_cast<double>(black) / (W * H), 0.6);
  EXPECT_GT(lit(picture), 3 * last + 100) << "trails built up";
  if (HasFailure()) write_png("night_long_exposure.png", from_framebuffer(picture, W, H));
}

// From the viewer's own camera, which stands among the bursts, the sky
// between the stars stays dark: at the show's busiest moment, and over a
// long exposure of its first eight seconds.
double near_black_share(const std::vector<unsigned char>& picture) {
  std::size_t black = 0;
  for (std::size_t k = 0; k < picture.size(); k += 4) black += brightest(&picture[k]) <= near_black;
  return static_cast<double>(black) / (picture.size() / 4);
}

TEST_F(night_show_light, the_show_at_its_busiest_keeps_most_of_the_frame_near_black) {
  std::vector<hokuva::firework_t> show = look_frames::builtin_show();
  const std::vector<unsigned char> picture = m_frames->at(show, 3.2f, 1.0f / 30.0f);
  EXPECT_GE(near_black_share(picture), 0.6);
  if (HasFailure()) write_png("night_busiest.png", from_framebuffer(picture, W, H));
}

TEST_F(night_show_light, a_long_exposure_from_the_viewers_camera_keeps_most_of_the_frame_near_black) {
  std::vector<hokuva::firework_t> show = look_frames::builtin_show();
  constexpr float end = 8.0f, dt = 1.0f / 30.0f;
  m_frames->look().begin_exposure(W, H);
  std::vector<unsigned char> picture;
  for (int frame = 0; frame <= static_cast<int>(end / dt); ++frame) picture = m_frames->at(show, frame * dt, dt);
  m_frames->look().end_exposure();
  EXPECT_GE(near_black_share(picture), 0.6);
  if (HasFailure()) write_png("night_long_exposure_specified.png", from_framebuffer(picture, W, H));
}

// Every glow and cloud falls off smoothly to nothing inside the area drawn
// for it: wherever the picture is dim, no two neighbouring pixels differ by
// more than 2 levels, so no tile or rectangle edge shows. Over the sky (the
// horizon is an edge of its own), beside the stars' own sprites, whose
// cores are points.
int worst_dim_step(const std::vector<unsigned char>& p, const std::vector<float>& sprites, int dim) {
  int worst = 0;
  const auto at = [&](int x, int y) { return static_cast<std::size_t>(y) * W + x; };
  for (int y = H / 2 + 8; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const unsigned char* a = &p[at(x, y) * 4];
      for (const auto [dx, dy] : {std::pair{1, 0}, {0, 1}}) {
        if (x + dx >= W || y + dy >= H) continue;
        const unsigned char* b = &p[at(x + dx, y + dy) * 4];
        if (brightest(a) > dim || brightest(b) > dim) continue;
        if (sprites[at(x, y) * 4 + 3] > 0.0f || sprites[at(x + dx, y + dy) * 4 + 3] > 0.0f) continue;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int{a[c]} - int{b[c]}));
      }
    }
  return worst;
}

TEST_F(night_show_light, a_dim_halo_falls_off_to_nothing_without_an_edge) {
  const libgr::color3a_t gold{1.0f, 0.7f, 0.3f, 1.0f}, faint{1.0f, 0.7f, 0.3f, 0.25f};
  struct case_t {
    const char* name;
    std::vector<primitive_t> stars;
    std::vector<hokuva::burst_t> bursts;
    float time;
  };
  const case_t cases[] = {
      {"a faint star", {{{0.0f, -20.0f, 1022.0f}, 10.0f, faint}}, {}, 0.0f},
      {"a faint star nearer", {{{0.0f, -50.0f, 1016.0f}, 25.0f, faint}}, {}, 0.0f},
      {"a row of faint stars",
       {{{-12.0f, -40.0f, 1022.0f}, 20.0f, faint}, {{0.0f, -40.0f, 1020.0f}, 20.0f, faint},
        {{12.0f, -40.0f, 1018.0f}, 20.0f, faint}},
       {},
       0.0f},
      {"smoke a second after its burst", {}, {{{0.0f, 100.0f, 1045.0f}, 0.0f, gold}}, 1.0f},
      {"old smoke", {}, {{{0.0f, 100.0f, 1045.0f}, 0.0f, gold}}, 3.0f},
  };
  for (const case_t& k : cases) {
    m_frames->look().update(k.stars.data(), nullptr, k.stars.size());
    glBindFramebuffer(GL_FRAMEBUFFER, m_frames->fbo());
    hokuva::frame_input_t f = m_frames->frame(k.stars.size(), 1.0f / 60.0f);
    f.time = k.time;
    f.bursts = &k.bursts;
    // Twice: the second frame draws only the parts near light over the sky kept aside.
    m_frames->look().render(f);
    m_frames->look().render(f);
    const std::vector<unsigned char> picture = m_frames->read();
    int lit = 0;
    for (std::size_t i = 0; i < picture.size(); i += 4) lit = std::max(lit, brightest(&picture[i]));
    EXPECT_GT(lit, 12) << k.name << " is seen";
    EXPECT_LE(worst_dim_step(picture, scene(), 12), 2) << k.name;
    if (HasFailure()) write_png(std::string("night_dim_halo_") + k.name + ".png", from_framebuffer(picture, W, H));
  }
}

// The smoke a burst leaves is seen against the sky for seconds after its
// stars are out, drifting with the wind; and a larger shell's flash lights
// the ground more.
TEST_F(night_show_light, smoke_near_a_burst_stays_brighter_than_the_sky_for_seconds) {
  const libgr::color3a_t gold{1.0f, 0.7f, 0.3f, 1.0f};
  const std::vector<hokuva::burst_t> bursts{{{0.0f, 100.0f, 1040.0f}, 0.0f, gold, 25.0f, {0.0f, 100.0f, 1000.0f}, -3.0f}};
  const std::vector<hokuva::burst_t> none;
  const auto picture = [&](const std::vector<hokuva::burst_t>& b, float t) {
    m_frames->look().update(nullptr, nullptr, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_frames->fbo());
    hokuva::frame_input_t f = m_frames->frame(0, 1.0f / 30.0f);
    f.time = t;
    f.bursts = &b;
    m_frames->look().render(f);
    return m_frames->read();
  };
  // The mean brightest channel over a box around where the burst was.
  const auto around = [](const std::vector<unsigned char>& p, int cx, int cy) {
    double sum = 0.0;
    int n = 0;
    for (int y = cy - 12; y < cy + 12; ++y)
      for (int x = cx - 12; x < cx + 12; ++x, ++n) sum += brightest(&p[(static_cast<std::size_t>(y) * W + x) * 4]);
    return sum / n;
  };
  // The burst 200 m ahead and 30 m up: the middle column, 3/4 up the sky.
  const int cx = W / 2, cy = H / 2 + static_cast<int>(30.0f / 200.0f / 0.2193f * (H / 2));
  for (const float t : {1.0f, 3.0f, 5.0f, 6.0f}) {
    const double smoke = around(picture(bursts, t), cx, cy), sky = around(picture(none, t), cx, cy);
    EXPECT_GT(smoke, sky + 3.0) << t << " s after the burst";
  }
  // The wind (1.5 m/s along +x) has carried it to the right after 20 s.
  const std::vector<unsigned char> later = picture(bursts, 20.0f);
  const int drift = static_cast<int>(30.0f / 200.0f / 0.2193f / 1.6f * (W / 2));
  EXPECT_GT(around(later, cx + drift, cy), around(later, cx - drift, cy) + 1.0) << "drifted with the wind";
}

TEST_F(night_show_light, a_larger_shells_flash_lights_the_ground_more) {
  const libgr::color3a_t gold{1.0f, 0.7f, 0.3f, 1.0f};
  const auto ground_at_flash = [&](float speed) {
    const std::vector<hokuva::burst_t> bursts{{{0.0f, 100.0f, 1040.0f}, 0.0f, gold, speed}};
    m_frames->look().update(nullptr, nullptr, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_frames->fbo());
    hokuva::frame_input_t f = m_frames->frame(0, 1.0f / 60.0f);
    f.time = 1.0f / 60.0f;
    f.bursts = &bursts;
    m_frames->look().render(f);
    return ground_brightness(m_frames->read());
  };
  const double small = ground_at_flash(12.0f), large = ground_at_flash(50.0f);
  EXPECT_GT(large, small + 4.0) << "small " << small;
}

// At a smaller effects scale the glow is drawn coarser and the stars' cores
// exactly as at full resolution: the picture stays close to the full one.
TEST_F(night_show_light, a_smaller_effects_scale_keeps_the_cores_and_most_of_the_glow) {
  const libgr::color3a_t gold{1.0f, 0.7f, 0.3f, 1.0f};
  std::vector<primitive_t> stars;
  for (int i = 0; i < 60; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / 60.0f;
    stars.push_back({{20.0f * std::cos(a), 0.0f, 1020.0f + 14.0f * std::sin(a)}, 20.0f, gold});
  }
  const auto draw = [&](float scale) {
    m_frames->look().update(stars.data(), nullptr, stars.size());
    glBindFramebuffer(GL_FRAMEBUFFER, m_frames->fbo());
    hokuva::frame_input_t f = m_frames->frame(stars.size(), 1.0f / 60.0f);
    f.effects_scale = scale;
    m_frames->look().render(f);
    return std::pair{m_frames->read(), scene()};
  };
  const auto [full, full_cores] = draw(1.0f);
  for (const float scale : {0.75f, 0.5f}) {
    const auto [coarse, coarse_cores] = draw(scale);
    EXPECT_EQ(coarse_cores, full_cores) << "the cores at " << scale;
    double full_sum = 0.0, coarse_sum = 0.0, apart = 0.0;
    for (std::size_t k = 0; k < full.size(); k += 4) {
      full_sum += brightest(&full[k]);
      coarse_sum += brightest(&coarse[k]);
      apart += std::abs(brightest(&full[k]) - brightest(&coarse[k]));
    }
    // As much light, a little apart where the coarser glow lies.
    EXPECT_NEAR(coarse_sum, full_sum, 0.1 * full_sum) << scale;
    EXPECT_LT(apart, 0.25 * full_sum) << scale;
  }
}

// Below full scale the halos are drawn coarser, apart from the cores:
// the scene holds the cores (with the ends of their trails) exactly as the
// full scale draws them without halos, from stars too small for a halo to
// the largest.
TEST_F(night_show_light, a_smaller_effects_scale_draws_haloed_stars_cores_as_the_full_one) {
  std::vector<primitive_t> stars;
  for (int i = 0; i < 6; ++i) {
    primitive_t star = ahead(50.0f, 10.0f * static_cast<float>(1 << i), {1.0f, 0.6f, 0.3f, 1.0f});
    star.position.x = -20.0f + 8.0f * static_cast<float>(i);
    stars.push_back(star);
  }
  const auto cores = [&](float scale) {
    m_frames->look().update(stars.data(), nullptr, stars.size());
    glBindFramebuffer(GL_FRAMEBUFFER, m_frames->fbo());
    hokuva::frame_input_t f = m_frames->frame(stars.size(), 1.0f / 60.0f);
    f.effects_scale = scale;
    m_frames->look().render(f);
    return scene();
  };
  const std::vector<float> whole = cores(1.0f);
  const float halo_strength = night().settings().halo_strength;
  night().settings().halo_strength = 0.0f;
  const std::vector<float> without_halos = cores(1.0f);
  night().settings().halo_strength = halo_strength;
  ASSERT_NE(whole, without_halos) << "stars with halos";
  for (const float scale : {0.75f, 0.5f, 0.25f}) EXPECT_EQ(cores(scale), without_halos) << scale;
}

// A rising shell, its comet's head and tail, is drawn whole at full
// resolution at every effects scale.
TEST_F(night_show_light, a_rising_shell_is_drawn_whole_at_every_effects_scale) {
  const primitive_t shell = ahead(50.0f, 40.0f, {1.0f, 0.8f, 0.5f, 1.0f});
  const motion_t rising{{0.0f, 0.0f, 40.0f}, 1.0f};
  const auto light = [&](float scale) {
    m_frames->look().update(&shell, &rising, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, m_frames->fbo());
    hokuva::frame_input_t f = m_frames->frame(1, 1.0f / 60.0f);
    f.effects_scale = scale;
    m_frames->look().render(f);
    return scene();
  };
  const std::vector<float> full = light(1.0f);
  ASSERT_NE(full, std::vector<float>(full.size(), 0.0f));
  const float peak = *std::max_element(full.begin(), full.end());
  for (const float scale : {0.75f, 0.5f}) {
    // The same light but for rounding: the whole star may be drawn as a
    // quad, the shell in the cores' pass is a point.
    const std::vector<float> coarse = light(scale);
    float worst = 0.0f;
    for (std::size_t k = 0; k < full.size(); ++k) worst = std::max(worst, std::abs(coarse[k] - full[k]));
    EXPECT_LE(worst, 1e-3f * peak) << scale;
  }
}

// A long exposure adds up its frames' stars at full resolution, halos and
// trails with them, whatever the effects scale.
TEST_F(night_show_light, a_long_exposure_below_full_effects_scale_gathers_whole_stars) {
  const primitive_t star = ahead(50.0f, 60.0f, {1.0f, 0.8f, 0.4f, 1.0f});
  const motion_t sideways{{30.0f, 0.0f, 0.0f}, 0.0f};
  const auto exposed = [&](float scale) {
    m_frames->look().begin_exposure(W, H);
    for (int k = 0; k < 3; ++k) {
      m_frames->look().update(&star, &sideways, 1);
      glBindFramebuffer(GL_FRAMEBUFFER, m_frames->fbo());
      hokuva::frame_input_t f = m_frames->frame(1, 1.0f / 60.0f);
      f.time = static_cast<float>(k) / 60.0f;
      f.effects_scale = scale;
      m_frames->look().render(f);
    }
    const std::vector<float> light = scene();
    m_frames->look().end_exposure();
    return light;
  };
  const std::vector<float> full = exposed(1.0f);
  ASSERT_NE(full, std::vector<float>(full.size(), 0.0f));
  EXPECT_EQ(exposed(0.5f), full);
}

// At half the effects scale a moving star's trail, drawn with the halos
// in the smaller picture, still reads as a line: lit without gaps along
// its length and as narrow across it as at full scale, give or take the
// enlarged picture's pixel.
TEST_F(night_show_light, a_trail_at_half_the_effects_scale_is_still_a_line) {
  primitive_t star = ahead(50.0f, 25.0f, {1.0f, 0.8f, 0.4f, 1.0f});
  const motion_t sideways{{30.0f, 0.0f, 0.0f}, 0.0f};
  const auto draw = [&](float scale) {
    m_frames->look().update(&star, &sideways, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, m_frames->fbo());
    hokuva::frame_input_t f = m_frames->frame(1, 1.0f / 60.0f);
    f.effects_scale = scale;
    m_frames->look().render(f);
    return m_frames->read();
  };
  const std::vector<unsigned char> full = draw(1.0f), half = draw(0.5f);
  auto at = [](const std::vector<unsigned char>& p, int x, int y) {
    return brightest(&p[(static_cast<std::size_t>(y) * W + x) * 4]);
  };
  // The head, the brightest pixel of the full picture, and the trail's row.
  int head_x = 0, row = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (at(full, x, y) > at(full, head_x, row)) head_x = x, row = y;
  // The trail runs behind the head (against the motion, towards -x).
  int tail_x = head_x;
  while (tail_x > 0 && at(full, tail_x - 1, row) > near_black) --tail_x;
  ASSERT_GT(head_x - tail_x, 20) << "a trail, not a dot";
  // Rows above the line within which the trail falls to the sky.
  const auto width = [&](const std::vector<unsigned char>& p, int x) {
    int d = 0;
    while (row + d + 1 < H && at(p, x, row + d + 1) > near_black) ++d;
    return d;
  };
  // Where the trail is well lit (it fades to nothing at its far end).
  for (int x = tail_x + (head_x - tail_x) / 4; x < head_x - 8; ++x) {
    const int line = std::max({at(half, x, row - 1), at(half, x, row), at(half, x, row + 1)});
    EXPECT_GT(line, near_black) << x;
    EXPECT_GT(line, at(half, x, row + 4)) << x;
    EXPECT_LE(width(half, x), width(full, x) + 2) << x;
  }
  if (HasFailure()) {
    write_png("night_trail_full.png", from_framebuffer(full, W, H));
    write_png("night_trail_half.png", from_framebuffer(half, W, H));
  }
}

}  // namespace
}  // namespace render_test
