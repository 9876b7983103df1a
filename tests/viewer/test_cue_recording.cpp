// Recording while the show plays: keys sent to the real viewer window add
// cues to the script at the playhead (or on the nearest beat) and markers
// to its .beats file, the script keeps its comments, and Ctrl+Z takes them
// out again. The clock is driven by the test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cue_recording.h"
#include "hokuva/music/beat_cache.h"
#include "hokuva/music/beats_file.h"
#include "hokuva/script/script.h"
#include "test_support/run_program.h"
#include "viewer_fixture.h"

namespace {

namespace fs = std::filesystem;
using viewer_test::Viewer;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The music's beat by hand: 120 a minute, bar 1.1 at 0.5 s.
const std::string s_script =
    "# Recorded into while it plays\n[show]\ntitle = \"Recording\"\nmusic = \"song.wav\"\n\n"
    "[music]\ntempo = 120   # by hand\ndownbeat = 0.5\n\n"
    "[site]\naudience = [[-200, -150], [200, -150]]\n"
    "[[site.position]]\nname = \"B1\"\nat = [0, 0]\n[[site.position]]\nname = \"B2\"\nat = [20, 0]\n\n"
    "[[cue]]  # the opening\nat = \"bar 9.1\"\neffect = \"peony\"\nposition = \"B1\"\n";

class CueRecording : public Viewer {
 protected:
  fs::path m_dir = fs::path(folder()) / "recording";
  fs::path m_script = m_dir / "rec.show.toml";

  void SetUp() override {
    Viewer::SetUp();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    const auto r = test_support::run_program(
        "sox", {"-n", "-r", "44100", "-c", "1", "-b", "16", (m_dir / "song.wav").string(), "synth", "24",
                "sine", "220", "vol", "0.2"},
        m_dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::ofstream(m_script, std::ios::binary) << s_script;
  }

  // The script as it stands, compiled.
  hokuva::compiled_script_t compiled() {
    hokuva::compiled_script_t s;
    hokuva::compile_options_t quiet;
    quiet.report = false;
    EXPECT_TRUE(hokuva::compile_script_file(m_script.string(), s, quiet));
    return s;
  }

  // A key while playing at show time t: the clock stands still from the
  // seek to the key, as it does within one frame.
  void key_at(double t, unsigned char key) {
    view->seek(static_cast<float>(t));
    view->idle();
    view->keyboard(key, 0, 0);
  }

  // True when one cue of the script bursts within one frame of time t.
  static bool cue_near(const hokuva::compiled_script_t& s, const std::string& effect, double t) {
    for (const auto& c : s.cues)
      if (c.effect == effect && std::abs(c.effect_time - t) <= 1.0 / 60) return true;
    return false;
  }
};

TEST_F(CueRecording, KeysAddCuesAndMarkersWhilePlayingAndUndoTakesThemOut) {
  open({"--window", "--mute", m_script.string()});
  ASSERT_FALSE(view->m_clock.paused());
  const std::size_t shells = shells_played().size();
  ASSERT_GT(shells, 0u);
  // The beat map was made at the start and is read, not made again, by every compile after it.
  const fs::path beats = hokuva::beats_path_for(m_script.string());
  struct stat made {};
  ASSERT_EQ(stat(beats.c_str(), &made), 0);
  const std::string beats_made = read(beats);

  // E picks the next effect, K a calibre, P the next position.
  view->keyboard('e', 0, 0);
  view->keyboard('k', 0, 0);
  view->keyboard('k', 0, 0);
  view->keyboard('p', 0, 0);
  const hokuva::recording_t& r = view->m_recording;
  const std::string effect = r.effects[1];
  EXPECT_EQ(r.positions[r.position], "B2");
  EXPECT_FLOAT_EQ(r.calibres[r.calibre], 75.0f);
  EXPECT_EQ(r.summary(), "record " + effect + " 75 mm at B2, snap off");

  key_at(6.3, 'c');
  EXPECT_NE(read(m_script).find("at = \"0:06.300\""), std::string::npos) << read(m_script);
  auto s = compiled();
  EXPECT_TRUE(cue_near(s, effect, 6.3)) << "at the playhead";
  EXPECT_EQ(shells_played().size(), hokuva::make_show(s).size()) << "played at once";
  EXPECT_GT(shells_played().size(), shells);
  EXPECT_FALSE(view->m_clock.paused());
  struct stat after {};
  ASSERT_EQ(stat(beats.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, made.st_ino) << "the .beats file is not written again";
  EXPECT_EQ(read(beats), beats_made);

  // B snaps to the nearest beat: 7.4 s is nearest the beat at 7.5 s, bar 4.3.
  view->keyboard('b', 0, 0);
  key_at(7.4, 'c');
  EXPECT_NE(read(m_script).find("at = \"bar 4.3\""), std::string::npos);
  s = compiled();
  EXPECT_TRUE(cue_near(s, effect, 7.5));
  EXPECT_EQ(shells_played().size(), hokuva::make_show(s).size());

  // M drops a marker into the .beats file, snapped as well.
  const std::string beats_before = read(beats);
  key_at(3.1, 'm');
  hokuva::beat_map_t map;
  ASSERT_TRUE(hokuva::read_beats_file(beats.string(), map));
  ASSERT_EQ(map.markers.size(), 1u);
  EXPECT_EQ(map.markers[0].name, "m1");
  EXPECT_NEAR(map.markers[0].time, 3.0, 1e-9);
  EXPECT_EQ(read(beats).substr(0, beats_before.size()), beats_before) << "the file's own lines stay";
  ASSERT_TRUE(view->m_recording.beats);
  EXPECT_EQ(view->m_recording.beats->markers.size(), 1u) << "the viewer's map has it at once";

  // The script keeps its comments and layout: the recorded cues come after it.
  EXPECT_EQ(read(m_script).substr(0, s_script.size()), s_script);

  // Ctrl+Z, three times: the marker, then the cues, in the reverse order.
  view->keyboard(26, 0, 0);
  EXPECT_EQ(read(beats), beats_before);
  view->keyboard(26, 0, 0);
  EXPECT_EQ(read(m_script).find("bar 4.3"), std::string::npos);
  EXPECT_NE(read(m_script).find("0:06.300"), std::string::npos);
  view->keyboard(26, 0, 0);
  EXPECT_EQ(read(m_script), s_script) << "byte for byte as before";
  EXPECT_EQ(shells_played().size(), shells);
  view->keyboard(26, 0, 0);
  EXPECT_EQ(view->m_recording.told, "nothing recorded to undo");
  EXPECT_EQ(read(m_script), s_script);
}

// A script whose first shell is lit before its time 0 plays with a pre-roll:
// a cue recorded at show time t is written at the script's time t less it,
// and the show stays at the same moment of the script after the reload.
TEST_F(CueRecording, ACueRecordedInAShowWithAPrerollBurstsWhereItWasRecorded) {
  std::string text = s_script;
  text.replace(text.find("at = \"bar 9.1\""), std::string("at = \"bar 9.1\"").size(), "at = 1.0");
  std::ofstream(m_script, std::ios::binary) << text;
  open({"--window", "--mute", m_script.string()});
  const double before = view->m_recording.preroll;
  ASSERT_GT(before, 3.0) << "the peony at 1.0 s lifts for longer than that";
  key_at(before + 2.0, 'c');
  EXPECT_NE(read(m_script).find("at = \"0:02.000\""), std::string::npos) << read(m_script);
  const auto s = compiled();
  EXPECT_TRUE(cue_near(s, view->m_recording.effects[0], s.preroll + 2.0));
  EXPECT_EQ(view->m_recording.preroll, s.preroll);
  EXPECT_NEAR(view->current_show_time(), s.preroll + 2.0, 0.01);
}

TEST_F(CueRecording, TDAndUndoSetTheBeatAndBarOneByHand) {
  open({"--window", "--mute", m_script.string()});
  const fs::path beats = hokuva::beats_path_for(m_script.string());
  const std::string beats_made = read(beats);
  // Taps a little behind the beats from 2 s on, then bar 1 a beat later.
  for (double t : {2.04, 2.54, 3.04, 3.54}) key_at(t, 't');
  key_at(1.02, 'd');
  EXPECT_EQ(view->m_recording.told, "added downbeat at 0:01.020");
  EXPECT_NE(read(beats).find("\ntap 2.040\n"), std::string::npos) << read(beats);
  ASSERT_TRUE(view->m_recording.beats);
  const hokuva::beat_map_t& map = *view->m_recording.beats;
  ASSERT_NE(hokuva::find_beat(map, 1, 1), nullptr);
  EXPECT_NEAR(hokuva::find_beat(map, 1, 1)->time, 1.0, 1e-9) << "bar 1 where D was pressed";
  ASSERT_NE(hokuva::find_beat(map, 1, 3), nullptr);
  EXPECT_NEAR(hokuva::find_beat(map, 1, 3)->time, 2.04, 1e-9) << "a tapped beat";
  // The overlay numbers the bars.
  const hokuva::music_strip_t& strip = view->overlay().music();
  const auto one = std::find_if(strip.beats.begin(), strip.beats.end(), [](const auto& b) { return b.downbeat; });
  ASSERT_NE(one, strip.beats.end());
  EXPECT_EQ(one->bar, 1) << "the first downbeat is bar 1";
  // The cue at bar 9.1 follows: a beat later than before.
  EXPECT_TRUE(cue_near(compiled(), "peony", 1.0 + 8 * 4 * 0.5));
  for (int k = 0; k < 5; ++k) view->keyboard(26, 0, 0);
  EXPECT_EQ(read(beats), beats_made);
  EXPECT_NEAR(hokuva::find_beat(*view->m_recording.beats, 1, 1)->time, 0.5, 1e-9);
}

TEST_F(CueRecording, KOffersOnlyTheCalibresTheChosenEffectIsMadeIn) {
  open({"--window", "--mute", m_script.string()});
  const hokuva::recording_t& r = view->m_recording;
  auto offered = [&] {
    std::vector<float> seen;
    for (std::size_t k = 0; k < r.calibres.size(); ++k) {
      seen.push_back(r.calibres[r.calibre]);
      view->keyboard('k', 0, 0);
    }
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    return seen;
  };
  EXPECT_EQ(offered(), (std::vector<float>{0, 50, 75, 100, 125, 150, 200, 300})) << r.effects[r.effect];
  // A candle is made from 20 to 75 mm.
  while (r.effects[r.effect] != "candle") view->keyboard('e', 0, 0);
  EXPECT_EQ(offered(), (std::vector<float>{0, 20, 30, 50, 75}));
  // 20 mm chosen, then a shell: its own calibre, since no shell is made that small.
  while (r.calibres[r.calibre] != 20.0f) view->keyboard('k', 0, 0);
  while (r.effects[r.effect] != "peony") view->keyboard('e', 0, 0);
  EXPECT_EQ(r.calibres[r.calibre], 0.0f);
  // Every calibre offered makes a cue that compiles.
  for (std::size_t k = 0; k < 3; ++k) {
    view->keyboard('k', 0, 0);
    key_at(4.0 + double(k), 'c');
    EXPECT_EQ(view->m_script_error, "") << r.summary();
  }
  EXPECT_EQ(compiled().cues.size(), 4u);
}

// A cue pressed so early that its lift begins before the show gives the
// show a pre-roll; a script that may not be written is said in the overlay
// and left as it was.
TEST_F(CueRecording, ACueTooEarlyGivesAPrerollAndAReadOnlyScriptIsRefusedInTheOverlay) {
  open({"--window", "--mute", m_script.string()});
  const hokuva::recording_t& r = view->m_recording;
  while (r.effects[r.effect] != "peony") view->keyboard('e', 0, 0);
  key_at(0.5, 'c');
  EXPECT_EQ(r.told, "added cue at 0:00.500");
  EXPECT_GT(compiled().preroll, 0.0) << "the peony's lift begins before the script's time 0";
  view->keyboard(26, 0, 0);  // Ctrl+Z
  EXPECT_EQ(read(m_script), s_script);

  ASSERT_EQ(::chmod(m_script.c_str(), 0444), 0);
  key_at(8.0, 'c');
  EXPECT_EQ(r.told, "cue not recorded: the script is read-only");
  EXPECT_EQ(read(m_script), s_script);
  EXPECT_EQ(fs::status(m_script).permissions() & fs::perms::all, fs::perms(0444));
  EXPECT_EQ(shells_played().size(), hokuva::make_show(compiled()).size());
}

// A script opened through a link is recorded into at the file the link
// names, which keeps its mode; the link stays a link.
TEST_F(CueRecording, AScriptOpenedThroughALinkIsRecordedIntoItsFile) {
  ASSERT_EQ(::chmod(m_script.c_str(), 0640), 0);
  const fs::path link = m_dir / "linked.show.toml";
  fs::create_symlink(m_script.filename(), link);
  open({"--window", "--mute", link.string()});
  key_at(8.0, 'c');
  EXPECT_EQ(view->m_recording.told, "added cue at 0:08.000");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(read(m_script).find("at = \"0:08.000\""), std::string::npos);
  EXPECT_EQ(fs::status(m_script).permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_EQ(compiled().cues.size(), 2u);
}

TEST_F(CueRecording, TheOverlayTellsBarAndBeatAndDrawsTheMusic) {
  open({"--window", "--mute", m_script.string()});
  const hokuva::music_strip_t& strip = view->overlay().music();
  EXPECT_FALSE(strip.wave.empty()) << "the waveform";
  EXPECT_NEAR(strip.length, 24.0f, 0.05f);
  ASSERT_GE(strip.beats.size(), 20u);
  EXPECT_FLOAT_EQ(strip.beats[1].time, 0.5f);
  EXPECT_TRUE(strip.beats[1].downbeat) << "bar 1.1";
  EXPECT_FALSE(strip.beats[2].downbeat);
  ASSERT_EQ(strip.cues.size(), 1u);
  EXPECT_NEAR(strip.cues[0], 16.5f, 1e-4f) << "the cue at bar 9.1";
  // Drawn with the overlay shown, paused on a moment: the waveform's colour
  // and the cue's green tick in the bottom rows, above the timeline's own.
  view->keyboard('h', 0, 0);
  key_at(4.6, ' ');
  const std::vector<unsigned char> pixels = frame();
  auto count = [&](unsigned char r, unsigned char g, unsigned char b) {
    std::size_t n = 0;
    for (int y = 0; y < 90 && y < view->m_window.height; ++y)
      for (int x = 0; x < view->m_window.width; ++x) {
        const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * view->m_window.width + x) * 4];
        // Within a blend of antialiased edges.
        n += std::abs(p[0] - r) < 24 && std::abs(p[1] - g) < 24 && std::abs(p[2] - b) < 24;
      }
    return n;
  };
  EXPECT_GT(count(90, 150, 200), 20u) << "the waveform";
  EXPECT_GT(count(120, 255, 120), 2u) << "the cue's tick";
  ASSERT_TRUE(view->m_recording.beats);
  const hokuva::beat_t* b = hokuva::beat_at_or_before(*view->m_recording.beats, 4.6);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(hokuva::bar_beat_text(*b), "bar 3.1");
}

TEST(BeatsForRecording, NearestAndCurrentBeatsAndMarkerNames) {
  hokuva::beat_map_t map;
  for (int k = 0; k < 8; ++k) map.beats.push_back({0.5 + 0.5 * k, 0, 1});
  hokuva::number_beats(map.beats, 0, 4);
  struct case_t {
    double t;
    const char* nearest;
    const char* current;  // "" for none
  };
  const case_t cases[] = {{0.0, "bar 1.1", ""},      {0.74, "bar 1.1", "bar 1.1"}, {0.76, "bar 1.2", "bar 1.1"},
                          {2.5, "bar 2.1", "bar 2.1"}, {99, "bar 2.4", "bar 2.4"}};
  for (const case_t& c : cases) {
    EXPECT_EQ(hokuva::bar_beat_text(*hokuva::nearest_beat(map, c.t)), c.nearest) << c.t;
    const hokuva::beat_t* now = hokuva::beat_at_or_before(map, c.t);
    EXPECT_EQ(now ? hokuva::bar_beat_text(*now) : "", c.current) << c.t;
  }
  EXPECT_EQ(hokuva::nearest_beat(hokuva::beat_map_t{}, 1.0), nullptr);
  EXPECT_EQ(hokuva::new_marker_name(map), "m1");
  map.markers = {{"m1", 1}, {"m3", 2}};
  EXPECT_EQ(hokuva::new_marker_name(map), "m2");
  EXPECT_EQ(hokuva::marker_line("m2", 3.25), "marker m2 3.250\n");
}

}  // namespace
