// The soundtrack of the viewer: opened before the window, then followed every
// frame. While it plays at speed 1 it is the master clock: the show time is
// set from the position the device reports.
#pragma once
#include <memory>
#include <string>

#include "hokuva_media/soundtrack.h"
#include "libwave/music.h"

namespace hokuva {

class ViewWindow;

// A soundtrack opened for the window, which owns it.
struct soundtrack_player_t {
  // Members in this order: the stream stops before its decoder goes.
  hokuva_media::soundtrack_t track;
  std::unique_ptr<libwave::music_source_t> source;
  libwave::music_t music;
  float offset = 0;
  bool opened = false;
  bool unplayable = false;
  // The time the music was last sent to, until it is heard moving past it.
  bool settling = false;
  double sent_to = 0;
};

// Reads the soundtrack's header; null after one line saying what is wrong.
std::unique_ptr<soundtrack_player_t> open_music(const std::string& path, float offset);
// Before the frame's show time is read: the window's soundtrack, if it has
// one, follows pause, seeks, Enter and speed (silent at speeds other than
// 1), and sets the show clock.
void follow_music(ViewWindow& window);
// The music has been sent to a new time and is not heard there yet: the show
// clock stands still until it is, so nothing is started ahead of it.
inline bool music_settling(const soundtrack_player_t* music) { return music && music->settling; }

}  // namespace hokuva
