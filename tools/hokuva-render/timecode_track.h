// SMPTE linear timecode in a render's sound: the .wav soundtrack a
// timecode-locked controller plays, and the timecode channel of a video.
// Either way the music is on the left and the timecode on the right, and the
// timecode reads lead-in + show time.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "hokuva/crew/timecode.h"

namespace hokuva_render {

// Timecode samples (-1..1) at `rate`, one frame label after another from the
// label of `start_seconds` (whole frames; a start between frames takes the
// nearest).
class ltc_feed_t {
 public:
  ltc_feed_t(int rate, double fps, double start_seconds);
  bool valid() const { return m_generator.valid(); }
  void next(float* out, std::size_t count);

 private:
  hokuva::ltc_generator_t m_generator;
  std::vector<std::uint8_t> m_bytes;
  std::size_t m_used = 0;
};

struct timecode_soundtrack_t {
  std::string music;  // empty: a silent music channel
  double music_offset = 0.0;  // the show time the music starts at
  double fps = 30.0;
  double lead_in = 10.0;
  double duration = 0.0;  // show time covered after 0
  // Go on past `duration` to the end of the music, so that the crew's
  // soundtrack never cuts it (unset when the end was asked for).
  bool to_music_end = false;
};

// Writes the .wav at `path` (through a temporary file beside it) and sets
// `covered` to the show time it runs to; false after one line on standard
// error.
bool write_timecode_soundtrack(const timecode_soundtrack_t& track, const std::string& path, double& covered);

}  // namespace hokuva_render
