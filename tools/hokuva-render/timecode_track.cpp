#include "timecode_track.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "hokuva/crew/timecode_wav.h"
#include "hokuva_media/soundtrack.h"
#include "libutils/error.h"
#include "soundtrack.h"
#include "temp_file.h"

namespace hokuva_render {

namespace {

// A start before 0 is held at 0, so -2.0 gets the label of 0.0.
hokuva::timecode_t start_label(double fps, double seconds) {
  return hokuva::timecode_of_seconds(std::max(0.0, seconds), fps);
}

}  // namespace

ltc_feed_t::ltc_feed_t(int rate, double fps, double start_seconds)
    : m_generator(rate, fps, start_label(fps, start_seconds)) {}

void ltc_feed_t::next(float* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // m_used outlives the call: a request may end in the middle of a frame, and the next one goes
    // on from that byte.
    if (m_used == m_bytes.size()) {
      m_bytes.clear();
      m_used = 0;
      m_generator.next_frame(m_bytes);
    }
    // Unsigned 8-bit samples rest at 128: 0 becomes -1, 128 becomes 0 and 255 becomes 127/128.
    out[i] = (static_cast<float>(m_bytes[m_used++]) - 128.0f) / 128.0f;
  }
}

bool write_timecode_soundtrack(const timecode_soundtrack_t& track, const std::string& path, double& covered) {
  hokuva::timecode_wav_t settings;
  settings.m_fps = track.fps;
  settings.m_lead_in_s = track.lead_in;
  settings.m_duration_s = track.duration;
  settings.m_sample_rate = hokuva_media::soundtrack_t::rate;
  settings.m_timecode_channel = 1;
  settings.m_name = path;  // the file written is a temporary one beside it

  hokuva::music_reader_t reader;
  std::unique_ptr<music_feed_t> feed;
  std::size_t done = 0;
  std::vector<float> stereo;
  if (!track.music.empty()) {
    auto decoder = std::make_unique<hokuva_media::soundtrack_t>();
    // The decoder names the file and its fault itself.
    if (!decoder->open(track.music)) return false;
    if (track.to_music_end)
      settings.m_duration_s = std::max(settings.m_duration_s, track.music_offset + decoder->duration());
    feed = std::make_unique<music_feed_t>(std::move(decoder),
                                          std::llround(track.music_offset * settings.m_sample_rate));
    // Asked from show time 0 on; both ears of the music in one channel.
    reader = [&](float* out, std::size_t count) {
      stereo.assign(2 * count, 0.0f);
      feed->add(stereo, done, count);
      for (std::size_t i = 0; i < count; ++i) out[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
      done += count;
      return count;
    };
  }
  covered = settings.m_duration_s;
  // Written beside OUT and renamed onto it once whole; its errors name OUT.
  return hokuva::write_timecode_wav(path, settings, reader);
}

}  // namespace hokuva_render
