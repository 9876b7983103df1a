// A video's sound track with a soundtrack under it, and its launch and burst
// sounds as heard from the camera: decoded back with ffmpeg and compared with
// the sources made by sox.
#include <cstring>

#include "hokuva/show/loadsave.h"
#include "render_tool_support.h"

namespace {

using namespace render_tool_test;

constexpr int s_rate = 48000;

struct stereo_t {
  std::vector<float> left, right;
};

// Any sound file decoded by ffmpeg to stereo float at 48 kHz.
stereo_t decoded_stereo(const fs::path& dir, const std::string& file) {
  const run_t r = run_in(dir, "ffmpeg -v error -y -i " + quote(file) + " -vn -ac 2 -ar 48000 -f f32le decoded.raw");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string bytes = test_support::read_file(dir / "decoded.raw");
  std::vector<float> samples(bytes.size() / 4);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
  stereo_t s;
  for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
    s.left.push_back(samples[i]);
    s.right.push_back(samples[i + 1]);
  }
  return s;
}

// How far the sound stream runs ahead of the pictures: the encoder's priming
// samples where the container keeps them (Matroska) and the pictures start later.
double sound_lead(const fs::path& dir, const std::string& file) {
  auto start = [&](const char* stream) {
    const run_t r = run_in(dir, std::string("ffprobe -v error -select_streams ") + stream +
                                    " -show_entries stream=start_time -of csv=p=0 " + quote(file));
    EXPECT_EQ(r.status, 0) << r.err;
    return std::stod(r.out);
  };
  return start("v:0") - start("a:0");
}

void write_silence(const fs::path& path) { write_wav(path, 1, s_rate, std::vector<short>(480, 0)); }

// A loud 20 ms tone that starts at full strength.
void write_loud_click(const fs::path& path) {
  std::vector<short> samples(960);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<short>(30000 * std::sin(2 * M_PI * 1000 * static_cast<double>(i) / s_rate));
  write_wav(path, 1, s_rate, samples);
}

// The lag of `probe` in `signal` within `low`..`high` samples, and the
// normalised correlation there.
std::pair<long, double> best_lag(const std::vector<float>& signal, const std::vector<float>& probe, long low,
                                 long high) {
  double probe_energy = 0.0;
  for (float p : probe) probe_energy += static_cast<double>(p) * p;
  std::pair<long, double> best{low, -1.0};
  for (long lag = std::max(0L, low); lag <= high; ++lag) {
    if (lag + static_cast<long>(probe.size()) > static_cast<long>(signal.size())) break;
    double dot = 0.0, energy = 0.0;
    for (std::size_t i = 0; i < probe.size(); ++i) {
      dot += static_cast<double>(signal[lag + i]) * probe[i];
      energy += static_cast<double>(signal[lag + i]) * signal[lag + i];
    }
    const double score = energy > 0.0 ? dot / std::sqrt(energy * probe_energy) : 0.0;
    if (score > best.second) best = {lag, score};
  }
  return best;
}

struct music_case_t {
  const char* name;
  std::vector<std::string> args;
  double noise_at;  // seconds into the video where the soundtrack's noise begins
};

// Cases print as their names.
void PrintTo(const music_case_t& c, std::ostream* os) { *os << c.name; }

class MusicInTheVideo : public ::testing::TestWithParam<music_case_t> {};

TEST_P(MusicInTheVideo, IsFoundByCrossCorrelationAtItsOffsetToTheMillisecond) {
  const fs::path dir = testdir();
  // Half a second of silence, half a second of noise, then silence.
  const run_t made = run_in(dir, "sox -n -r 48000 -c 2 music.wav synth 0.5 whitenoise vol 0.3 pad 0.5 1");
  ASSERT_EQ(made.status, 0) << made.err;
  write_silence(dir / "silent.wav");
  std::vector<std::string> args{"single", "--sound", "silent.wav", "--music", "music.wav", "--size", "64x48",
                                "-q",     "-o",      "music.mkv"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const run_t r = render(dir, args);
  ASSERT_EQ(r.status, 0) << r.err;
  const stereo_t source = decoded_stereo(dir, "music.wav");
  const std::vector<float> noise(source.left.begin() + s_rate / 2, source.left.begin() + s_rate);
  const stereo_t video = decoded_stereo(dir, "music.mkv");
  const long expected = std::lround((GetParam().noise_at + sound_lead(dir, "music.mkv")) * s_rate);
  // Searched over 100 ms either side: wider than any frame's worth of error.
  const auto [lag, score] = best_lag(video.left, noise, expected - s_rate / 10, expected + s_rate / 10);
  // Lossy coding keeps only the rough waveform of noise; elsewhere the score is near 0.
  EXPECT_GT(score, 0.7) << "correlation";
  EXPECT_NEAR(lag, expected, s_rate / 1000) << "found at " << static_cast<double>(lag) / s_rate << " s";
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, MusicInTheVideo,
    ::testing::Values(music_case_t{"StartingAtShowTimeZero", {"--to", "2"}, 0.5},
                      music_case_t{"StartingLater", {"--music-offset", "1.25", "--to", "3"}, 1.75},
                      music_case_t{"StartedBeforeTheShow", {"--music-offset", "-0.3", "--to", "2"}, 0.2},
                      music_case_t{"InARenderFromLaterOn", {"--music-offset", "1", "--from", "1.2", "--to", "3"}, 0.3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MusicInTheVideo, AMissingOrNonAudioSoundtrackIsNamedInOneLineAndNothingIsWritten) {
  const fs::path dir = testdir();
  std::ofstream(dir / "text.ogg") << "words, not sound\n";
  for (const char* music : {"missing.flac", "text.ogg"}) {
    const run_t r = render(dir, {"single", "--music", music, "--size", "64x48", "-o", "out.mp4"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(music), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out.mp4"));
  }
}

// A shell that bursts where it was launched: it rises and falls back in its second.
hokuva::firework_t shell_at(float x, float launch) {
  hokuva::firework_t f;
  f.position = {x, 0.0f, 0.0f};
  f.launchtime = launch;
  f.velocity = {0.0f, 0.0f, 4.9f};
  f.bursttime = 1.0f;
  f.size = 1.0f;
  f.drag = 1.0f;
  f.color = {1.0f, 1.0f, 1.0f, 1.0f};
  hokuva::powder_t body{0.0f, 1.0f, 1.0f, {hokuva::film_t{1.0f, f.color, f.color}}};
  f.fires.push_back(hokuva::fire_t{{0.0f, 0.0f, 1.0f}, 5.0f, {body}});
  return f;
}

// Where a sound begins after 100 ms of quiet, in seconds.
std::vector<double> onsets(const std::vector<float>& samples) {
  const std::size_t window = 96;  // 2 ms
  std::vector<double> found;
  std::size_t quiet = 0;
  for (std::size_t start = 0; start + window <= samples.size(); start += window) {
    double energy = 0.0;
    for (std::size_t i = start; i < start + window; ++i) energy += samples[i] * samples[i];
    const double rms = std::sqrt(energy / window);
    if (rms > 0.02 && quiet * window >= 4800) found.push_back(static_cast<double>(start) / s_rate);
    quiet = rms < 0.005 ? quiet + 1 : 0;
  }
  return found;
}

// The camera 343 units in front of the launch point, on the ground, looking at it.
const std::vector<std::string> s_camera{"--camera", "0,-343,0", "--target", "0,0,0"};

TEST(SoundModel, SpatialHearsAShell343UnitsAwayOneSecondLatePlainAtItsInstant) {
  const fs::path dir = testdir();
  ASSERT_TRUE(hokuva::save((dir / "one.txt").c_str(), {shell_at(0.0f, 0.5f)}));
  write_loud_click(dir / "click.wav");
  const double sounds[] = {0.5, 1.5};  // launch and burst
  for (const char* model : {"plain", "spatial"}) {
    std::vector<std::string> args{"one.txt", "--sound", "click.wav", "--sound-model", model, "--to", "3.5",
                                  "--size",  "64x48",   "-q",        "-o",            "one.mkv"};
    args.insert(args.end(), s_camera.begin(), s_camera.end());
    const run_t r = render(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<double> found = onsets(decoded_stereo(dir, "one.mkv").left);
    const double late = (std::string(model) == "spatial" ? 1.0 : 0.0) + sound_lead(dir, "one.mkv");
    ASSERT_EQ(found.size(), std::size(sounds)) << model;
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(found[i], sounds[i] + late, 0.010) << model << " sound " << i;
  }
}

double energy(const std::vector<float>& s, double from, double to) {
  double sum = 0.0;
  for (long i = std::lround(from * s_rate); i < std::lround(to * s_rate) && i < static_cast<long>(s.size()); ++i)
    sum += static_cast<double>(s[i]) * s[i];
  return sum;
}

TEST(SoundModel, SpatialPutsAShellOnTheCamerasLeftInTheLeftEarAndOneOnItsRightInTheRight) {
  const fs::path dir = testdir();
  // Left of the camera first, then right; each heard about 1.16 s late.
  ASSERT_TRUE(hokuva::save((dir / "sides.txt").c_str(), {shell_at(-200.0f, 0.5f), shell_at(200.0f, 4.0f)}));
  write_loud_click(dir / "click.wav");
  std::vector<std::string> args{"sides.txt", "--sound", "click.wav", "--sound-model", "spatial", "--to", "7.5",
                                "--size",    "64x48",   "-q",        "-o",            "sides.mkv"};
  args.insert(args.end(), s_camera.begin(), s_camera.end());
  const run_t r = render(dir, args);
  ASSERT_EQ(r.status, 0) << r.err;
  const stereo_t sound = decoded_stereo(dir, "sides.mkv");
  const double left_shell_left = energy(sound.left, 1.0, 3.5), left_shell_right = energy(sound.right, 1.0, 3.5);
  const double right_shell_left = energy(sound.left, 4.5, 7.0), right_shell_right = energy(sound.right, 4.5, 7.0);
  EXPECT_GT(left_shell_left, 2.0 * left_shell_right);
  EXPECT_GT(right_shell_right, 2.0 * right_shell_left);
  EXPECT_GT(left_shell_right, 0.0);  // panned, not cut off
}

}  // namespace
