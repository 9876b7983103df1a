#pragma once
// The show: shells, their star groups, star layers and colour ramps, and
// the point record a frame is drawn from.
#include <cstddef>
#include <type_traits>
#include <vector>

#include "libgr/types.h"

namespace hokuva {

// One colour ramp of a layer's timeline.
struct film_t {
  float duration{};
  libgr::color3a_t from{};
  libgr::color3a_t to{};
};

// One layer of a star; delay 0 marks a body layer, timed from the burst.
struct powder_t {
  float delay{};
  float size{};
  float drag{};
  std::vector<film_t> films;
};

// One star group: a star leaving the burst at speed * direction.
struct fire_t {
  libgr::direction3_t direction{};
  float speed{};
  std::vector<powder_t> powders;
};

// One shell; launched and exploded are run-time flags, never stored.
struct firework_t {
  bool launched{};
  bool exploded{};
  float launchtime{};
  libgr::position3_t position{};
  libgr::direction3_t velocity{};
  float bursttime{};
  float size{};
  float drag{};
  libgr::color3a_t color{};
  std::vector<fire_t> fires;
};

// One point sprite of a frame, uploaded unchanged as interleaved vertex data.
struct primitive_t {
  libgr::position3_t position{};
  float size{};
  libgr::color3a_t color{};
};

static_assert(std::is_standard_layout_v<primitive_t> && std::is_trivially_copyable_v<primitive_t>);
static_assert(sizeof(primitive_t) == 8 * sizeof(float));
static_assert(offsetof(primitive_t, position) == 0);
static_assert(offsetof(primitive_t, size) == 3 * sizeof(float));
static_assert(offsetof(primitive_t, color) == 4 * sizeof(float));

}  // namespace hokuva
