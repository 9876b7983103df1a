#include "night_water.h"

#include <algorithm>
#include <cmath>

#include "libgr/vecmath.h"
#include "night_sky.h"

namespace hokuva {

namespace {

// The water's own faint blue where it mirrors nothing (display values).
constexpr float water_tint[3] = {0.004f, 0.008f, 0.016f};
// Where the reflected rays are followed to without bursts to give the show's depth.
constexpr float unknown_depth = 300.0f;

libgr::position3_t point(const libgr::vector3w_t& v) { return {v.x / v.w, v.y / v.w, v.z / v.w}; }

// The middle of the show's bursts: the depth the water's mirror image is
// right at; the point unknown_depth ahead of the eye without bursts.
libgr::position3_t show_depth(const frame_input_t& frame, const libgr::position3_t& eye,
                              const night_sky_rays_t& rays) {
  double x = 0.0, y = 0.0, z = 0.0;
  std::size_t n = 0;
  if (frame.bursts)
    for (const burst_t& b : *frame.bursts) {
      if (!std::isfinite(b.point.x) || !std::isfinite(b.point.y) || !std::isfinite(b.point.z)) continue;
      x += b.point.x, y += b.point.y, z += b.point.z;
      ++n;
    }
  if (n) return {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n)};
  const float along = std::hypot(rays.centre.x, rays.centre.y);
  if (!(along > 0.0f)) return {eye.x, eye.y + unknown_depth, eye.z};
  return {eye.x + unknown_depth * rays.centre.x / along, eye.y + unknown_depth * rays.centre.y / along, eye.z};
}

// The rows of a height h picture below the horizon: [0, below) can see
// the ground, [above, h) the sky; h and 0 for a camera not upright.
struct horizon_rows_t {
  int below, above;
};

horizon_rows_t horizon_rows(const night_sky_rays_t& r, int h) {
  // A ray's rise is centre.z + x right.z + y up.z over the screen's x, y in -1..1.
  if (!(r.up.z > 1e-6f)) return {h, 0};
  const float left = -(r.centre.z - r.right.z) / r.up.z, right = -(r.centre.z + r.right.z) / r.up.z;
  if (!std::isfinite(left) || !std::isfinite(right)) return {h, 0};
  const auto row = [h](float y) { return (y + 1.0f) * 0.5f * static_cast<float>(h); };
  return {std::clamp(static_cast<int>(std::ceil(row(std::max(left, right)))) + 1, 0, h),
          std::clamp(static_cast<int>(std::floor(row(std::min(left, right)))) - 1, 0, h)};
}

// The highest row of [0, below) whose ground is water, plus one: a row's
// ground points run along a line, so its distances across the shore lie
// between those of its ends. A row reaching over the horizon counts as wet.
int rows_with_water(const night_sky_rays_t& r, const libgr::position3_t& eye, const site_settings_t& site,
                    float fx, float fy, int below, int h) {
  for (int row = below - 1; row >= 0; --row) {
    const float y = (static_cast<float>(row) + 0.5f) / static_cast<float>(h) * 2.0f - 1.0f;
    float across[2];
    bool over = false;
    for (int end = 0; end < 2; ++end) {
      const float x = end ? 1.0f : -1.0f;
      const float rx = r.centre.x + x * r.right.x + y * r.up.x;
      const float ry = r.centre.y + x * r.right.y + y * r.up.y;
      const float rz = r.centre.z + x * r.right.z + y * r.up.z;
      if (!(rz < 0.0f)) {
        over = true;
        break;
      }
      const float t = r.eye_height / -rz;
      across[end] = (eye.x + rx * t - site.shore.x) * fx + (eye.y + ry * t - site.shore.y) * fy;
    }
    if (over || (std::max(across[0], across[1]) > 0.0f && std::min(across[0], across[1]) < site.water_width))
      return row + 1;
  }
  return 0;
}

// The lowest row the still water mirrors into rows [0, wet), from its
// corners and middles (the mirror moves smoothly over the screen); -1 when
// one of them is not seen.
int lowest_mirrored_row(const night_sky_rays_t& r, const libgr::position3_t& eye, const libgr::position3_t& depth,
                        const libgr::matrix3w_t& viewprojection, int wet, int h) {
  const float hx0 = depth.x - eye.x, hy0 = depth.y - eye.y, hl = std::hypot(hx0, hy0);
  if (!(hl > 1e-3f)) return -1;
  const float hx = hx0 / hl, hy = hy0 / hl;
  float lowest = static_cast<float>(h);
  for (const int row : {0, wet / 2, wet - 1})
    for (const float x : {-1.0f, 0.0f, 1.0f}) {
      const float y = (static_cast<float>(row) + 0.5f) / static_cast<float>(h) * 2.0f - 1.0f;
      const float rx = r.centre.x + x * r.right.x + y * r.up.x;
      const float ry = r.centre.y + x * r.right.y + y * r.up.y;
      const float rz = r.centre.z + x * r.right.z + y * r.up.z;
      if (!(rz < 0.0f)) return -1;
      const float t = r.eye_height / -rz;
      const float px = eye.x + rx * t, py = eye.y + ry * t, pz = eye.z + rz * t;
      // Reflected by the still water: the ray's rise turned over.
      const float along = rx * hx + ry * hy, ahead = (depth.x - px) * hx + (depth.y - py) * hy;
      if (!(along > 1e-6f && ahead > 0.0f)) return -1;
      const float k = ahead / along;
      const libgr::vector3w_t clip = libgr::vector3w_t{px + rx * k, py + ry * k, pz - rz * k, 1.0f} * viewprojection;
      if (!(clip.w > 0.0f)) return -1;
      lowest = std::min(lowest, (clip.y / clip.w + 1.0f) * 0.5f * static_cast<float>(h));
    }
  return std::isfinite(lowest) ? std::max(static_cast<int>(std::floor(lowest)), 0) : -1;
}

}  // namespace

night_water_t::~night_water_t() {
  if (gl_context_current()) destroy();
}

bool night_water_t::init() {
  if (m_init || m_failed) return m_init;
  if (!m_pass.init("water.frag.glsl") || !m_enlarge.init("enlarge.frag.glsl")) {
    m_failed = true;
    return false;
  }
  glGenTextures(1, &m_picture);
  m_init = true;
  return true;
}

void night_water_t::resize(int w, int h) {
  if (w == m_width && h == m_height) return;
  glBindTexture(GL_TEXTURE_2D, m_picture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  m_width = w;
  m_height = h;
}

void night_water_t::draw(const frame_input_t& frame, const site_settings_t& site, float scale) {
  if (!site.water || frame.width <= 0 || frame.height <= 0 || !init()) return;
  const night_sky_rays_t rays = night_sky_t::rays(frame.model, frame.projection, frame.ground);
  // An eye on or under the water sees none of it.
  if (!(rays.eye_height > 0.0f)) return;
  const horizon_rows_t rows = horizon_rows(rays, frame.height);
  if (rows.below <= 0) return;
  const libgr::matrix3w_t viewprojection = frame.model * frame.projection;
  const libgr::position3_t eye = point(libgr::vector3w_t{0.0f, 0.0f, 0.0f, 1.0f} * libgr::Invert(frame.model));
  const libgr::position3_t depth = show_depth(frame, eye, rays);
  const float facing_length = std::hypot(site.facing.x, site.facing.y);
  const float fx = facing_length > 0.0f ? site.facing.x / facing_length : 0.0f;
  const float fy = facing_length > 0.0f ? site.facing.y / facing_length : -1.0f;
  // Rows seeing no water are left alone.
  const int wet = rows_with_water(rays, eye, site, fx, fy, rows.below, frame.height);
  if (wet <= 0) return;

  // The picture as the tone map left it: the water reads it mirrored while
  // drawing over its lower part. What it mirrors is above the horizon, and
  // a ripple reaches only a few rows beyond what the still water mirrors.
  resize(frame.width, frame.height);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m_picture);
  int from = std::max(0, rows.above - frame.height / 8);
  const int mirrored = lowest_mirrored_row(rays, eye, depth, viewprojection, wet, frame.height);
  if (mirrored >= 0) from = std::clamp(mirrored - frame.height / 16, from, frame.height - 1);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, from, 0, from, frame.width, frame.height - from);

  m_pass.use();
  glUniform1i(m_pass.uniform("Picture"), 0);
  glUniform1i(m_pass.uniform("FirstRow"), from);
  // Row vectors times the matrix are the column vectors GLSL multiplies.
  glUniformMatrix4fv(m_pass.uniform("ViewProjection"), 1, GL_FALSE, viewprojection.m);
  glUniform3f(m_pass.uniform("RayCentre"), rays.centre.x, rays.centre.y, rays.centre.z);
  glUniform3f(m_pass.uniform("RayRight"), rays.right.x, rays.right.y, rays.right.z);
  glUniform3f(m_pass.uniform("RayUp"), rays.up.x, rays.up.y, rays.up.z);
  glUniform3f(m_pass.uniform("Eye"), eye.x, eye.y, eye.z);
  glUniform1f(m_pass.uniform("Ground"), frame.ground);
  glUniform2f(m_pass.uniform("Shore"), site.shore.x, site.shore.y);
  glUniform2f(m_pass.uniform("Facing"), fx, fy);
  glUniform1f(m_pass.uniform("Width"), site.water_width);
  glUniform3f(m_pass.uniform("Depth"), depth.x, depth.y, depth.z);
  glUniform1f(m_pass.uniform("Time"), frame.time);
  glUniform1f(m_pass.uniform("Reflectance"), s_reflectance);
  glUniform3f(m_pass.uniform("Tint"), water_tint[0], water_tint[1], water_tint[2]);
  glDisable(GL_BLEND);
  glEnable(GL_SCISSOR_TEST);
  const int small_w = static_cast<int>(std::lround(frame.width * scale));
  const int small_h = static_cast<int>(std::lround(frame.height * scale));
  if (!(scale < 1.0f) || small_w < 1 || small_h < 1 || small_w >= frame.width) {
    glScissor(0, 0, frame.width, wet);
    m_pass.draw();
  } else {
    // Worked out small where no water is left clear, then blended over the
    // picture: the rows above the water and the dry ground stay as they are.
    const int small_wet = std::min(small_h, static_cast<int>(std::ceil(wet * static_cast<float>(small_h) / frame.height)) + 1);
    m_small.resize(small_w, small_h, GL_RGBA8);
    glBindTexture(GL_TEXTURE_2D, m_picture);  // a resize binds its own texture
    m_small.bind();
    glScissor(0, 0, small_w, small_wet);
    m_small.clear();
    m_pass.draw();
    glBindFramebuffer(GL_FRAMEBUFFER, frame.target);
    glViewport(0, 0, frame.width, frame.height);
    glScissor(0, 0, frame.width, wet);
    m_enlarge.use();
    glUniform1i(m_enlarge.uniform("Picture"), 0);
    glBindTexture(GL_TEXTURE_2D, m_small.texture());
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_enlarge.draw();
    glDisable(GL_BLEND);
  }
  glDisable(GL_SCISSOR_TEST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

void night_water_t::destroy() {
  if (!m_init) return;
  m_pass.destroy();
  m_enlarge.destroy();
  m_small.destroy();
  glDeleteTextures(1, &m_picture);
  m_picture = 0;
  m_width = m_height = 0;
  m_init = false;
}

}  // namespace hokuva
