#pragma once
// The looks: how a frame's stars become a picture. Every program that draws
// a show (the viewer, off-screen renderers) draws it through a look_t.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gl_extloader.h"
#include "hokuva/show/evaluate_motion.h"
#include "hokuva/show/firework.h"
#include "hokuva/show/show_bounds.h"
#include "hokuva/show/show_physics.h"
#include "hokuva/show/site_settings.h"
#include "libgr/types.h"

namespace hokuva {

// Looks are known by their names in options, titles and overlays
// ("classic", "night"), each a row of the look registry.

// Every look's name, in the registry's order.
std::vector<std::string_view> look_names();
// A look's name; false (and out untouched) for a name no look has.
bool parse_look(std::string_view name, std::string& out);
// The look drawn when none is chosen.
const char* default_look();
// The look after this one in the registry's order: what the look key
// switches to (the default for a name no look has).
const char* next_look(std::string_view name);
// Whether a video of the look is bound by its drawing rather than its
// encoding (false for a name no look has).
bool look_is_drawing_bound(std::string_view name);

// One frame's picture: the first count points given to update(), seen
// through these matrices, drawn width x height into framebuffer target
// (0 for the window), which the caller has bound.
struct frame_input_t {
  std::size_t count = 0;
  libgr::matrix3w_t model{};
  libgr::matrix3w_t projection{};
  int width = 0;
  int height = 0;
  // Show seconds one frame lasts: how long a star's motion streak is.
  float dt = 1.0f / 60.0f;
  // Show height of the ground (the lowest launch point), for looks that draw one.
  float ground = launch_raise;
  GLuint target = 0;
  // The show time of the frame, and the show's bursts (none if null), for
  // looks whose light changes with time.
  float time = 0.0f;
  const std::vector<burst_t>* bursts = nullptr;
  // The share of width and height at which a look may draw its glow, bloom,
  // smoke and its stars' halos and trails, to hold a frame rate
  // (effects_resolution_t); stars' cores are drawn at full resolution
  // whatever it is.
  float effects_scale = 1.0f;
  // The polygon offset the classic look sets (its factor and units keys).
  int offset_factor = 0;
  int offset_unit = 0;
};

class look_t {
 public:
  virtual ~look_t();
  // Its name in the registry (make_look sets it).
  const char* name() const { return m_name; }
  // Whether the look draws the stars' movement: only then is it worked out for it.
  virtual bool draws_motion() const { return false; }
  // Creates the OpenGL objects for up to capacity points, once.
  virtual void init(std::size_t capacity) = 0;
  // Uploads a frame's points; motion (one per point, or null for none) feeds
  // looks that draw movement.
  virtual void update(const primitive_t* points, const motion_t* motion, std::size_t count) = 0;
  // Long exposure: from begin to end, frames add up instead of replacing
  // each other. The picture is w x h while it lasts.
  virtual void begin_exposure(int w, int h) = 0;
  virtual void end_exposure() = 0;
  virtual bool exposing() const = 0;
  virtual void render(const frame_input_t& frame) = 0;
  // The site: looks without smoke or water ignore it.
  virtual void set_site(const site_settings_t&) {}

 private:
  friend std::unique_ptr<look_t> make_look(std::string_view name);
  const char* m_name = "";
};

// The look of that name owning all its OpenGL objects, or null for a name
// no look has; init() needs a current context.
std::unique_ptr<look_t> make_look(std::string_view name);

}  // namespace hokuva
