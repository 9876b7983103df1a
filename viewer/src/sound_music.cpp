#include "sound_music.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "hokuva/viewer/clock.h"
#include "hokuva_media/soundtrack.h"
#include "libwave/music.h"
#include "viewwindow.h"

namespace hokuva {

namespace {

class track_source_t : public libwave::music_source_t {
 public:
  explicit track_source_t(hokuva_media::soundtrack_t& track) : m_track(track) {}
  unsigned rate() const override { return hokuva_media::soundtrack_t::rate; }
  std::size_t read(float* out, std::size_t frames) override { return m_track.read(out, frames); }
  bool seek(double seconds) override { return m_track.seek(seconds); }
  bool failed() const override { return m_track.failed(); }

 private:
  hokuva_media::soundtrack_t& m_track;
};

// Further apart than this, the show has been moved (seek, Enter, a step):
// the music is sent after it.
constexpr double s_jump = 0.1;

}  // namespace

std::unique_ptr<soundtrack_player_t> open_music(const std::string& path, float offset) {
  auto st = std::make_unique<soundtrack_player_t>();
  if (!st->track.open(path)) return nullptr;
  st->offset = offset;
  st->source = std::make_unique<track_source_t>(st->track);
  return st;
}

void follow_music(ViewWindow& w) {
  soundtrack_player_t* st = w.m_music.get();
  if (!st || st->unplayable) return;
  libwave::music_t& music = st->music;
  // Without an output the show plays on its own clock (sound is off).
  if (!st->opened && !(st->opened = music.open(st->source.get()))) {
    st->unplayable = true;
    return;
  }
  const double target = static_cast<double>(w.current_show_time()) - st->offset;
  const double length = st->track.duration();
  const bool before = target < 0, after = length > 0 && target >= length;
  if (w.m_clock.paused() || w.m_clock.speed() != 1.0f || before || after || w.m_options.mute) {
    if (music.playing()) music.pause();
    st->settling = false;
    return;
  }
  auto send_to = [&](double t) {
    music.seek(t);
    st->settling = true;
    st->sent_to = t;
  };
  if (!music.playing()) {
    send_to(target);
    music.play();
    return;
  }
  const double heard = music.position();
  if (std::fabs(heard - target) > s_jump) {
    if (!music.ended() || target < heard) send_to(target);
    return;
  }
  if (st->settling && heard > st->sent_to) st->settling = false;
  if (music.ended()) return;  // cut short: the show goes on by its own clock
  // The master clock: show time = the position heard + the offset.
  const double shown_us = (heard + st->offset) * 1000000.0;
  w.m_clock.follow(shown_us, clock_now());
}

}  // namespace hokuva
