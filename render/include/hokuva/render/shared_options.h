// The options the viewer and hokuva-render both take: one type, its values
// read by one function with one wording for a wrong value. Each program
// keeps its own syntax (--name VALUE, and the viewer's --name=VALUE).
#pragma once
#include <string>
#include <string_view>

#include "hokuva/render/camera.h"
#include "hokuva/render/look.h"
#include "hokuva/show/sound_model.h"

namespace hokuva {

struct shared_options_t {
  std::string look = default_look();  // a look's name in the registry
  camera_preset_t camera = camera_preset_t::specified;
  // Whether --look and --camera were given: a script's own defaults (the
  // night look, the audience's view) yield to them.
  bool look_given = false;
  bool camera_given = false;
  // A soundtrack played with the show, and the show time it starts at.
  std::string music;
  double music_offset = 0.0;
  sound_model_t sound_model = sound_model_t::plain;

  bool operator==(const shared_options_t&) const = default;
};

enum class shared_option_t { not_shared, read, wrong };

// --look, --camera, --music, --music-offset and --sound-model: reads the
// value into options, or, when it is wrong, sets error to the line
// "option NAME: 'VALUE' is not ...". not_shared for any other name.
shared_option_t read_shared_option(std::string_view name, const std::string& value, shared_options_t& options,
                                   std::string& error);

}  // namespace hokuva
