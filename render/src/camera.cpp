#include "hokuva/render/camera.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "libgr/projection.h"

namespace hokuva {

namespace {

struct dvec_t {
  double x, y, z;
};

dvec_t operator-(const dvec_t& a, const dvec_t& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
dvec_t operator+(const dvec_t& a, const dvec_t& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
dvec_t operator*(const dvec_t& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(const dvec_t& a, const dvec_t& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
dvec_t cross(const dvec_t& a, const dvec_t& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const dvec_t& a) { return std::sqrt(dot(a, a)); }
dvec_t unit(const dvec_t& a) { return a * (1.0 / length(a)); }
dvec_t dvec(const libgr::position3_t& p) { return {p.x, p.y, p.z}; }
libgr::position3_t position(const dvec_t& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

constexpr double specified_distance = 100.0;
constexpr float specified_fov = 45.0f;
constexpr double smallest_distance = 0.01;
// The pitch stops this far from the vertical, where "up" has no meaning.
constexpr double pitch_limit_degrees = 89.0;

// The camera's right, up and forward directions; the world's up is +z.
struct basis_t {
  dvec_t right, up, forward;
};

basis_t basis_of(const libgr::position3_t& eye, const libgr::position3_t& target) {
  const dvec_t forward = unit(dvec(target) - dvec(eye));
  dvec_t right = cross(forward, {0.0, 0.0, 1.0});
  // Straight up or down: any right will do; keep the one facing +y gives.
  if (length(right) < 1e-12) right = {1.0, 0.0, 0.0};
  right = unit(right);
  return {right, cross(right, forward), forward};
}

bool parse_number(const std::string& text, double& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  value = std::strtod(begin, &end);
  if (end == begin || errno == ERANGE || !std::isfinite(value)) return false;
  while (*end == ' ') ++end;
  return *end == '\0';
}

}  // namespace

bool parse_camera_preset(const std::string& text, camera_preset_t& preset) {
  if (text == "specified") preset = camera_preset_t::specified;
  else if (text == "audience") preset = camera_preset_t::audience;
  else return false;
  return true;
}

bool parse_point(const std::string& text, libgr::position3_t& point) {
  double v[3];
  std::size_t from = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t comma = i < 2 ? text.find(',', from) : std::string::npos;
    if (i < 2 && comma == std::string::npos) return false;
    const std::string part = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    if (part.find(',') != std::string::npos || !parse_number(part, v[i])) return false;
    from = comma + 1;
  }
  point = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
  return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

bool parse_fov(const std::string& text, float& degrees) {
  double v = 0.0;
  if (!parse_number(text, v) || !(v > 0.0 && v < 180.0)) return false;
  degrees = static_cast<float>(v);
  return true;
}

std::optional<libgr::projection_t> diagonal_volume(int w, int h, float fov_degrees, double znear, double zfar) {
  if (w <= 0 || h <= 0) return std::nullopt;
  const double a = static_cast<double>(w) / static_cast<double>(h);
  // The half-diagonal of the view at distance 1000; for 45 degrees the
  // fixed camera's constant, 1000 x tan(22.5 degrees), exactly.
  const double half_diagonal = fov_degrees == specified_fov
                                   ? 414.21356237309504
                                   : 1000.0 * std::tan(0.5 * fov_degrees * libgr::degree_factor);
  const double s = half_diagonal / std::sqrt(a * a + 1.0);
  const double right = a * s * 0.001 * znear;
  const double top = s * 0.001 * znear;
  return libgr::projection_t{-right, right, -top, top, znear, zfar};
}

camera_t camera_t::specified() {
  camera_t c;
  c.m_eye = {0.0f, -100.0f, 1010.0f};
  c.m_target = {0.0f, 0.0f, 1010.0f};
  c.m_fov = specified_fov;
  c.m_specified = true;
  return c;
}

namespace {

// Of the picture's height, as ndc: the horizon on the line a third of the
// way up, lower as a tall show needs; the burst region's top at most 0.85,
// leaving room for stars that spread on after the region's time.
constexpr double horizon_line = -1.0 / 3.0;
constexpr double bursts_top = 0.85;
// A corner exactly on a limit fits: the search for the nearest framing
// must not stop at a rounding error.
constexpr double fit_slack = 1e-9;
// Of its width, what the burst region fills at most: as a person with a
// camera frames a display, the show wide in the picture with sky either
// side (the region's edges hold only its faintest, farthest stars).
constexpr double bursts_width = 0.8;
// The horizon no lower than this: the ground (or water) under the bursts
// stays in the picture.
constexpr double lowest_horizon = -0.9;
// A person's camera: a normal lens, its horizontal field of view 50
// degrees. From where a script's audience stands it zooms: in to 45 for a
// show far off, out to 60 for a wide or tall one close by; past that the
// person steps back.
constexpr double audience_horizontal_fov = 50.0;
constexpr double narrowest_horizontal_fov = 45.0;
constexpr double widest_horizontal_fov = 60.0;

// The burst region's corners seen from an eye looking along the horizontal
// unit h: forward distance, distance to the right and height above the eye.
struct seen_corner_t {
  double forward, right, up;
};

struct framing_t {
  std::vector<seen_corner_t> corners;
  double tan_vertical, tan_horizontal;
  // The pitch that puts the horizon on the line a third of the way up,
  // tilted up from there as far as the top then needs, but never so far
  // that the horizon leaves the lower part of the picture. The bursts are
  // never below the horizon, so every pitch in that range keeps the lowest
  // in the picture. None when a corner is not in front of the eye.
  std::optional<double> pitch() const {
    double highest = 0.0;
    bool first = true;
    for (const seen_corner_t& c : corners) {
      if (!(c.forward > 1e-6)) return std::nullopt;
      const double a = std::atan2(c.up, c.forward);
      highest = first ? a : std::max(highest, a);
      first = false;
    }
    const double top_at = highest - std::atan(bursts_top * tan_vertical);
    return std::clamp(top_at, std::atan(-horizon_line * tan_vertical), std::atan(-lowest_horizon * tan_vertical));
  }
  // How the corners lie in the picture at that pitch: the widest half
  // width and the highest height, in ndc; none when one is behind the eye.
  struct extent_t {
    double half_width, top;
  };
  std::optional<extent_t> extent() const {
    const std::optional<double> p = pitch();
    if (!p) return std::nullopt;
    const double cp = std::cos(*p), sp = std::sin(*p);
    extent_t e{0.0, -1.0};
    for (const seen_corner_t& c : corners) {
      const double depth = c.forward * cp + c.up * sp;
      if (!(depth > 0.0)) return std::nullopt;
      e.top = std::max(e.top, (c.up * cp - c.forward * sp) / (depth * tan_vertical));
      e.half_width = std::max(e.half_width, std::abs(c.right / (depth * tan_horizontal)));
    }
    return e;
  }
  // Whether the corners are no wider than width (half the picture is 1)
  // and below bursts_top.
  bool fits(double width) const {
    const std::optional<extent_t> e = extent();
    return e && e->half_width <= width + fit_slack && e->top <= bursts_top + fit_slack;
  }
};

// The least of [lo, hi] at which fits(x) holds, for fits that holds from
// some x on (hi when it never does).
template <typename F>
double least_fitting(double lo, double hi, const F& fits) {
  for (int i = 0; i < 60; ++i) {
    const double mid = 0.5 * (lo + hi);
    (fits(mid) ? hi : lo) = mid;
  }
  return hi;
}

// The burst region as the eye sees its width and height: the rectangle
// across the view through the region's centre, as wide as the box is
// across the view. Its near corners would stand for bursts nearer than any
// is, and make a show seen from close by look wider than it is.
std::vector<seen_corner_t> seen_corners(const libgr::box3_t& b, const dvec_t& eye, double hx, double hy) {
  const dvec_t centre = dvec(box_centre(b));
  const double forward = (centre.x - eye.x) * hx + (centre.y - eye.y) * hy;
  const double right = (centre.x - eye.x) * hy - (centre.y - eye.y) * hx;
  const double half = 0.5 * (std::abs(hy) * (b.p1.x - b.p0.x) + std::abs(hx) * (b.p1.y - b.p0.y));
  std::vector<seen_corner_t> out;
  for (double side : {-half, half})
    for (float z : {b.p0.z, b.p1.z}) out.push_back({forward, right + side, z - eye.z});
  return out;
}

// The diagonal field of view in degrees of a horizontal one's tangent.
float diagonal_fov(double tan_horizontal, double aspect) {
  const double tan_diagonal = tan_horizontal / aspect * std::sqrt(aspect * aspect + 1.0);
  return static_cast<float>(2.0 * std::atan(tan_diagonal) / libgr::degree_factor);
}

double tan_half(double degrees) { return std::tan(0.5 * degrees * libgr::degree_factor); }

}  // namespace

camera_t camera_t::audience(const show_bounds_t& bounds, double aspect, std::optional<float> fov_degrees,
                            const std::optional<libgr::position3_t>& given_eye) {
  if (!bounds.any) return specified();
  const libgr::box3_t& region = bounds.any_bursts ? bounds.bursts : bounds.box;
  const dvec_t centre = dvec(box_centre(region));
  if (!(aspect > 0.0) || !std::isfinite(aspect)) aspect = 1.0;
  framing_t framing;
  const auto set_tan_horizontal = [&](double t) {
    framing.tan_horizontal = t;
    framing.tan_vertical = t / aspect;
  };
  // A given diagonal field of view, else the lens of a person's camera.
  if (fov_degrees)
    set_tan_horizontal(aspect * tan_half(*fov_degrees) / std::sqrt(aspect * aspect + 1.0));
  else
    set_tan_horizontal(tan_half(audience_horizontal_fov));
  const double eye_z = static_cast<double>(bounds.ground) + s_eye_height;
  dvec_t eye{};
  double hx = 0.0, hy = 1.0;
  if (given_eye) {
    // Where a script's audience stands (its middle), looking at the bursts:
    // the lens zooms to frame them; where the widest lens does not, the
    // person steps back along the line from the bursts as far as it needs.
    const dvec_t audience = dvec(*given_eye);
    const double dx = centre.x - audience.x, dy = centre.y - audience.y, d = std::hypot(dx, dy);
    if (d > 1e-6) hx = dx / d, hy = dy / d;
    const auto fits_back = [&](double back) {
      eye = {audience.x - hx * back, audience.y - hy * back, audience.z};
      framing.corners = seen_corners(region, eye, hx, hy);
      return framing.fits(bursts_width);
    };
    fits_back(0.0);
    if (!fov_degrees)
      set_tan_horizontal(least_fitting(tan_half(narrowest_horizontal_fov), tan_half(widest_horizontal_fov), [&](double m) {
        set_tan_horizontal(m);
        return framing.fits(bursts_width);
      }));
    if (!fov_degrees && !framing.fits(bursts_width)) {
      double far = specified_distance;
      for (int i = 0; i < 200 && !fits_back(far); ++i) far *= 2.0;
      fits_back(least_fitting(0.0, far, fits_back));
    }
  } else {
    // Before the bursts' near face, looking along +y, as far back as the
    // framing needs.
    const auto fits_back = [&](double back) {
      eye = {centre.x, region.p0.y - back, eye_z};
      framing.corners = seen_corners(region, eye, hx, hy);
      return framing.fits(bursts_width);
    };
    double far = specified_distance;
    for (int i = 0; i < 200 && !fits_back(far); ++i) far *= 2.0;
    fits_back(least_fitting(0.0, far, fits_back));
  }
  const double pitch = std::clamp(framing.pitch().value_or(0.0), -pitch_limit_degrees * libgr::degree_factor,
                                  pitch_limit_degrees * libgr::degree_factor);
  // The target straight ahead at the bursts' middle distance.
  const double ahead = std::max((centre.x - eye.x) * hx + (centre.y - eye.y) * hy, smallest_distance);
  const dvec_t forward{hx * std::cos(pitch), hy * std::cos(pitch), std::sin(pitch)};
  camera_t c;
  c.m_eye = position(eye);
  c.m_target = position(eye + forward * (ahead / std::cos(pitch)));
  c.m_fov = fov_degrees ? *fov_degrees : diagonal_fov(framing.tan_horizontal, aspect);
  return c;
}

camera_t camera_t::looking(const libgr::position3_t& eye, const libgr::position3_t& target, float fov_degrees) {
  camera_t c;
  c.m_eye = eye;
  c.m_target = target;
  if (length(dvec(target) - dvec(eye)) < smallest_distance)
    c.m_target = position(dvec(eye) + dvec_t{0.0, specified_distance, 0.0});
  c.m_fov = fov_degrees;
  return c;
}

camera_t camera_t::preset(camera_preset_t preset, const show_bounds_t& bounds, double aspect) {
  return preset == camera_preset_t::audience ? audience(bounds, aspect) : specified();
}

double camera_t::distance() const { return length(dvec(m_target) - dvec(m_eye)); }

void camera_t::orbit(float yaw_degrees, float pitch_degrees) {
  const dvec_t offset = dvec(m_eye) - dvec(m_target);
  const double r = length(offset);
  if (!(r > 0.0)) return;
  double yaw = std::atan2(offset.y, offset.x) + yaw_degrees * libgr::degree_factor;
  const double limit = pitch_limit_degrees * libgr::degree_factor;
  double pitch = std::asin(std::clamp(offset.z / r, -1.0, 1.0)) + pitch_degrees * libgr::degree_factor;
  pitch = std::clamp(pitch, -limit, limit);
  const dvec_t turned{r * std::cos(pitch) * std::cos(yaw), r * std::cos(pitch) * std::sin(yaw), r * std::sin(pitch)};
  m_eye = position(dvec(m_target) + turned);
  m_specified = false;
}

void camera_t::pan(double right, double up, double aspect) {
  if (!(aspect > 0.0) || !std::isfinite(aspect)) aspect = 1.0;
  const basis_t b = basis_of(m_eye, m_target);
  const double tan_vertical = std::tan(0.5 * m_fov * libgr::degree_factor) / std::sqrt(aspect * aspect + 1.0);
  const double height = 2.0 * distance() * tan_vertical;
  const dvec_t shift = b.right * (right * height) + b.up * (up * height);
  m_eye = position(dvec(m_eye) + shift);
  m_target = position(dvec(m_target) + shift);
  m_specified = false;
}

void camera_t::dolly(double factor) {
  if (!(factor > 0.0) || !std::isfinite(factor)) return;
  const dvec_t offset = dvec(m_eye) - dvec(m_target);
  const double r = length(offset);
  const double wanted = std::max(r * factor, smallest_distance);
  m_eye = position(dvec(m_target) + offset * (wanted / r));
  m_specified = false;
}

libgr::matrix3w_t camera_t::model_matrix() const {
  if (m_specified) {
    // The fixed camera: -90 degrees about x, then its translation as the last row.
    libgr::matrix3w_t m = libgr::getRotateMatrix({-90.0f, {1.0f, 0.0f, 0.0f}});
    m.m[12] = 0.0f;
    m.m[13] = -1010.0f;
    m.m[14] = -100.0f;
    m.m[15] = 1.0f;
    return m;
  }
  // Row vectors: the columns of the upper 3 x 3 are the camera's axes.
  const basis_t b = basis_of(m_eye, m_target);
  const dvec_t eye = dvec(m_eye);
  const dvec_t back = b.forward * -1.0;
  const double rows[4][4] = {
      {b.right.x, b.up.x, back.x, 0.0},
      {b.right.y, b.up.y, back.y, 0.0},
      {b.right.z, b.up.z, back.z, 0.0},
      {-dot(b.right, eye), -dot(b.up, eye), -dot(back, eye), 1.0},
  };
  libgr::matrix3w_t m{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[4 * r + c] = static_cast<float>(rows[r][c]);
  return m;
}

std::optional<libgr::projection_t> camera_t::projection(int w, int h) const {
  const double d = m_specified ? specified_distance : distance();
  return diagonal_volume(w, h, m_fov, d * 0.01, d * 10.0);
}

}  // namespace hokuva
