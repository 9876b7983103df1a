// The sound of launches and bursts, found as the viewer finds it.
#pragma once
#include <string>
#include <vector>

namespace hokuva_render {

// --sound FILE when given; otherwise "reverb.wav" where the viewer looks for
// it (libutils::find_existing_data_file). Empty when none exists.
std::string find_sound(const std::string& given);

// The sound as interleaved stereo float at `rate`.
bool load_sound(const std::string& path, int rate, std::vector<float>& stereo, std::string& reason);

}  // namespace hokuva_render
