// Warnings a designer should look at, fans and chases, and the times a
// script can write, including those a plugged-in resolver reads.
#include "script_fixture.h"

namespace {

using namespace script_test;

// The raw string ends in a newline, so a cue appended to it begins on a line of its own. The tests
// below expect exact line numbers in diagnostics: adding a line here shifts them all.
const std::string site = R"([site]
audience = [[-200, -150], [200, -150]]
[[site.position]]
name = "B1"
at = [-60, 0]
[[site.position]]
name = "F1"
at = [0, -120]
)";  // lines 1 to 8; cues start at line 9

TEST(Checks, TwoShellsBurstingTooCloseTogetherAtOnePosition) {
  const auto c = compile(site + R"([[cue]]
at = 10
effect = "peony"
position = "B1"
[[cue]]
at = 10.3
effect = "peony"
position = "B1"
[[cue]]
at = 10.3
effect = "peony"
position = "B1"
angle = 20
)");
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.warnings(), std::vector<std::string>{
                              "test.show.toml:14:6: warning: two shells burst within 0.300 s at "
                              "position 'B1' (the other from line 9)"});
  // The compiled script carries the warning too, apart from the diagnostics list.
  EXPECT_EQ(c.script.warnings.size(), 1u);
}

TEST(Checks, ACueCloserToTheAudienceThanItsSafetyDistance) {
  // F1 stands 30 m from the audience line: a 50 mm comet needs 42.0 m, a
  // 30 mm one 25.2 m. The warning is at the cue.
  const auto c = compile(site + R"([[cue]]
at = 10
effect = "comet"
position = "F1"
[[cue]]
at = 20
effect = "comet"
caliber = 30
position = "F1"
)");
  ASSERT_TRUE(c.ok);
  // The first cue names no caliber and is treated as 50 mm. Both distances are 0.84 m per
  // millimetre: 42.0 m exceeds the 30 m available, while 25.2 m fits, so the second cue stays
  // silent.
  EXPECT_EQ(c.warnings(),
            std::vector<std::string>{"test.show.toml:9:1: warning: position 'F1' is 30.0 m from "
                                     "the audience, closer than the 42.0 m safety distance of a 50 "
                                     "mm comet"});
}

TEST(Checks, AnAudienceAreaCountsFromItsEdgeAndInside) {
  const std::string area = R"([site]
audience_area = [[-100, -200], [100, -200], [100, -100], [-100, -100]]
[[site.position]]
name = "A"
at = [0, 50]
[[site.position]]
name = "In"
at = [0, -150]
)";
  const auto c = compile(area + "[[cue]]\nat = 10\neffect = \"peony\"\nposition = [\"A\", \"In\"]\n"
                                "caliber = 125\nstep = 1\n");
  ASSERT_TRUE(c.ok);
  const auto w = c.warnings();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0], "test.show.toml:9:1: warning: position 'In' is inside the audience area, "
                  "closer than the 105.0 m safety distance of a 125 mm peony");
}

TEST(Fan, SpreadsItsAnglesAcrossTheCount) {
  const auto c = compile(site + R"([[cue]]
at = 10
effect = "peony"
position = "B1"
angle = [-30, 30]
count = 5
step = 0.1
)");
  ASSERT_TRUE(c.ok) << ::testing::PrintToString(c.errors());
  // The shells follow each other by 0.1 s at one position, inside the 0.3 s of the burst check,
  // but lean 15 degrees apart and raise no warning.
  EXPECT_TRUE(c.diagnostics.empty());
  ASSERT_EQ(c.script.cues.size(), 5u);
  // Five shots across 60 degrees are 60 / 4 = 15 apart: -30, -15, 0, 15, 30. A negative lean is
  // stored as a positive angle with the azimuth turned by 180, so the first two point south.
  const float angles[] = {30, 15, 0, 15, 30};
  const float azimuths[] = {180, 180, 0, 0, 0};
  for (unsigned i = 0; i < 5; ++i) {
    const auto& q = c.script.cues[i];
    EXPECT_EQ(q.shot, i);
    EXPECT_FLOAT_EQ(q.angle, angles[i]);
    EXPECT_FLOAT_EQ(q.azimuth, azimuths[i]);
    EXPECT_NEAR(q.effect_time, 10.0 + 0.1 * i, 1e-12);
  }
  // Leaning south, then north: the first burst lies south of the mortar.
  EXPECT_LT(c.script.cues[0].burst.y, -50.0f);
  EXPECT_GT(c.script.cues[4].burst.y, 50.0f);
}

struct clock_case_t {
  const char* text;
  bool ok;
  double seconds;
};

TEST(Times, ClockTimesAreSecondsMinutesAndHours) {
  // The leading field may pass 59, as 61:00 shows; each field after a colon needs two digits below
  // 60. So 1:02:03.5 is 3600 + 120 + 3.5 = 3723.5, while 1:5 and 1:60 are refused. Empty text, a
  // sign, a bare trailing point and a fourth field are refused too.
  const clock_case_t cases[] = {
      {"12.48", true, 12.48},     {"1:12.480", true, 72.48}, {"0:05", true, 5.0},
      {"1:02:03.5", true, 3723.5}, {"61:00", true, 3660.0},  {"1:5", false, 0},
      {"1:60", false, 0},          {"1:60:00", false, 0},    {"1:2:03", false, 0},
      {"", false, 0},              {"-3", false, 0},         {"1.", false, 0},
      {"a:00", false, 0},          {"1:00:00:00", false, 0},
  };
  for (const clock_case_t& k : cases) {
    double s = -1.0;
    EXPECT_EQ(hokuva::parse_clock_time(k.text, s), k.ok) << k.text;
    if (k.ok) {
      EXPECT_DOUBLE_EQ(s, k.seconds) << k.text;
    }
  }
  // Seconds are padded to two digits and carry three decimals; minutes are not padded.
  EXPECT_EQ(hokuva::format_clock_time(72.48), "1:12.480");
  EXPECT_EQ(hokuva::format_clock_time(5.0), "0:05.000");
}

TEST(Times, AResolverReadsWhatTheClockDoesNot) {
  // A stand-in beat map: 120 beats a minute, four beats a bar.
  std::vector<std::pair<std::string, hokuva::time_kind_t>> asked;
  // A resolver sets s and returns true, or sets error and returns false. For a duration, from is
  // the time it is counted from.
  const hokuva::time_resolver_t beats = [&](std::string_view e, hokuva::time_kind_t kind,
                                            double from, double& s, std::string& error) {
    asked.emplace_back(std::string(e), kind);
    // Bar 17 follows 16 whole bars of 4 beats at 0.5 s, which is 32 s. The comma assigns s first
    // and then returns true.
    if (e == "bar 17.1") return s = 16 * 4 * 0.5, true;
    // An eighth note is half a beat, 0.25 s. Accepting it only from 32.0 proves that the cue's own
    // time was resolved before its step.
    if (e == "1/8" && kind == hokuva::time_kind_t::duration && from == 32.0) return s = 0.25, true;
    error = "no beat map entry";
    return false;
  };
  const std::string cue = site + "[[cue]]\nat = \"bar 17.1\"\neffect = \"comet\"\n"
                                 "position = [\"B1\", \"F1\"]\nstep = \"1/8\"\n";
  const auto c = compile(cue, "test.show.toml", beats);
  ASSERT_TRUE(c.ok) << ::testing::PrintToString(c.errors());
  ASSERT_EQ(c.script.cues.size(), 2u);
  EXPECT_EQ(c.script.cues[0].effect_time, 32.0);
  EXPECT_EQ(c.script.cues[1].effect_time, 32.25);
  // One question for the time and one for the step, although the cue fires from two positions.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].second, hokuva::time_kind_t::instant);
  EXPECT_EQ(asked[1].second, hokuva::time_kind_t::duration);

  const auto unknown = compile(site + "[[cue]]\nat = \"marker:drop\"\neffect = \"comet\"\nposition = \"B1\"\n",
                               "test.show.toml", beats);
  // The column is that of the opening quote in the line after [[cue]], and the resolver's own
  // error text ends the message.
  EXPECT_EQ(unknown.errors(), std::vector<std::string>{
                                  "test.show.toml:10:6: cannot read time 'marker:drop': no beat map entry"});
  // Without a resolver, such a time is an error of its own.
  EXPECT_FALSE(compile(cue).ok);
}

TEST(Times, MusicStartAndSeedAndCamera) {
  // A script without any cue still compiles. The start of the music is written as clock text and
  // comes back as seconds.
  const auto c = compile(
      "[show]\nmusic = \"/music/a.flac\"\nmusic_start = \"0:02.500\"\nseed = 99\n"
      "[site]\ncamera = { eye = [0, -300, 2], target = [0, 0, 100] }\n");
  ASSERT_TRUE(c.ok) << ::testing::PrintToString(c.errors());
  EXPECT_EQ(c.script.music, "/music/a.flac");
  EXPECT_EQ(c.script.music_start, 2.5);
  EXPECT_EQ(c.script.seed, 99u);
  EXPECT_TRUE(c.script.site.camera.given);
  EXPECT_EQ(c.script.site.camera.eye, (libgr::position3_t{0, -300, 2}));
  EXPECT_EQ(c.script.site.camera.target, (libgr::position3_t{0, 0, 100}));
}

}  // namespace
