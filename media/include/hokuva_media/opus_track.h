// A soundtrack as Ogg Opus bytes, for a page that carries its music: any
// file FFmpeg's libraries read, decoded piece by piece and encoded with
// libopus at a chosen bit rate.
#pragma once
#include <string>

namespace hokuva_media {

// The music at path as an Ogg Opus file (48 kHz stereo) at kbps kilobits per
// second; false with the reason (the decoder also names a bad file on
// standard error).
bool encode_opus_track(const std::string& path, int kbps, std::string& bytes, std::string& reason);

}  // namespace hokuva_media
