#include "hokuva/camera.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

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

camera_t camera_t::audience(const show_bounds_t& bounds, double aspect, float fov_degrees) {
  if (!bounds.any) return specified();
  const libgr::box3_t& b = bounds.box;
  const dvec_t centre = dvec(box_centre(b));
  const double half_width = 0.5 * (static_cast<double>(b.p1.x) - b.p0.x);
  const double half_depth = 0.5 * (static_cast<double>(b.p1.y) - b.p0.y);
  const double half_height = 0.5 * (static_cast<double>(b.p1.z) - b.p0.z);
  if (!(aspect > 0.0) || !std::isfinite(aspect)) aspect = 1.0;
  const double tan_diagonal = std::tan(0.5 * fov_degrees * libgr::degree_factor);
  const double tan_vertical = tan_diagonal / std::sqrt(aspect * aspect + 1.0);
  const double tan_horizontal = aspect * tan_vertical;
  // The box's near face must fit; a tenth more leaves a margin round it.
  const double fit = std::max(half_width / tan_horizontal, half_height / tan_vertical) * 1.1;
  const double distance = std::max(half_depth + fit, specified_distance);
  camera_t c;
  c.m_target = position(centre);
  c.m_eye = position(centre - dvec_t{0.0, distance, 0.0});
  c.m_fov = fov_degrees;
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
