#include "onset_track.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "hokuva_media/soundtrack.h"

namespace hokuva::detail {

namespace {

// 256 frames at 48 kHz is 5.3 ms: fine enough to place a beat well inside
// 15 ms; a window four times longer still resolves a kick drum.
constexpr unsigned hop = 256;
constexpr unsigned window = 1024;
constexpr double delay_seconds = 3.2 * hop / 48000.0;
constexpr double accent_span = 0.06;  // seconds after an onset whose loudness is its accent

struct aubio_deleter_t {
  void operator()(aubio_onset_t* o) const { del_aubio_onset(o); }
  void operator()(fvec_t* v) const { del_fvec(v); }
};

}  // namespace

bool detect_onsets(const std::string& music_path, onset_track_t& track) {
  track = {};
  hokuva_media::soundtrack_t music;
  if (!music.open(music_path)) return false;
  const unsigned rate = hokuva_media::soundtrack_t::rate;
  // Spectral flux answers drums and clicks alike, with a sharp peak at the attack.
  std::unique_ptr<aubio_onset_t, aubio_deleter_t> onset(new_aubio_onset("specflux", window, hop, rate));
  std::unique_ptr<fvec_t, aubio_deleter_t> in(new_fvec(hop));
  std::unique_ptr<fvec_t, aubio_deleter_t> out(new_fvec(1));
  aubio_onset_set_threshold(onset.get(), 0.2f);
  aubio_onset_set_minioi_s(onset.get(), 0.05f);
  aubio_onset_set_silence(onset.get(), -60.0f);
  // aubio takes back 4.3 hops for the time its detection lags the attack;
  // measured on clicks and kicks whose times are known, 3.2 hops is right.
  aubio_onset_set_delay_s(onset.get(), float(delay_seconds));
  track.hop_seconds = double(hop) / rate;

  std::vector<float> stereo(std::size_t(hop) * 2);
  std::size_t frames = 0;
  for (;;) {
    const std::size_t got = music.read(stereo.data(), hop);
    if (got == 0) break;
    double sum = 0;
    for (std::size_t i = 0; i < hop; ++i) {
      const float s = i < got ? 0.5f * (stereo[2 * i] + stereo[2 * i + 1]) : 0.0f;
      in->data[i] = s;
      sum += double(s) * s;
    }
    aubio_onset_do(onset.get(), in.get(), out.get());
    track.novelty.push_back(aubio_onset_get_descriptor(onset.get()));
    track.loudness.push_back(float(std::sqrt(sum / hop)));
    if (out->data[0] != 0) track.onsets.push_back(aubio_onset_get_last_s(onset.get()));
    frames += got;
    if (got < hop) break;
  }
  if (music.failed()) return false;
  track.duration = double(frames) / rate;

  for (double t : track.onsets) {
    const std::size_t from = std::size_t(std::max(0.0, t / track.hop_seconds));
    const std::size_t to = std::min(track.loudness.size(), from + std::size_t(accent_span / track.hop_seconds) + 1);
    float peak = 0;
    for (std::size_t i = from; i < to; ++i) peak = std::max(peak, track.loudness[i]);
    track.accents.push_back(peak);
  }
  return true;
}

}  // namespace hokuva::detail
