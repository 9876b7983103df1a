// The soundtrack decoder as the music stream's source.
#pragma once
#include "hokuva_media/soundtrack.h"
#include "libwave/music.h"

namespace audio_test {

// Lets a music stream pull from a soundtrack_t by forwarding reads, seeks and failure checks. It
// holds only a reference, so the track must outlive it, and reading the track directly moves the
// stream's position too.
class track_source : public libwave::music_source_t {
 public:
  explicit track_source(hokuva_media::soundtrack_t& track) : m_track(track) {}
  unsigned rate() const override { return hokuva_media::soundtrack_t::rate; }
  std::size_t read(float* out, std::size_t frames) override { return m_track.read(out, frames); }
  bool seek(double seconds) override { return m_track.seek(seconds); }
  bool failed() const override { return m_track.failed(); }

 private:
  hokuva_media::soundtrack_t& m_track;
};

}  // namespace audio_test
