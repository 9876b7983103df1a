#include "sound_file.h"

#include <filesystem>

#include "hokuva_media/resample.h"
#include "libwave/decode_all.h"

namespace hokuva_render {

std::string find_sound(const std::string& given) {
  if (!given.empty()) return given;
  std::error_code ignored;
  if (std::filesystem::is_regular_file("reverb.wav", ignored)) return "reverb.wav";
  const std::filesystem::path beside = std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path() / "reverb.wav";
  if (!ignored && std::filesystem::is_regular_file(beside, ignored)) return beside.string();
  return {};
}

bool load_sound(const std::string& path, int rate, std::vector<float>& stereo, std::string& reason) {
  libwave::decoded_sound_t sound;
  if (!libwave::decode_all(path.c_str(), sound, reason)) return false;
  return hokuva_media::resample_to_stereo(sound.samples.data(), sound.frames(), static_cast<int>(sound.channels),
                                          static_cast<int>(sound.rate), rate, stereo, reason);
}

}  // namespace hokuva_render
