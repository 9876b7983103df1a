// The script a designer reads first: every field it gives reaches the result.
#include "script_fixture.h"

namespace {

using script_test::compile;

const char* const harbour = R"([show]
title = "Harbour"
music = "harbour.flac"

[site]
audience = [[-200, -150], [200, -150]]
[[site.position]]
name = "B1"
at = [-60, 0]

[[cue]]
at = 12.48
effect = "peony"
caliber = 100
colour = ["red", "white"]
position = "B1"
)";

TEST(Harbour, CompilesIntoOneShellBurstingAtItsCue) {
  const auto c = compile(harbour, "shows/harbour.show.toml");
  ASSERT_TRUE(c.ok) << ::testing::PrintToString(c.errors());
  // Even a note would fail this. With a lift of 3 to 6 s the shell leaves between 6.48 and 9.48 s,
  // well after time 0, so no pre-roll is needed.
  EXPECT_TRUE(c.diagnostics.empty());
  const hokuva::compiled_script_t& s = c.script;
  EXPECT_EQ(s.title, "Harbour");
  // The music is named relative to the script, so the folder of the path given to compile is put
  // before it.
  EXPECT_EQ(s.music, "shows/harbour.flac");
  EXPECT_EQ(s.music_start, 0.0);
  ASSERT_EQ(s.site.positions.size(), 1u);
  EXPECT_EQ(s.site.positions[0].name, "B1");
  // The script gives two coordinates, and the height becomes 0.
  EXPECT_EQ(s.site.positions[0].at, (libgr::position3_t{-60, 0, 0}));
  ASSERT_EQ(s.site.audience.size(), 2u);
  EXPECT_FALSE(s.site.audience_is_area);
  // Without a camera in the script the eye still gets a place: 1.7 above the ground, on the
  // audience's line at y = -150.
  EXPECT_FALSE(s.site.camera.given);
  EXPECT_FLOAT_EQ(s.site.camera.eye.z, 1.7f);
  EXPECT_FLOAT_EQ(s.site.camera.eye.y, -150.0f);

  ASSERT_EQ(s.cues.size(), 1u);
  ASSERT_EQ(s.shells.size(), 1u);
  const std::vector<hokuva::firework_t> show = hokuva::make_show(s);
  ASSERT_EQ(show.size(), 1u);
  const hokuva::script_cue_t& cue = s.cues[0];
  EXPECT_EQ(cue.line, 11u);
  EXPECT_EQ(cue.effect, "peony");
  EXPECT_EQ(cue.position, "B1");
  EXPECT_EQ(cue.caliber, 100.0f);
  EXPECT_EQ(cue.quantity, 1u);
  EXPECT_DOUBLE_EQ(cue.effect_time, 12.48);
  EXPECT_GT(cue.prefire, 3.0);
  EXPECT_LT(cue.prefire, 6.0);
  EXPECT_DOUBLE_EQ(cue.launch_time + cue.prefire, cue.effect_time);
  EXPECT_NEAR(cue.burst.z, 120.0f, 0.5f);
  EXPECT_DOUBLE_EQ(s.shells[0].begin, cue.launch_time);
  EXPECT_GT(s.shells[0].end, cue.effect_time);
  EXPECT_NEAR(show[0].launchtime, cue.launch_time, 1e-5);

  // The stars change from red to white, then fade out.
  const auto& films = show[0].fires.at(0).powders.at(0).films;
  // The first film starts red, the second starts white and the last ends in black with alpha still
  // 1, so the fade is in the colour and not in the alpha.
  ASSERT_EQ(films.size(), 3u);
  EXPECT_GT(films[0].from.r, 0.9f);
  EXPECT_LT(films[0].from.g, 0.5f);
  EXPECT_EQ(films[1].from, (libgr::color3a_t{1, 1, 1, 1}));
  EXPECT_EQ(films[2].to, (libgr::color3a_t{0, 0, 0, 1}));
}

TEST(Harbour, ReadsItsFileFromDisk) {
  const std::string path = ::testing::TempDir() + "harbour.show.toml";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(harbour, f);
  // The text may still sit in the stream's buffer until the file is closed, so this comes before
  // the compile that reads it.
  std::fclose(f);
  hokuva::compiled_script_t s;
  hokuva::compile_options_t options;
  options.report = false;
  ASSERT_TRUE(hokuva::compile_script_file(path, s, options));
  EXPECT_EQ(s.source, path);
  EXPECT_EQ(s.music, ::testing::TempDir() + "harbour.flac");
  EXPECT_EQ(hokuva::make_show(s).size(), 1u);
  // The script still holds the shell of the compile above, so the next check shows that a failed
  // compile empties it.
  EXPECT_FALSE(hokuva::compile_script_file(path + ".missing", s, options));
  EXPECT_TRUE(s.shells.empty());
}

}  // namespace
