// Where the launch and burst sounds of a render are heard: at their own
// instants in both ears alike (plain), or from the shell's place as heard
// from the camera (spatial): quieter with distance, panned by the camera's
// orientation and later by the time sound takes to travel.
#pragma once
#include <vector>

#include "hokuva/show/firework.h"
#include "hokuva/show/playable_show.h"
#include "hokuva/show/show_physics.h"
#include "hokuva/show/sound_model.h"
#include "libgr/types.h"

namespace hokuva_render {

using hokuva::sound_model_t;
using hokuva::parse_sound_model;

// One copy of the effect sound: when it is heard and its gain in each ear.
struct voice_t {
  double time = 0.0;
  float left = 1.0f;
  float right = 1.0f;
};

// Every launch and burst at its show time, full gain in both ears, in time order.
std::vector<voice_t> plain_voices(const hokuva::playable_show_t& show);

// The voice of a sound made at `at` and show time `t`, heard by an ear at
// `eye` looking towards `target` with +z up.
voice_t heard_from(double t, const libgr::position3_t& at, const libgr::position3_t& eye,
                   const libgr::position3_t& target);

// Every launch and burst as heard from the camera, in time order.
std::vector<voice_t> spatial_voices(const hokuva::playable_show_t& show, const libgr::position3_t& eye,
                                    const libgr::position3_t& target);

}  // namespace hokuva_render
