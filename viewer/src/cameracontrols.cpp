// The mouse camera: left-drag orbits, right- or middle-drag pans, the wheel
// dollies; Home brings back the start camera and V frames the show's bursts.
#include <optional>

#include "libgr/projection.h"
#include "window_state.h"
#include "hokuva/render/view_projection.h"
#include "viewwindow.h"

namespace hokuva {

namespace {

// A button's state as the framework gives it.
constexpr int pressed = 0;
constexpr float degrees_per_pixel = 0.25f;
// One wheel step moves a tenth of the way toward the target.
constexpr double dolly_step = 0.9;

// What a drag with each button (as the framework numbers them) does to the camera.
struct button_drag_t {
  int button;
  void (ViewWindow::*move)(int dx, int dy);
};
const button_drag_t s_drags[] = {
    {0, &ViewWindow::orbit_by},  // left
    {1, &ViewWindow::pan_by},    // middle
    {2, &ViewWindow::pan_by},    // right
};

}  // namespace

void ViewWindow::orbit_by(int dx, int dy) { m_camera.orbit(-dx * degrees_per_pixel, dy * degrees_per_pixel); }

void ViewWindow::pan_by(int dx, int dy) {
  if (m_window.height <= 0) return;
  m_camera.pan(-static_cast<double>(dx) / m_window.height, static_cast<double>(dy) / m_window.height,
               static_cast<double>(m_window.width) / m_window.height);
}

void ViewWindow::apply_camera() {
  if (m_camera.is_specified()) {
    m_window.setup_modelview();
  } else {
    m_window.modelmtx = m_camera.model_matrix();
  }
  if (const auto volume = m_camera.projection(m_window.width, m_window.height)) m_window.projmtx = libgr::getPerspectiveMatrix(*volume);
}

void ViewWindow::follow_framebuffer(int w, int h) {
  if (m_camera_framed && w > 0 && h > 0) {
    m_camera = camera_t::audience(m_player.m_bounds, static_cast<double>(w) / h, std::nullopt, m_audience_eye);
    m_window.modelmtx = m_camera.model_matrix();
  }
  if (const auto volume = m_camera.projection(w, h)) m_window.projmtx = libgr::getPerspectiveMatrix(*volume);
}

void ViewWindow::frame_show() {
  const double aspect = m_window.width > 0 && m_window.height > 0 ? static_cast<double>(m_window.width) / m_window.height : 1.0;
  m_camera = camera_t::audience(m_player.m_bounds, aspect, std::nullopt, m_audience_eye);
  m_camera_framed = true;
  apply_camera();
  manager().PostRedisplay();
}

// The camera the viewer started with: a script's own view, framing the show
// under --camera audience, else the fixed one.
void ViewWindow::start_camera() {
  if (m_script_camera) {
    m_camera = *m_script_camera;
    m_camera_framed = false;
  } else if (m_options.camera == camera_preset_t::audience) {
    const double aspect = m_window.width > 0 && m_window.height > 0 ? static_cast<double>(m_window.width) / m_window.height : 1.0;
    m_camera = camera_t::audience(m_player.m_bounds, aspect, std::nullopt, m_audience_eye);
    m_camera_framed = true;
  } else {
    m_camera = camera_t::specified();
    m_camera_framed = false;
  }
  apply_camera();
}

void ViewWindow::home_camera() {
  start_camera();
  manager().PostRedisplay();
}

void ViewWindow::mouse(int button, int state, int x, int y) {
  if (m_overlay.visible()) manager().PostRedisplay();
  std::optional<float> picked;
  const bool taken = m_overlay.mouse(button, state, x, y, picked);
  if (picked) seek(*picked);
  if (taken) return;
  if (state == pressed) {
    if (m_drag_button < 0) {
      m_drag_button = button;
      m_drag_x = x;
      m_drag_y = y;
    }
  } else if (button == m_drag_button) {
    m_drag_button = -1;
  }
}

// Dragging moves the scene with the cursor: right moves it right, down moves it down.
void ViewWindow::motion(int x, int y) {
  // The overlay follows the cursor only in its frames.
  if (m_overlay.visible()) manager().PostRedisplay();
  if (const auto picked = m_overlay.motion(x, y)) {
    seek(*picked);
    return;
  }
  if (m_drag_button < 0) return;
  const int dx = x - m_drag_x, dy = y - m_drag_y;
  m_drag_x = x;
  m_drag_y = y;
  if (dx == 0 && dy == 0) return;
  for (const button_drag_t& d : s_drags)
    if (d.button == m_drag_button) (this->*d.move)(dx, dy);
  m_camera_framed = false;
  apply_camera();
  manager().PostRedisplay();
}

void ViewWindow::mousewheel(int, int direction, int x, int y) {
  if (direction == 0 || m_overlay.wheel(direction, x, y)) return;
  m_camera.dolly(direction > 0 ? dolly_step : 1.0 / dolly_step);
  m_camera_framed = false;
  apply_camera();
  manager().PostRedisplay();
}

}  // namespace hokuva
