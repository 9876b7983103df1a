#pragma once
// The night look: stars as emitted light over a night sky. Each frame the
// stars' light goes into a floating-point target, the bloom spreads it, and
// the tone map brings it with the sky to the caller's framebuffer. Long
// exposure keeps adding light into the same target.
#include <vector>

#include "hokuva/render/look.h"
#include "night_bloom.h"
#include "night_region.h"
#include "night_settings.h"
#include "night_sprites.h"
#include "night_tonemap.h"
#include "night_water.h"

namespace hokuva {

class night_look_t final : public look_t {
 public:
  explicit night_look_t(const night_settings_t& settings = {});
  ~night_look_t() override;
  night_look_t(const night_look_t&) = delete;
  night_look_t& operator=(const night_look_t&) = delete;

  bool draws_motion() const override { return true; }
  void init(std::size_t capacity) override;
  void update(const primitive_t* points, const motion_t* motion, std::size_t count) override;
  void begin_exposure(int w, int h) override;
  void end_exposure() override;
  bool exposing() const override { return m_exposing; }
  void render(const frame_input_t& frame) override;

  void set_site(const site_settings_t& site) override { m_settings.site = site; }

  night_settings_t& settings() { return m_settings; }
  // The stars' light of the frame before the tone map (valid after render);
  // below full scale, the cores alone.
  const float_target_t& scene() const { return m_scene; }

 private:
  void destroy();
  // The cells of this frame's light, with the frames' before it while they add up.
  night_region_t light_region(const frame_input_t& frame, bool fresh);
  void clear_scene(bool resized);
  // The share of a frame's light a long exposure gathers: the frame's time
  // over exposure_time, or over the time exposed so far while that is
  // shorter, so that the first frame counts in full and a short exposure
  // is as bright as a moment while a long one gathers like film.
  float exposure_share(const frame_input_t& frame) const;
  // Adds to m_points (and m_motion) a flash at each burst of the last
  // flash_time seconds; the light they and the stars cast on the ground.
  void add_flashes(const frame_input_t& frame);
  void light_ground(const frame_input_t& frame);
  // This frame's smoke clouds, a cloud for each burst and each launch of
  // the last smoke_time seconds, drifting with the wind; their cells join light.
  void add_smoke(const frame_input_t& frame, night_region_t& light);
  // The light a burst gives the smoke around it age seconds after it: its
  // flash while it lasts, and its stars as they burn out.
  struct burst_light_t {
    float flash, stars;
  };
  burst_light_t burst_light(const burst_t& b, float age) const;
  // How much larger than a mean shell's this burst is, from its stars'
  // speed: its flash and smoke scale with it.
  float calibre(const burst_t& b) const;
  // Where a burst's smoke cloud is age seconds after it (or after its
  // launch, for the cloud at its mortar), drifted by the wind, and its
  // radius, in show units.
  struct cloud_place_t {
    libgr::position3_t centre;
    float radius;
  };
  cloud_place_t cloud_place(const burst_t& b, float age, bool at_launch) const;
  // The light of the bursts on a cloud, that of burst own (if any) in full.
  night_glow_t::texel_t cloud_light(const frame_input_t& frame, const burst_t* own, const cloud_place_t& cloud) const;

  struct smoke_cloud_t {
    float x, y, radius;
    night_glow_t::texel_t light;
  };

  night_settings_t m_settings;
  night_sprites_t m_sprites;
  night_bloom_t m_bloom;
  night_tonemap_t m_tonemap;
  night_water_t m_water;
  float_target_t m_scene;
  // The halos and trails at the effects scale, when it is below 1.
  float_target_t m_halos;
  // The stars of the last update, where the light will be.
  std::vector<primitive_t> m_points;
  std::vector<motion_t> m_motion;
  // How many of m_points the last update gave; flashes follow them.
  std::size_t m_stars = 0;
  bool m_flashing = false;
  std::vector<smoke_cloud_t> m_smoke;
  // The ground's light, the brightest since an exposure began while it lasts.
  float m_ground_light[3] = {0.0f, 0.0f, 0.0f};
  // That light as the picture draws it.
  float m_drawn_ground[3] = {0.0f, 0.0f, 0.0f};
  // The cells of the light the scene holds.
  night_region_t m_light;
  // What the sky of the last frame depended on.
  night_sky_key_t m_last_sky;
  bool m_init = false;
  bool m_exposing = false;
  // Show seconds of frames exposed since the exposure began, and the
  // glow's scale it began with.
  float m_exposed = 0.0f;
  float m_exposure_scale = 1.0f;
  // The next frame starts the target afresh.
  bool m_fresh = true;
};

}  // namespace hokuva
