// Cue times against the script's music: bars, beats, markers and note-value
// steps through the beat map cached beside the script, and the [music]
// section's beat by hand. Analyses are counted through the analyser seam.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "hokuva/music/beats_file.h"
#include "hokuva/script/script.h"
#include "hokuva/script/script_beats.h"
#include "test_support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Compiles small scripts whose cue times are bars, beats, markers or note values and checks the
// seconds they come to. SetUp leaves a generated song.wav in the test's own folder; compile writes
// the script there and hands the compiler an analyser that fills in a fixed beat map and counts
// its calls in m_analyses. The map is then cached as show.show.beats in that folder, where it
// outlives a compile. Order therefore matters within a test: what an earlier compile cached
// decides whether a later one analyses again.
class ScriptBeats : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep parallel tests apart. Clearing the folder first matters
    // too, since a leftover .beats file would spoil the analysis count.
    m_dir = fs::temp_directory_path() /
            ("hokuva_script_beats_" + std::to_string(getpid())) / info->name();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    make_music(20);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  void make_music(int seconds) {
    const auto r = test_support::run_program(
        "sox", {"-n", "-r", "48000", "-c", "1", "-b", "16", (m_dir / "song.wav").string(), "synth",
                std::to_string(seconds), "sine", "440"},
        m_dir);
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // A stand-in analysis: 120 beats a minute, bar 1.1 at 0.5 s, a pickup beat at 0.
  hokuva::analyser_fn counting() {
    return [this](const std::string&, hokuva::beat_map_t& map, const hokuva::analysis_options_t& o) {
      ++m_analyses;
      map.duration = 20;
      map.tempo = 120;
      map.beats_per_bar = o.beats_per_bar;
      for (int k = 0; k < 40; ++k) map.beats.push_back({k * 0.5, 0, 1});
      // Index 1, at 0.5 s, becomes bar 1.1, which leaves index 0 as the pickup, bar 0.4. At four
      // beats to the bar the last three beats, indexes 37 to 39, fall in bar 10.
      hokuva::number_beats(map.beats, 1, o.beats_per_bar);
      map.tempos.push_back({0, 120});
      // Copied when the analysis runs, so a test must set m_unsure before its first compile; later
      // compiles take the ranges from the .beats file.
      map.unsure = m_unsure;
      return true;
    };
  }

  // Replaces the script but leaves the .beats file in place. The errors list receives warnings as
  // well, so a script that compiles can still add lines to it.
  bool compile(const std::string& body, hokuva::compiled_script_t& out,
               std::vector<std::string>* errors = nullptr) {
    const std::string path = (m_dir / "show.show.toml").string();
    std::ofstream(path) << body;
    std::vector<hokuva::script_diagnostic_t> diagnostics;
    hokuva::compile_options_t options;
    options.report = false;
    options.diagnostics = &diagnostics;
    options.analyse = counting();
    const bool ok = hokuva::compile_script_file(path, out, options);
    if (errors)
      for (const auto& d : diagnostics) errors->push_back(d.text());
    return ok;
  }

  static std::string site() {
    return "[site]\naudience = [[-500, -400], [500, -400]]\n"
           "[[site.position]]\nname = \"P\"\nat = [0, 0]\n"
           "[[site.position]]\nname = \"Q\"\nat = [30, 0]\n";
  }
  static std::string cue(const std::string& at, const std::string& more = "") {
    return "[[cue]]\nat = \"" + at + "\"\neffect = \"mine\"\nposition = \"P\"\n" + more;
  }

  fs::path m_dir;
  int m_analyses = 0;
  std::vector<hokuva::unsure_t> m_unsure;  // what the stand-in analysis is unsure of
};

// Beats are counted from bar 1.1 at 0.5 s. Bar 9.1 is 8 bars of 4 beats later, 0.5 + 32 * 0.5 =
// 16.5 s; a bar without a beat means its first, so bar 3 is 4.5 s and -0.1 makes it 4.4.
TEST_F(ScriptBeats, TimesFromBarsBeatsAndMarkersAfterTheMusicStart) {
  struct case_t {
    const char* at;
    double music_time;
  };
  const case_t cases[] = {
      {"bar 9.1", 0.5 + 32 * 0.5}, {"bar 2.3", 0.5 + 6 * 0.5},  {"beat 5", 0.5 + 4 * 0.5},
      {"bar 9.1 +0.25", 16.75},    {"bar 3 -0.1", 4.4},         {"bar 0.4", 0.0},
  };
  for (const case_t& c : cases) {
    hokuva::compiled_script_t s;
    std::vector<std::string> errors;
    ASSERT_TRUE(compile("[show]\nmusic = \"song.wav\"\nmusic_start = 2\n" + site() + cue(c.at), s,
                        &errors))
        << c.at << ": " << (errors.empty() ? "" : errors[0]);
    ASSERT_EQ(s.cues.size(), 1u);
    // The map runs on the music's clock and cues on the show's, so bar 9.1 lands at 2 + 16.5 =
    // 18.5 s.
    EXPECT_NEAR(s.cues[0].effect_time, 2 + c.music_time, 1e-9) << c.at;
    ASSERT_TRUE(s.beats);
    EXPECT_EQ(s.beats->beats.size(), 40u);
  }
  EXPECT_EQ(m_analyses, 1) << "the .beats file is read once it is written";
  EXPECT_TRUE(fs::exists(m_dir / "show.show.beats"));

  // A marker added to the .beats file is a time the script can name.
  hokuva::beat_map_t cached;
  ASSERT_TRUE(hokuva::read_beats_file((m_dir / "show.show.beats").string(), cached));
  cached.markers.push_back({"drop", 12.25});
  // Writing back the whole map that was read keeps whatever ties it to song.wav, so the next
  // compile accepts the edited file without a new analysis.
  ASSERT_TRUE(hokuva::write_beats_file((m_dir / "show.show.beats").string(), cached));
  hokuva::compiled_script_t s;
  ASSERT_TRUE(compile("[show]\nmusic = \"song.wav\"\nmusic_start = 2\n" + site() +
                          cue("marker:drop +0.25"),
                      s));
  EXPECT_NEAR(s.cues[0].effect_time, 2 + 12.5, 1e-9);
  EXPECT_EQ(m_analyses, 1);
}

TEST_F(ScriptBeats, AnalysedOnceUntilTheMusicChanges) {
  const std::string script = "[show]\nmusic = \"song.wav\"\n" + site() + cue("bar 2.1");
  hokuva::compiled_script_t s;
  ASSERT_TRUE(compile(script, s));
  ASSERT_TRUE(compile(script, s));
  EXPECT_EQ(m_analyses, 1);
  // Seconds and clock times alone never need the map.
  ASSERT_TRUE(compile("[show]\nmusic = \"song.wav\"\n" + site() + cue("0:03.000"), s));
  EXPECT_FALSE(s.beats);
  EXPECT_EQ(m_analyses, 1);
  make_music(21);
  ASSERT_TRUE(compile(script, s));
  EXPECT_EQ(m_analyses, 2);
  // script_beat_map hands out the map the compile used, or makes it the same way.
  hokuva::beat_map_t map;
  ASSERT_TRUE(hokuva::script_beat_map(s, map, counting()));
  EXPECT_EQ(map.beats.size(), 40u);
  EXPECT_EQ(m_analyses, 2);
}

// The two doubts reach differently far. Doubt about bar 1 affects times counted from it, so bar
// 9.1 at 16.5 s and beat 30 at 15 s are warned of though both lie outside 0 to 4.5 s. Quiet music
// matters only to a time inside its range, such as drop at 11 s. Intro, at 1 s, is not counted
// from bar 1 and stays silent.
TEST_F(ScriptBeats, CuesWhereTheAnalysisIsUnsureAreWarnedOf) {
  m_unsure = {{0.0, 4.5, "bar-1"}, {10.0, 12.0, "quiet"}};
  struct case_t {
    const char* at;
    const char* warning;  // what the warning says, or null for none
  };
  const case_t cases[] = {
      {"bar 9.1", "warning: 'bar 9.1' relies on the beat map where its analysis is unsure (where bar 1 falls, "
                  "0.000 to 4.500 s of the music): check it by ear, or set it with T and D in the viewer"},
      {"beat 30", "warning: 'beat 30' relies on the beat map where its analysis is unsure (where bar 1 falls"},
      {"0:11", nullptr},
      {"marker:drop", "warning: 'marker:drop' relies on the beat map where its analysis is unsure (quiet music, "
                      "10.000 to 12.000 s of the music)"},
      {"marker:intro", nullptr},
  };
  // The map made once, its markers added by hand.
  hokuva::compiled_script_t s;
  ASSERT_TRUE(compile("[show]\nmusic = \"song.wav\"\n" + site() + cue("bar 1.1"), s));
  std::ofstream(m_dir / "show.show.beats", std::ios::app) << "marker drop 11.000\nmarker intro 1.000\n";
  for (const case_t& c : cases) {
    std::vector<std::string> lines;
    ASSERT_TRUE(compile("[show]\nmusic = \"song.wav\"\n" + site() + cue(c.at), s, &lines)) << c.at;
    ASSERT_EQ(lines.size(), c.warning ? 1u : 0u) << c.at;
    if (c.warning) {
      EXPECT_NE(lines[0].find(c.warning), std::string::npos) << lines[0];
    }
  }
  EXPECT_EQ(m_analyses, 1);
}

// A whole note is four beats, 2 s at this tempo, so a step of 1/8 is 0.25 s: the shots fall at bar
// 2.1, 2.5 s, and at 2.75 s.
TEST_F(ScriptBeats, ChaseStepsAsNoteValues) {
  hokuva::compiled_script_t s;
  ASSERT_TRUE(compile("[show]\nmusic = \"song.wav\"\n" + site() +
                          "[[cue]]\nat = \"bar 2.1\"\neffect = \"mine\"\nposition = [\"P\", \"Q\"]\n"
                          "step = \"1/8\"\n",
                      s));
  ASSERT_EQ(s.cues.size(), 2u);
  EXPECT_NEAR(s.cues[0].effect_time, 2.5, 1e-9);
  EXPECT_NEAR(s.cues[1].effect_time, 2.75, 1e-9) << "an eighth note at 120 a minute";
}

// A key in [music] replaces its own part of the beat and the analysis supplies the rest. A
// downbeat alone keeps the 0.5 s beat, so bar 2.1 is 1.25 + 4 * 0.5 = 3.25 s; a tempo of 60 alone
// keeps the downbeat, so beat 3 is 0.5 + 2 = 2.5 s.
TEST_F(ScriptBeats, MusicSectionWinsOverTheAnalysis) {
  struct case_t {
    std::string music;  // the [music] section, or the whole script's head
    const char* at;
    double expected;
  };
  const case_t cases[] = {
      {"[music]\ntempo = 100\ndownbeat = 1.0\nbeats_per_bar = 3\n", "bar 3.1", 1.0 + 6 * 0.6},
      {"[music]\ndownbeat = \"0:01.250\"\n", "bar 2.1", 1.25 + 4 * 0.5},
      {"[music]\nbeats_per_bar = 3\n", "bar 2.1", 0.5 + 3 * 0.5},
      {"[music]\ntempo = 60\n", "beat 3", 0.5 + 2 * 1.0},
  };
  for (const case_t& c : cases) {
    hokuva::compiled_script_t s;
    std::vector<std::string> errors;
    ASSERT_TRUE(compile("[show]\nmusic = \"song.wav\"\n" + c.music + site() + cue(c.at), s, &errors))
        << c.music << (errors.empty() ? "" : errors[0]);
    EXPECT_NEAR(s.cues[0].effect_time, c.expected, 1e-9) << c.music;
  }
  // A tempo by hand needs no music at all.
  hokuva::compiled_script_t s;
  // With no downbeat given and no analysis to supply one, bar 1.1 is at 0 and bar 5.1 comes 16
  // beats later, at about 10.667 s.
  ASSERT_TRUE(compile("[music]\ntempo = 90\n" + site() + cue("bar 5.1"), s));
  EXPECT_NEAR(s.cues[0].effect_time, 16 * 60.0 / 90, 1e-9);
}

TEST_F(ScriptBeats, MistakesAreLocated) {
  struct case_t {
    std::string script;
    std::string error;
  };
  const std::string music = "[show]\nmusic = \"song.wav\"\n";
  const case_t cases[] = {
      {music + "[music]\ntempo = -5\n" + site() + cue("bar 2.1"),
       "show.show.toml:14:6: cannot read time 'bar 2.1': [music]: the tempo must be above 0 and at "
       "most 1000 beats per minute"},
      {music + "[music]\nbpm = 120\n" + site() + cue("bar 2.1"),
       "show.show.toml:4:1: unknown key 'bpm' in [music]"},
      {music + "[music]\nbeats_per_bar = 0\n" + site() + cue("bar 2.1"),
       "show.show.toml:4:17: 'beats_per_bar' must be a whole number from 1 to 64"},
      {music + site() + cue("bar 99.1"),
       "show.show.toml:12:6: cannot read time 'bar 99.1': bar 99 is past the music's last bar (10)"},
      {"[show]\nmusic = \"missing.wav\"\n" + site() + cue("bar 2.1"),
       "show.show.toml:12:6: cannot read time 'bar 2.1': no beat map of the music " +
           (m_dir / "missing.wav").string()},
  };
  for (const case_t& c : cases) {
    hokuva::compiled_script_t s;
    std::vector<std::string> errors;
    EXPECT_FALSE(compile(c.script, s, &errors));
    ASSERT_FALSE(errors.empty()) << c.script;
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0] << "\nwanted " << c.error;
  }
}

}  // namespace
