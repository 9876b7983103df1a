// One render from the command line to its files: the plan of frames, the
// frame loop on the OpenGL thread and the encoder thread behind it.
#pragma once
#include <string>
#include <vector>

#include "hokuva/show/firework.h"
#include "hokuva/show/playable_show.h"
#include "options.h"

namespace hokuva_render {

// The frames a render draws and the ones it keeps.
struct plan_t {
  output_kind_t kind = output_kind_t::still;
  int width = 0;
  int height = 0;
  int fps = 30;
  double from = 0.0;
  // Frames written: frame i shows show time from + i / fps.
  long frames = 1;
  // A still with trails draws the frames from `from` up to `at` first.
  bool still_with_history = false;
  double at = 0.0;
};

// The show time of drawn frame i (in single precision, as the viewer's
// evaluation takes it).
float frame_time(const plan_t& plan, long i);
// How many frames are drawn in all (a still with trails draws more than it keeps).
long drawn_frames(const plan_t& plan);

// Works out the plan for a loaded show; false with a message for plans
// that cannot be made.
bool make_plan(const options_t& options, output_kind_t kind, hokuva::playable_show_t& show,
               plan_t& plan, std::string& message);
// The same for a show held whole.
bool make_plan(const options_t& options, output_kind_t kind, const std::vector<hokuva::firework_t>& show,
               plan_t& plan, std::string& message);

// Runs the whole render and returns the exit status (0, or 1 after one
// line on standard error).
int run_render(const options_t& options);

}  // namespace hokuva_render
