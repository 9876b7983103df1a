#include "night_look.h"

#include <algorithm>
#include <cmath>

#include "night_sky.h"
#include "night_sprite_screen.h"
#include "libgr/vecmath.h"

namespace hokuva {

namespace {

// Above this share of the picture near light, tone-mapping it all costs
// less than copying the sky around the parts and drawing them one by one.
constexpr double most_of_the_picture = 2.0 / 3.0;
// The colour of a burst's flash: the white of burning magnesium, a little warm.
constexpr libgr::color3a_t flash_colour{1.0f, 0.92f, 0.8f, 1.0f};
constexpr float flash_colour_of(int c) { return c == 0 ? flash_colour.r : c == 1 ? flash_colour.g : flash_colour.b; }
// The cool grey the ground's light turns to away from the stars' hue: the
// blue of a night scene lit from afar, with the mean light of white.
constexpr float cool_grey[3] = {0.82f, 0.95f, 1.23f};
// The ground's light as drawn: its square root in steps of 1 / 512, which
// move a pixel of the ground by at most half a level of the picture. The
// sky kept aside holds the ground so lit, kept for as long as the step is.
constexpr float ground_steps = 512.0f;
float drawn_ground_light(float light) {
  const float root = std::round(std::sqrt(std::max(light, 0.0f)) * ground_steps) / ground_steps;
  return root * root;
}

}  // namespace

night_look_t::night_look_t(const night_settings_t& settings) : m_settings(settings) {}

night_look_t::~night_look_t() {
  if (gl_context_current()) destroy();
}

void night_look_t::init(std::size_t capacity) {
  if (m_init) return;
  m_sprites.init(capacity);
  m_tonemap.init();
  m_init = true;
}

void night_look_t::update(const primitive_t* points, const motion_t* motion, std::size_t count) {
  m_sprites.update(points, motion, count);
  m_points.assign(points, points + count);
  if (motion)
    m_motion.assign(motion, motion + count);
  else
    m_motion.clear();
  m_stars = count;
  m_flashing = false;
}

void night_look_t::add_flashes(const frame_input_t& frame) {
  m_points.resize(m_stars);
  if (m_motion.size() > m_stars) m_motion.resize(m_stars);
  const bool had_flashes = m_flashing;
  m_flashing = false;
  if (frame.bursts && m_settings.flash_time > 0.0f && frame.count >= m_stars) {
    for (const burst_t& b : *frame.bursts) {
      const float age = frame.time - b.time;
      if (!(age >= 0.0f && age < m_settings.flash_time)) continue;
      const float fade = 1.0f - age / m_settings.flash_time;
      // A larger shell's flash is larger and brighter.
      const float k = calibre(b);
      primitive_t p;
      p.position = b.point;
      p.size = k * m_settings.flash_size / m_settings.core_scale;
      p.color = flash_colour;
      p.color.a = k * m_settings.flash_light * fade * fade;
      m_points.push_back(p);
      // A flash stands still.
      if (!m_motion.empty() || m_stars == 0) m_motion.push_back({});
      m_flashing = true;
    }
  }
  // The sprites hold what they draw: the flashes go up with the stars, and
  // once they are over the stars alone go up again.
  if (m_flashing || had_flashes)
    m_sprites.update(m_points.data(), m_motion.size() == m_points.size() ? m_motion.data() : nullptr, m_points.size());
}

void night_look_t::light_ground(const frame_input_t& frame) {
  float sum[3] = {0.0f, 0.0f, 0.0f};
  const std::size_t count = std::min(frame.count, m_stars);
  for (std::size_t i = 0; i < m_points.size(); ++i) {
    if (i >= count && i < m_stars) continue;
    const libgr::color3a_t& c = m_points[i].color;
    // A flash stands for the many stars it lights at once.
    const float k = i < m_stars ? 1.0f : m_settings.flash_ground;
    sum[0] += k * c.r * c.a;
    sum[1] += k * c.g * c.a;
    sum[2] += k * c.b * c.a;
  }
  for (float& c : sum) c = std::isfinite(c) ? std::max(0.0f, c) : 0.0f;
  const float mean = (sum[0] + sum[1] + sum[2]) / 3.0f;
  const float hue = std::clamp(m_settings.ground_colour, 0.0f, 1.0f);
  // A long exposure gathers the ground's light over time, as film does: a
  // flash of a few frames adds little, the stars of many seconds more.
  const float gathered = m_settings.exposure_ground_time > 0.0f
                             ? std::clamp(frame.dt, 0.0f, m_settings.max_streak_time) / m_settings.exposure_ground_time
                             : 0.0f;
  for (int c = 0; c < 3; ++c) {
    const float now = m_settings.ground_light * (hue * sum[c] + (1.0f - hue) * mean * cool_grey[c]);
    if (!m_exposing)
      m_ground_light[c] = now;
    else
      m_ground_light[c] = (m_fresh ? 0.0f : m_ground_light[c]) + gathered * now;
  }
  for (int c = 0; c < 3; ++c) m_drawn_ground[c] = drawn_ground_light(m_ground_light[c]);
  m_tonemap.set_ground_light(m_drawn_ground[0], m_drawn_ground[1], m_drawn_ground[2]);
}

float night_look_t::calibre(const burst_t& b) const {
  if (!(b.speed > 0.0f) || !std::isfinite(b.speed) || !(m_settings.calibre_speed > 0.0f)) return 1.0f;
  return std::clamp(b.speed / m_settings.calibre_speed, m_settings.least_calibre, m_settings.greatest_calibre);
}

night_look_t::burst_light_t night_look_t::burst_light(const burst_t& b, float age) const {
  const float flash_age = m_settings.flash_time > 0.0f ? age / m_settings.flash_time : 1.0f;
  const float flash =
      flash_age < 1.0f ? calibre(b) * m_settings.smoke_flash * m_settings.flash_light * (1.0f - flash_age) : 0.0f;
  const float stars = m_settings.smoke_stars * std::exp(-age / std::max(m_settings.smoke_star_time, 1e-3f));
  return {flash, stars};
}

night_look_t::cloud_place_t night_look_t::cloud_place(const burst_t& b, float age, bool at_launch) const {
  const site_settings_t& site = m_settings.site;
  const float size = calibre(b) * (at_launch ? m_settings.launch_smoke : 1.0f);
  const float radius = 0.5f * size * (m_settings.smoke_size + m_settings.smoke_growth * age / m_settings.smoke_time);
  // The mortar's smoke sits on the ground, its middle a radius up.
  const libgr::position3_t from = at_launch ? libgr::position3_t{b.launch.x, b.launch.y, b.launch.z + radius} : b.point;
  return {{from.x + site.wind_x * age, from.y + site.wind_y * age, from.z}, radius};
}

// The light of the flashes and stars of its own burst or of a burst near
// it, the brightest. Its own burst's stars fill it; another's light falls
// off with the square of its distance beyond the cloud's radius. The
// brightest, not the sum: a burst of many small breaks (fish, a
// crossette's pieces) lights its smoke as one burst does.
night_glow_t::texel_t night_look_t::cloud_light(const frame_input_t& frame, const burst_t* own,
                                                const cloud_place_t& cloud) const {
  night_glow_t::texel_t glow{};
  const float reach = cloud.radius;
  for (const burst_t& o : *frame.bursts) {
    const float since = frame.time - o.time;
    if (!(since >= 0.0f && since < m_settings.smoke_time)) continue;
    float share = 1.0f;
    if (&o != own) {
      const float dx = o.point.x - cloud.centre.x, dy = o.point.y - cloud.centre.y, dz = o.point.z - cloud.centre.z;
      const float d2 = dx * dx + dy * dy + dz * dz;
      share = d2 > reach * reach ? reach * reach / d2 : 1.0f;
      // Where the other burst's own cloud overlaps this one, that cloud
      // already shows its light: shots fired one after another from one
      // tube light the smoke there once, not once for every cloud.
      const cloud_place_t other = cloud_place(o, since, false);
      const float ox = other.centre.x - cloud.centre.x, oy = other.centre.y - cloud.centre.y;
      const float apart = std::sqrt(ox * ox + oy * oy + dz * dz);
      const float overlap =
          std::clamp((other.radius + reach - apart) / (2.0f * std::min(other.radius, reach)), 0.0f, 1.0f);
      share *= 1.0f - overlap;
    }
    const burst_light_t lit = burst_light(o, since);
    if (!(share * (lit.flash + lit.stars) > 0.0f)) continue;
    for (int c = 0; c < 3; ++c) {
      const float colour = c == 0 ? o.color.r : c == 1 ? o.color.g : o.color.b;
      glow[c] = std::max(glow[c], share * (lit.flash * flash_colour_of(c) + lit.stars * colour));
    }
  }
  return glow;
}

void night_look_t::add_smoke(const frame_input_t& frame, night_region_t& light) {
  m_smoke.clear();
  if (!frame.bursts || !(m_settings.smoke_time > 0.0f) || !night_bloom_t::fits(frame.width, frame.height)) return;
  const libgr::matrix3w_t viewprojection = frame.model * frame.projection;
  const float w = static_cast<float>(frame.width), h = static_cast<float>(frame.height);
  // Each burst leaves a cloud where it broke, and its launch one at the mortar.
  for (const burst_t& b : *frame.bursts)
    for (const bool at_launch : {false, true}) {
      if (at_launch && !(m_settings.launch_smoke > 0.0f)) continue;
      const float age = frame.time - (at_launch ? b.launch_time : b.time);
      if (!(age >= 0.0f && age < m_settings.smoke_time)) continue;
      const float life = age / m_settings.smoke_time;
      const cloud_place_t cloud = cloud_place(b, age, at_launch);
      const libgr::position3_t& at = cloud.centre;
      const libgr::vector3w_t clip = libgr::vector3w_t{at.x, at.y, at.z, 1.0f} * viewprojection;
      if (!(clip.w > 0.0f)) continue;
      const night_pixel_t centre = night_to_pixels(clip, w, h);
      const float radius = std::abs(cloud.radius * frame.projection.m[0] / clip.w) * 0.5f * w;
      if (!(radius >= 1.0f) || centre.x + radius < 0.0f || centre.y + radius < 0.0f || centre.x - radius >= w ||
          centre.y - radius >= h)
        continue;
      // Its own faint light and the bursts' light on it, fading as it thins.
      const float thin = (1.0f - life) * (1.0f - life);
      night_glow_t::texel_t glow = cloud_light(frame, at_launch ? nullptr : &b, cloud);
      for (int c = 0; c < 3; ++c) glow[c] = thin * (m_settings.smoke_light * cool_grey[c] + glow[c]);
      m_smoke.push_back({centre.x, centre.y, radius, glow});
      // The glow spreads it beyond the disc, as far as the region is widened.
      light.mark_box(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius);
    }
}

// The target keeps the light of every frame until the exposure ends.
void night_look_t::begin_exposure(int, int) {
  m_exposing = true;
  m_fresh = true;
  m_bloom.hold(true);
}

void night_look_t::end_exposure() {
  m_exposing = false;
  m_bloom.hold(false);
}

float night_look_t::exposure_share(const frame_input_t& frame) const {
  const float streak_time = std::clamp(frame.dt, 0.0f, m_settings.max_streak_time);
  const float over = std::min(m_settings.exposure_time, m_exposed);
  return over > 0.0f ? std::min(1.0f, streak_time / over) : 1.0f;
}

night_region_t night_look_t::light_region(const frame_input_t& frame, bool fresh) {
  night_region_t light;
  light.reset(frame.width, frame.height);
  if (m_settings.only_near_light) {
    const std::size_t count = std::min(frame.count, m_points.size());
    light.mark_stars(m_points.data(), m_motion.size() >= count ? m_motion.data() : nullptr, count, frame, m_settings);
  } else {
    light.mark_all();
  }
  add_smoke(frame, light);
  if (!fresh) light.add(m_light);
  m_light = light;
  return light;
}

// Clears the scene if the last frame put light in it: all of it, which
// costs the rasteriser less than clearing only where the light went.
void night_look_t::clear_scene(bool resized) {
  if (resized || m_light.width() != m_scene.width() || m_light.height() != m_scene.height() || !m_light.empty()) {
    m_scene.clear();
    // The rasteriser clears while the light's parts are worked out.
    glFlush();
  }
}

void night_look_t::render(const frame_input_t& frame) {
  if (!m_init || frame.width <= 0 || frame.height <= 0) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  const bool resized = m_scene.resize(frame.width, frame.height);
  const bool fresh = !m_exposing || m_fresh || resized;
  // An exposure starts from the picture of the moment, trails and all; the
  // frames after it add the paths their stars cross.
  const bool held = m_exposing && !fresh;
  if (fresh) clear_scene(resized);
  // The glow is each frame's own; a long exposure holds its brightest.
  // The glow, bloom and smoke at the frame's effects scale (the cores at
  // full resolution whatever it is); each frame's own size.
  float effects = std::isfinite(frame.effects_scale) ? std::clamp(frame.effects_scale, 0.125f, 1.0f) : 1.0f;
  // A long exposure keeps the scale it began with: its glow gathers on one grid.
  if (m_exposing && !fresh) effects = m_exposure_scale;
  m_exposure_scale = effects;
  frame_input_t glow_frame = frame;
  if (effects < 1.0f) {
    glow_frame.width = std::max(32, static_cast<int>(std::lround(frame.width * effects)));
    glow_frame.height = std::max(32, static_cast<int>(std::lround(frame.height * effects)));
  }
  const float to_glow = static_cast<float>(glow_frame.width) / static_cast<float>(frame.width);
  m_bloom.begin(glow_frame.width, glow_frame.height);
  if (fresh && m_exposing) m_bloom.hold(true);
  m_exposed = (fresh ? 0.0f : m_exposed) + std::clamp(frame.dt, 0.0f, m_settings.max_streak_time);
  add_flashes(frame);
  light_ground(frame);
  m_fresh = false;
  frame_input_t drawn = frame;
  drawn.count = std::min(frame.count, m_stars) + (m_points.size() - m_stars);
  const night_region_t light = light_region(drawn, fresh);
  const night_region_t lit = light.widened(night_bloom_t::s_reach_cells);
  const bool glows = night_bloom_t::fits(frame.width, frame.height);
  // Only the parts near light are drawn, the rest is the sky kept aside
  // with its lit ground, made once the camera has held still for a frame:
  // while it moves, the whole picture. When only the ground's light has
  // changed, only the ground of the sky is drawn again.
  night_sky_key_t sky{frame.width, frame.height, frame.model, frame.projection, frame.ground, m_settings.exposure};
  std::copy(m_drawn_ground, m_drawn_ground + 3, sky.ground_light);
  bool in_parts = glows && lit.share() <= most_of_the_picture;
  if (in_parts && !m_tonemap.has_sky(sky)) {
    if (m_tonemap.has_view(sky)) {
      night_region_t ground;
      ground.reset(frame.width, frame.height);
      ground.mark_ground(night_sky_t::rays(frame.model, frame.projection, frame.ground));
      const std::vector<pixel_rect_t> rects = ground.rectangles();
      m_tonemap.make_sky(m_bloom.sky_share(frame.model, frame.projection), sky, &rects);
    } else if (sky.same_view(m_last_sky)) {
      m_tonemap.make_sky(m_bloom.sky_share(frame.model, frame.projection), sky);
    } else {
      in_parts = false;
    }
  }
  m_last_sky = sky;

  // Without light the stars would add nothing, and the picture is the sky
  // kept aside, its ground lit as the whole would light it.
  const bool dark = in_parts && light.empty();
  // Below full scale the halos and trails are drawn at the glow's scale,
  // but for a long exposure, whose frames add up at full resolution.
  const bool split = glows && effects < 1.0f && !m_exposing && m_sprites.splits(m_settings);
  m_scene.bind();
  GLuint bloom = 0;
  if (!dark) {
    const std::size_t drawn_count = std::min(drawn.count, m_points.size());
    const motion_t* motion = m_motion.size() >= drawn_count ? m_motion.data() : nullptr;
    if (split) {
      // The cores at full resolution, the halos and trails at the glow's.
      m_sprites.draw(drawn, m_settings, false, true, 1.0f, night_sprites_t::part_t::cores);
      frame_input_t small = drawn;
      small.width = glow_frame.width;
      small.height = glow_frame.height;
      m_halos.resize(small.width, small.height);
      m_halos.clear();
      m_sprites.draw(small, m_settings, false, false, 1.0f, night_sprites_t::part_t::halos, to_glow);
    } else {
      const bool points_cheaper = night_points_cheaper(m_points.data(), motion, drawn_count, drawn, m_settings, held);
      m_sprites.draw(drawn, m_settings, held, points_cheaper, exposure_share(frame));
    }
    // The rasteriser draws the stars while their glow is worked out.
    glFlush();
    const std::size_t count = std::min(drawn.count, m_points.size());
    glow_frame.count = drawn.count;
    m_bloom.add(m_points.data(), m_motion.size() >= count ? m_motion.data() : nullptr, count, glow_frame, m_settings);
    for (const smoke_cloud_t& c : m_smoke) m_bloom.add_cloud(c.x * to_glow, c.y * to_glow, c.radius * to_glow, c.light);
    // A glow texel stands for more of the picture at a smaller scale, its
    // mean light the less for a star of the same light.
    m_bloom.set_threshold(m_settings.glow_threshold * to_glow * to_glow);
    m_bloom.spread(frame.model, frame.projection);
    // Each frame's glow spreads a star's light along its whole trail, which
    // the frames after it cover again: only the frame's own share of it.
    const float streak_time = std::clamp(frame.dt, 0.0f, m_settings.max_streak_time);
    const float own = streak_time / std::max({streak_time, m_settings.trail_time, 1e-6f});
    bloom = m_bloom.upload(exposure_share(frame) * own * m_settings.exposure_glow);
  }

  const GLuint halos = split && !dark ? m_halos.texture() : 0;
  glBindFramebuffer(GL_FRAMEBUFFER, frame.target);
  glViewport(0, 0, frame.width, frame.height);
  if (in_parts) {
    m_tonemap.copy_sky(frame.target, lit.complement().rectangles());
    const std::vector<pixel_rect_t> parts = lit.rectangles();
    m_tonemap.draw(m_scene.texture(), bloom, m_settings.bloom_strength, m_settings.exposure, frame.model,
                   frame.projection, frame.ground, &parts, halos);
  } else {
    m_tonemap.draw(m_scene.texture(), bloom, m_settings.bloom_strength, m_settings.exposure, frame.model,
                   frame.projection, frame.ground, nullptr, halos);
  }
  m_water.draw(frame, m_settings.site, effects);
}

void night_look_t::destroy() {
  if (!m_init) return;
  m_water.destroy();
  m_tonemap.destroy();
  m_bloom.destroy();
  m_sprites.destroy();
  m_scene.destroy();
  m_halos.destroy();
  m_init = false;
}

}  // namespace hokuva
