/*
 * Decodes a whole soundtrack, alone or followed by playback through a music stream, and prints
 * what it observed for the parent process to read. Both scenarios reuse one buffer of 4096 stereo
 * frames, so decoded audio does not pile up in the peak memory they report.
 */
#include "music_scenarios.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

#include "music_source.h"

namespace audio_test {

int long_music() {
  const char* file = std::getenv("HOKUVA_AUDIO_FILE");
  hokuva_media::soundtrack_t track;
  if (!track.open(file ? file : "")) return 1;
  std::vector<float> piece(2 * 4096);
  std::uint64_t frames = 0;
  while (const std::size_t n = track.read(piece.data(), 4096)) frames += n;
  std::cout << "frames " << frames << "\n";

  // The counting loop left the decoder at its end.
  track.seek(0);
  // Declared before music, so it is destroyed after the stream opened on it.
  track_source source(track);
  libwave::music_t music;
  if (!music.open(&source)) return 1;
  music.play();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  music.seek(track.duration() - 1.5);
  // 1.5 seconds remain; 500 waits of 10 ms allow about 5, so a stream that never ends cannot hang
  // the run.
  for (int i = 0; i < 500 && !music.ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::cout << "ended " << music.ended() << "\n";
  std::cout << "position " << music.position() << "\n";
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::cout << "peak_kb " << usage.ru_maxrss << "\n" << std::flush;
  return 0;
}

// Unlike long_music, a failed open still returns 0 and shows up as "opened 0".
int read_music() {
  const char* file = std::getenv("HOKUVA_AUDIO_FILE");
  hokuva_media::soundtrack_t track;
  const bool opened = track.open(file ? file : "");
  std::vector<float> piece(2 * 4096);
  std::uint64_t frames = 0;
  while (opened)
    if (const std::size_t n = track.read(piece.data(), 4096)) frames += n;
    else break;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::cout << "opened " << opened << "\nframes " << frames << "\npeak_kb " << usage.ru_maxrss << "\n" << std::flush;
  return 0;
}

}  // namespace audio_test
