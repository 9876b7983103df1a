/*
 * Settles which file holds the effect sound and brings it to the render's rate: load_sound decodes
 * the whole file, then resamples it, and stops with a reason at the first step that fails.
 */
#include "sound_file.h"

#include "hokuva_media/resample.h"
#include "libutils/datafile.h"
#include "libwave/decode_all.h"

#ifndef HOKUVA_DATA_DIR
#define HOKUVA_DATA_DIR ""
#endif

namespace hokuva_render {

std::string find_sound(const std::string& given) {
  // A given path is returned without looking for the file, so a missing one comes to light in
  // load_sound.
  if (!given.empty()) return given;
  return libutils::find_existing_data_file("reverb.wav", "hokuva", HOKUVA_DATA_DIR);
}

bool load_sound(const std::string& path, int rate, std::vector<float>& stereo, std::string& reason) {
  libwave::decoded_sound_t sound;
  if (!libwave::decode_all(path.c_str(), sound, reason)) return false;
  return hokuva_media::resample_to_stereo(sound.samples.data(), sound.frames(), static_cast<int>(sound.channels),
                                          static_cast<int>(sound.rate), rate, stereo, reason);
}

}  // namespace hokuva_render
