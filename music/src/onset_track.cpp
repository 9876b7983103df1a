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
// qm-dsp's tempo tracker is tuned for a detection function of about 11 ms a
// value; two hops at 48 kHz are 10.7 ms.
constexpr unsigned df_step = 2 * hop;
constexpr unsigned df_window = 2 * df_step;
// Pitch classes need a long window: 8192 frames resolve a semitone from
// about 90 Hz up.
constexpr unsigned chroma_step = 8 * hop;
constexpr unsigned chroma_window = 8192;

struct aubio_deleter_t {
  void operator()(aubio_onset_t* o) const { del_aubio_onset(o); }
  void operator()(fvec_t* v) const { del_fvec(v); }
  void operator()(cvec_t* v) const { del_cvec(v); }
  void operator()(aubio_fft_t* f) const { del_aubio_fft(f); }
  void operator()(aubio_pvoc_t* p) const { del_aubio_pvoc(p); }
  void operator()(aubio_specdesc_t* s) const { del_aubio_specdesc(s); }
};

// The pitch class of each FFT bin (-1 outside 55 Hz to 2 kHz), and whether it is bass.
struct pitch_bins_t {
  std::vector<int> pitch_class;
  std::vector<bool> bass;
  std::vector<bool> low;
  pitch_bins_t(unsigned size, double rate) {
    for (unsigned b = 0; b <= size / 2; ++b) {
      const double f = b * rate / size;
      const int pc = f >= 55 && f <= 2000 ? int(std::lround(69 + 12 * std::log2(f / 440))) % 12 : -1;
      pitch_class.push_back(pc);
      bass.push_back(f >= 40 && f <= 250);
      low.push_back(f > 20 && f < 150);
    }
  }
};

}  // namespace

bool detect_onsets(const std::string& music_path, onset_track_t& track) {
  track = {};
  hokuva_media::soundtrack_t music;
  if (!music.open(music_path)) return false;
  const unsigned rate = hokuva_media::soundtrack_t::rate;
  // Spectral flux answers drums and clicks alike, with a sharp peak at the
  // attack. Under broadband noise its peak picking can go quiet altogether;
  // the spectral difference then still finds the attacks.
  auto detector = [&](const char* method) {
    std::unique_ptr<aubio_onset_t, aubio_deleter_t> o(new_aubio_onset(method, window, hop, rate));
    aubio_onset_set_threshold(o.get(), 0.2f);
    aubio_onset_set_minioi_s(o.get(), 0.05f);
    aubio_onset_set_silence(o.get(), -60.0f);
    // aubio takes back 4.3 hops for the time its detection lags the attack;
    // measured on clicks and kicks whose times are known, 3.2 hops is right.
    aubio_onset_set_delay_s(o.get(), float(delay_seconds));
    return o;
  };
  auto onset = detector("specflux");
  auto fallback = detector("specdiff");
  std::vector<double> fallback_onsets;
  std::unique_ptr<fvec_t, aubio_deleter_t> in(new_fvec(hop));
  std::unique_ptr<fvec_t, aubio_deleter_t> out(new_fvec(1));
  track.hop_seconds = double(hop) / rate;
  track.df_hop_seconds = double(df_step) / rate;
  track.frame_hop_seconds = double(chroma_step) / rate;

  // The complex-domain detection function (changes of magnitude and phase
  // from the last two frames' prediction): it hears soft, pitched onsets
  // (strings, piano) as well as drums.
  std::unique_ptr<aubio_pvoc_t, aubio_deleter_t> pvoc(new_aubio_pvoc(df_window, df_step));
  std::unique_ptr<aubio_specdesc_t, aubio_deleter_t> complex(new_aubio_specdesc("complex", df_window));
  std::unique_ptr<fvec_t, aubio_deleter_t> df_in(new_fvec(df_step));
  std::unique_ptr<cvec_t, aubio_deleter_t> df_grain(new_cvec(df_window));
  std::unique_ptr<fvec_t, aubio_deleter_t> df_out(new_fvec(1));
  std::unique_ptr<aubio_fft_t, aubio_deleter_t> fft(new_aubio_fft(chroma_window));
  std::unique_ptr<fvec_t, aubio_deleter_t> frame(new_fvec(chroma_window));
  std::unique_ptr<cvec_t, aubio_deleter_t> spectrum(new_cvec(chroma_window));
  const pitch_bins_t bins(chroma_window, rate);
  std::vector<double> hann(chroma_window);
  for (unsigned i = 0; i < chroma_window; ++i) hann[i] = 0.5 - 0.5 * std::cos(2 * M_PI * i / chroma_window);
  // The last chroma_window samples of the mono mix, oldest first.
  std::vector<double> recent(chroma_window, 0.0);

  std::vector<float> stereo(std::size_t(hop) * 2);
  std::size_t frames = 0, hops = 0;
  for (;;) {
    const std::size_t got = music.read(stereo.data(), hop);
    if (got == 0) break;
    double sum = 0;
    std::move(recent.begin() + hop, recent.end(), recent.begin());
    for (std::size_t i = 0; i < hop; ++i) {
      const float s = i < got ? 0.5f * (stereo[2 * i] + stereo[2 * i + 1]) : 0.0f;
      in->data[i] = s;
      recent[chroma_window - hop + i] = s;
      sum += double(s) * s;
    }
    aubio_onset_do(onset.get(), in.get(), out.get());
    track.novelty.push_back(aubio_onset_get_descriptor(onset.get()));
    track.loudness.push_back(float(std::sqrt(sum / hop)));
    if (out->data[0] != 0) track.onsets.push_back(aubio_onset_get_last_s(onset.get()));
    aubio_onset_do(fallback.get(), in.get(), out.get());
    if (out->data[0] != 0) fallback_onsets.push_back(aubio_onset_get_last_s(fallback.get()));
    ++hops;
    // Each detection value is centred df_window/2 before the newest sample,
    // so value k belongs to time k * df_hop_seconds.
    if (hops % (df_step / hop) == 0) {
      for (unsigned i = 0; i < df_step; ++i) df_in->data[i] = float(recent[chroma_window - df_step + i]);
      aubio_pvoc_do(pvoc.get(), df_in.get(), df_grain.get());
      aubio_specdesc_do(complex.get(), df_grain.get(), df_out.get());
      track.df.push_back(df_out->data[0]);
    }
    if (hops % (chroma_step / hop) == 0) {
      for (unsigned i = 0; i < chroma_window; ++i) frame->data[i] = float(recent[i] * hann[i]);
      aubio_fft_do(fft.get(), frame.get(), spectrum.get());
      const float* magnitude = spectrum->norm;
      std::array<float, 12> all{}, bass{};
      float low = 0;
      for (std::size_t b = 1; b < bins.pitch_class.size(); ++b) {
        const double m = magnitude[b];
        if (bins.pitch_class[b] >= 0) all[std::size_t(bins.pitch_class[b])] += float(m);
        if (bins.bass[b] && bins.pitch_class[b] >= 0) bass[std::size_t(bins.pitch_class[b])] += float(m);
        if (bins.low[b]) low += float(m * m);
      }
      track.chroma.push_back(all);
      track.bass_chroma.push_back(bass);
      track.low.push_back(low);
    }
    frames += got;
    if (got < hop) break;
  }
  if (music.failed()) return false;
  track.duration = double(frames) / rate;
  // Fewer than one attack in four seconds, where the other method hears many.
  if (double(track.onsets.size()) < track.duration / 4 && fallback_onsets.size() > 4 * track.onsets.size())
    track.onsets = std::move(fallback_onsets);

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
