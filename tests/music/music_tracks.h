// Music with known beats, made by ffmpeg at test time: clicks, a kick with
// off-beat hi-hats, a drum pattern, at one tempo or changing tempo once.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace music_test {

enum class voice_t { clicks, kick_and_hats, drums };

struct track_t {
  voice_t voice = voice_t::clicks;
  double bpm = 120;
  double seconds = 20;
  double change_at = 0;     // when above 0, the tempo becomes second_bpm here (on a beat)
  double second_bpm = 0;
  int beats_per_bar = 4;
  int first_downbeat = 0;   // index of the first accented beat
  double hat_level = 0.35;  // off-beat hi-hats, of kick_and_hats and drums
};

// The track written to `path` (its extension picks the format).
void make_track(const track_t& track, const std::filesystem::path& path);
// Where its beats are.
std::vector<double> true_beats(const track_t& track);
// A folder of the running test's own, emptied.
std::filesystem::path testdir();

}  // namespace music_test
