/*
 * Synthesises test music whose beats are known exactly, and lists those beats for comparison. One
 * track description feeds both sides: it becomes a formula that ffmpeg renders to a file, and the
 * same tempo arithmetic yields the beat times. A change to the timing on one side must be made on
 * the other too, or the list no longer describes the sound.
 */
#include "music_tracks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <sstream>

#include "test_support/run_program.h"

namespace music_test {

namespace {

// An aevalsrc expression. Registers: 0 time since the beat, 1 time since the
// off-beat, 2 beat index from the start, 3 in the first stretch, 4 beat
// period, 5 odd beat, 6 downbeat. random() keeps its state in registers 8, 9.
std::string expression(const track_t& t) {
  const double p1 = 60 / t.bpm;
  // Without a tempo change the switch lies a second past the end, so the first stretch covers the
  // whole track.
  const double change = t.change_at > 0 ? t.change_at : t.seconds + 1;
  const double p2 = t.change_at > 0 ? 60 / t.second_bpm : p1;
  // The second stretch goes on counting from here: a change at 10 s with 120 beats per minute
  // gives 10 / 0.5 = 20.
  const long first_count = std::lround(change / p1);
  std::ostringstream e;
  // The default of six digits would round a period such as 60/130, and the error would grow with
  // every beat.
  e.precision(12);
  // Register 3 is set first because the others read it. Adding 64 bars keeps the downbeat's mod
  // from going negative: with 4 beats per bar and first downbeat 2, beat 0 gives 254 mod 4 = 2 and
  // beat 2 gives 0.
  e << "st(3,lt(t," << change << "));"
    << "st(4,if(ld(3)," << p1 << "," << p2 << "));"
    << "st(0,if(ld(3),mod(t," << p1 << "),mod(t-" << change << "," << p2 << ")));"
    << "st(2,if(ld(3),floor(t/" << p1 << "),floor((t-" << change << ")/" << p2 << ")+" << first_count << "));"
    << "st(1,mod(t+ld(4)/2,ld(4)));"
    << "st(5,mod(ld(2),2));"
    << "st(6,eq(mod(ld(2)-" << t.first_downbeat << "+" << 64 * t.beats_per_bar << "," << t.beats_per_bar << "),0));";
  const std::string kick = "sin(2*PI*55*ld(0))*exp(-ld(0)*25)*lt(ld(0),0.2)";
  const std::string hats = std::to_string(t.hat_level) + "*(random(8)*2-1)*exp(-ld(1)*120)*lt(ld(1),0.04)";
  switch (t.voice) {
    case voice_t::clicks:
      e << "if(ld(6),0.9*sin(2*PI*1500*t),0.5*sin(2*PI*1000*t))*exp(-ld(0)*150)*lt(ld(0),0.05)";
      break;
    case voice_t::kick_and_hats:
      e << "(0.5+0.4*ld(6))*" << kick << "+" << hats;
      break;
    case voice_t::drums:
      // Even beats carry the kick, louder on a downbeat, and odd beats a burst of noise.
      e << "(1-ld(5))*(0.6+0.3*ld(6))*" << kick << "+ld(5)*0.6*(random(9)*2-1)*exp(-ld(0)*40)*lt(ld(0),0.12)+"
        << hats;
      break;
  }
  return e.str();
}

}  // namespace

void make_track(const track_t& track, const std::filesystem::path& path) {
  std::ostringstream source;
  source << "aevalsrc='" << expression(track) << "':s=48000:d=" << track.seconds;
  const auto r = test_support::run_program(
      "ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", source.str(), "-ac", "2", path.string()},
      path.parent_path());
  // A fatal failure returns only from this function; the calling test runs on.
  ASSERT_EQ(r.status, 0) << r.err;
}

std::vector<double> true_beats(const track_t& track) {
  std::vector<double> beats;
  const double p1 = 60 / track.bpm;
  const double change = track.change_at > 0 ? track.change_at : track.seconds;
  // Multiplying avoids summed rounding errors, and the margin leaves a beat at the change to the
  // second loop, which starts there.
  for (double t = 0; t < change - 1e-9; t = beats.size() * p1) beats.push_back(t);
  if (track.change_at > 0) {
    const double p2 = 60 / track.second_bpm;
    for (long k = 0; change + k * p2 < track.seconds - 1e-9; ++k) beats.push_back(change + k * p2);
  }
  // A beat in the last tenth of a second has too little of itself to hear.
  while (!beats.empty() && beats.back() > track.seconds - 0.1) beats.pop_back();
  return beats;
}

// Needs a running test, whose name it uses. A second call in the same test empties the folder
// again.
std::filesystem::path testdir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Parameterised names contain slashes, which would otherwise make nested folders.
  for (char& c : name)
    if (c == '/') c = '_';
  const auto dir = std::filesystem::temp_directory_path() / ("hokuva_music_" + std::to_string(getpid())) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace music_test
