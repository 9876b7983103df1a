// Where the kept frames of a render come from, in order: drawn here, or
// drawn by several processes side by side, each with a context of its own
// (Mesa's software renderer gains from more than one context at a time).
// Every frame is a pure function of its show time, so who draws it does
// not change a byte.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "hokuva/show/firework.h"
#include "options.h"
#include "render.h"

namespace hokuva_render {

class frame_producer_t {
 public:
  virtual ~frame_producer_t() = default;
  // Sets up the drawing; false with a reason.
  virtual bool start(std::string& reason) = 0;
  // The next kept frame into `out`: width x height RGBA, bottom row first,
  // or for a video its yuv420p planes, converted where it was drawn.
  // False after the last one, on an interrupt, or on a failure (the reason
  // is set then).
  virtual bool next(std::vector<unsigned char>& out, std::string& reason) = 0;
};

// How many processes draw side by side: --jobs when given, otherwise one
// for every four processors, at most four (for a video one for every two,
// at most six), and one when frames depend on the ones before them
// (trails) or there is a single frame.
int drawing_jobs(const options_t& options, const plan_t& plan);

std::unique_ptr<frame_producer_t> make_frame_producer(const options_t& options, const plan_t& plan,
                                                      hokuva::playable_show_t& show, int jobs);

}  // namespace hokuva_render
