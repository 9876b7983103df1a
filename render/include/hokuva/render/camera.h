// The camera of a show: where the eye is, what it looks at and how wide it
// sees. One model for the viewer (mouse, keys) and for off-screen renders.
#pragma once
#include <optional>
#include <string>

#include "hokuva/show/show_bounds.h"
#include "libgr/types.h"

namespace hokuva {

// The start positions a user can name: "specified" is the viewer's fixed
// camera, "audience" stands in front of the show and fits all of it.
enum class camera_preset_t { specified, audience };

// "specified" or "audience"; false for anything else.
bool parse_camera_preset(const std::string& text, camera_preset_t& preset);
// "x,y,z": three finite numbers separated by commas, spaces allowed around them.
bool parse_point(const std::string& text, libgr::position3_t& point);
// A diagonal field of view in degrees, greater than 0 and less than 180.
bool parse_fov(const std::string& text, float& degrees);

// The perspective volume for a w x h framebuffer with a diagonal field of
// view of fov degrees: the half-diagonal of the near window is
// znear tan(fov / 2), shared by width and height in the framebuffer's
// aspect. None when either side is 0.
std::optional<libgr::projection_t> diagonal_volume(int w, int h, float fov_degrees, double znear,
                                                   double zfar);

class camera_t {
 public:
  // Eye (0, -100, 1010) looking along +y at (0, 0, 1010), 45 degrees: the
  // matrices are exactly those of the viewer's fixed camera.
  static camera_t specified();
  // The audience's view of the show's bursts in a framebuffer of this
  // aspect, as a person with a camera takes it: a horizontal field of view
  // of 50 degrees (or the diagonal fov_degrees when given), the burst
  // region filling 80 % of the picture's width unless its height (its top
  // at most 0.85 of the way up from the middle) fills the picture first,
  // the horizon on the line a third of the way up; tilted up for a tall
  // show, never so far that the horizon leaves the lower third. The eye is
  // at eye height: in front of the show on its -y side, as far back as that
  // framing needs; or at `eye` (the middle of a script's audience), the
  // lens zoomed between 45 and 60 degrees across to frame the bursts so (45
  // for a show far off), stepping back from the bursts where even 60 does
  // not frame them.
  // The specified camera for a show that draws nothing.
  static camera_t audience(const show_bounds_t& bounds, double aspect, std::optional<float> fov_degrees = std::nullopt,
                           const std::optional<libgr::position3_t>& eye = std::nullopt);
  // An explicit eye and target; a target on the eye looks along +y.
  static camera_t looking(const libgr::position3_t& eye, const libgr::position3_t& target,
                          float fov_degrees = 45.0f);
  // A preset by name.
  static camera_t preset(camera_preset_t preset, const show_bounds_t& bounds, double aspect);

  // The eye's height above the ground in the audience's view.
  static constexpr double s_eye_height = 1.7;

  // Turns the eye around the target: yaw about the vertical axis, pitch up
  // or down, both in degrees; the pitch stops 1 degree short of straight up
  // or down.
  void orbit(float yaw_degrees, float pitch_degrees);
  // Moves eye and target together across the view, by fractions of the
  // view's height at the target's distance (+right, +up), for a framebuffer
  // of this aspect.
  void pan(double right, double up, double aspect);
  // Multiplies the distance to the target (below 1 moves closer); the
  // distance never falls below 0.01.
  void dolly(double factor);

  // The view matrix for row vectors (p x M), translation in the last row.
  libgr::matrix3w_t model_matrix() const;
  // The perspective volume for a w x h framebuffer; near and far planes at
  // 1/100 and 10 times the distance to the target (1 and 1000 for the
  // specified camera).
  std::optional<libgr::projection_t> projection(int w, int h) const;

  const libgr::position3_t& eye() const { return m_eye; }
  const libgr::position3_t& target() const { return m_target; }
  float fov() const { return m_fov; }
  double distance() const;
  // Unmoved since specified(): the fixed camera's matrices are used as they are.
  bool is_specified() const { return m_specified; }

 private:
  libgr::position3_t m_eye{};
  libgr::position3_t m_target{};
  float m_fov = 45.0f;
  bool m_specified = false;
};

}  // namespace hokuva
