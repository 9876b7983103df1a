#pragma once
// The table of looks: the one place that knows every look_t subclass, so a
// new look is a line here and a file of its own.
#include <memory>
#include <span>

#include "hokuva/render/look.h"

namespace hokuva {

struct look_entry_t {
  // The look's name in options, titles and overlays.
  const char* name;
  std::unique_ptr<look_t> (*make)();
  // Whether a video's drawing costs it far more than its encoding, so that
  // a drawing process a processor keeps the encoder fed.
  bool drawing_bound;
};

// In the order the look key cycles through them; the first is the default.
std::span<const look_entry_t> look_registry();

}  // namespace hokuva
