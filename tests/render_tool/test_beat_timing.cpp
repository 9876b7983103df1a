// A cue at a bar of the music, analysed from the music itself: it bursts on
// that bar's first beat in the compiled show and in a rendered video, where
// the burst's sound is heard against the music's click.
#include <cstring>

#include "hokuva/music/beat_cache.h"
#include "hokuva/script/script.h"
#include "render_tool_support.h"

namespace {

using namespace render_tool_test;

constexpr int s_rate = 48000;
// Clicks at 120 a minute from 0.25 s, the first of every four louder and higher.
constexpr double s_first_beat = 0.25, s_period = 0.5;

// The left channel of a video's sound, decoded by ffmpeg at 48 kHz.
std::vector<float> decoded_left(const fs::path& dir, const std::string& file) {
  const run_t r = run_in(dir, "ffmpeg -v error -y -i " + quote(file) + " -vn -ac 2 -ar 48000 -f f32le decoded.raw");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string bytes = test_support::read_file(dir / "decoded.raw");
  std::vector<float> samples(bytes.size() / 4), left;
  std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
  for (std::size_t i = 0; i + 1 < samples.size(); i += 2) left.push_back(samples[i]);
  return left;
}

// 20 ms of a tone starting at full strength.
std::vector<float> tone(double hz) {
  std::vector<float> t(s_rate / 50);
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<float>(std::sin(2 * M_PI * hz * double(i) / s_rate));
  return t;
}

// Where `probe` correlates most with `signal` between samples low and high
// (unnormalised: a decaying click scores most at its start).
long best_lag(const std::vector<float>& signal, const std::vector<float>& probe, long low, long high) {
  long best = low;
  double best_score = -1.0;
  for (long lag = std::max(0L, low); lag <= high && lag + long(probe.size()) <= long(signal.size()); ++lag) {
    double dot = 0.0;
    for (std::size_t i = 0; i < probe.size(); ++i) dot += double(signal[lag + i]) * probe[i];
    if (dot > best_score) best_score = dot, best = lag;
  }
  return best;
}

TEST(BeatTiming, ACueAtBarNineBurstsOnTheNinthBarsFirstBeatInTheShowAndInTheVideo) {
  const fs::path dir = testdir();
  const std::string clicks =
      "st(0,mod(t+" + std::to_string(s_period - s_first_beat) + "," + std::to_string(s_period) + "));" +
      "st(6,eq(mod(floor((t-" + std::to_string(s_first_beat) + ")/" + std::to_string(s_period) + "),4),0));" +
      "gte(t," + std::to_string(s_first_beat) + ")*if(ld(6),0.9*sin(2*PI*1500*ld(0)),0.5*sin(2*PI*1000*ld(0)))" +
      "*exp(-ld(0)*150)*lt(ld(0),0.05)";
  const run_t made = run_in(dir, "ffmpeg -nostdin -v error -y -f lavfi -i " +
                                     test_support::shell_quote("aevalsrc='" + clicks + "':s=48000:d=24") +
                                     " -ac 2 clicks.wav");
  ASSERT_EQ(made.status, 0) << made.err;
  // The burst's sound: a 3 kHz tone, told apart from the clicks.
  const std::vector<float> burst = tone(3000);
  std::vector<short> pcm;
  for (float s : burst) pcm.push_back(static_cast<short>(20000 * s));
  write_wav(dir / "burst.wav", 1, s_rate, pcm);
  std::ofstream(dir / "bars.show.toml")
      << "[show]\nmusic = \"clicks.wav\"\n\n[site]\naudience = [[-300, -250], [300, -250]]\n"
         "[[site.position]]\nname = \"P\"\nat = [0, 0]\n\n[[cue]]\nat = \"bar 9.1\"\neffect = \"peony\"\n"
         "position = \"P\"\n";

  const double bar_nine = s_first_beat + 32 * s_period;
  hokuva::compiled_script_t script;
  ASSERT_TRUE(hokuva::compile_script_file((dir / "bars.show.toml").string(), script));
  ASSERT_EQ(script.cues.size(), 1u);
  EXPECT_NEAR(script.cues[0].effect_time, bar_nine, 0.005) << "in the compiled show";
  EXPECT_TRUE(fs::exists(hokuva::beats_path_for((dir / "bars.show.toml").string()))) << "the beat map is kept beside the script";

  const run_t r = render(dir, {"bars.show.toml", "--sound", "burst.wav", "--sound-model", "plain", "--from", "15",
                               "--to", "17.5", "--size", "64x48", "-q", "-o", "bars.mp4"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<float> left = decoded_left(dir, "bars.mp4");
  // Both near 1.25 s into the video (show time 16.25), searched over 150 ms either side.
  const long near = std::lround((bar_nine - 15) * s_rate), reach = s_rate * 15 / 100;
  const long click = best_lag(left, tone(1500), near - reach, near + reach);
  const long bang = best_lag(left, burst, near - reach, near + reach);
  EXPECT_NEAR(double(bang - click) / s_rate, 0.0, 0.005)
      << "burst heard at " << double(bang) / s_rate << " s, the click at " << double(click) / s_rate << " s";
}

}  // namespace
