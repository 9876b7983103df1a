// The soundtrack of the viewer: opened before the window, then followed every
// frame. While it plays at speed 1 it is the master clock: the show time is
// set from the position the device reports.
#pragma once
#include <string>

namespace hokuva {

class ViewWindow;

// Reads the soundtrack's header; false after one line saying what is wrong.
bool open_music(const std::string& path, float offset);
// Whether a soundtrack is open, and the file it was opened from.
bool music_open();
std::string music_path();
// Another soundtrack in place of the open one (a script's music changed on
// disk): the old one stops; false, and the old one plays on, when the new
// one cannot be opened.
bool replace_music(const std::string& path, float offset);
// Stops and forgets the soundtrack: the viewer plays on without one.
void close_music();
// Before the frame's show time is read: the music follows pause, seeks,
// Enter and speed (silent at speeds other than 1), and sets the show clock.
void follow_music(ViewWindow& window);
// The music has been sent to a new time and is not heard there yet: the show
// clock stands still until it is, so nothing is started ahead of it.
bool music_settling();

}  // namespace hokuva
