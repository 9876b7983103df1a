// Effect files included by a script: derived and composed effects, and
// their errors at their own file, line and column.
#include <filesystem>
#include <fstream>

#include "script_fixture.h"

namespace {

using namespace script_test;

// A folder that lives as long as the object and goes with everything in it. Its name holds the
// running test's name, so it can only be made inside a test. Don't copy one: the first copy to die
// would remove the folder for the others.
struct folder_t {
  std::filesystem::path path;
  folder_t() {
    path = std::filesystem::temp_directory_path() /
           ("hokuva-user-effects-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(path);
  }
  ~folder_t() { std::filesystem::remove_all(path); }
  std::string write(const std::string& name, const std::string& text) const {
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // path is returned. An existing file is overwritten, which the error cases rely on.
    std::ofstream(path / name) << text;
    return (path / name).string();
  }
};

std::string script_with(const std::string& effect, const std::string& more = "") {
  return "[library]\ninclude = [\"my.effects.toml\"]\n" + single_cue(effect, 10.0, more);
}

TEST(UserEffects, ADerivedEffectTakesItsBaseWithOtherDefaults) {
  folder_t f;
  f.write("my.effects.toml",
          "[[effect]]\nname = \"big_peony\"\nfrom = \"peony\"\nsummary = \"dense\"\n"
          "stars = 300\ncolour = [\"white\", \"blue\"]\ncaliber = 150\n");
  const std::string script = f.write("s.show.toml", script_with("big_peony"));
  // The plain peony gets the same calibre, so the larger group count can't come from that.
  const auto plain = compile(single_cue("peony", 10.0, "caliber = 150"), script);
  const auto mine = compile(script_with("big_peony"), script);
  ASSERT_TRUE(mine.ok) << ::testing::PrintToString(mine.errors());
  EXPECT_GT(mine.show[0].fires.size(), 2 * plain.show[0].fires.size());
  EXPECT_EQ(mine.script.cues[0].caliber, 150.0f);
  // Colour change: white, then blue.
  const auto& films = mine.show[0].fires[0].powders[0].films;
  ASSERT_GE(films.size(), 2u);
  EXPECT_EQ(films[0].from.b, 1.0f);
  // Little red rules out white without pinning the exact blue.
  EXPECT_LT(films[1].from.r, 0.5f);
  // A cue's options still apply over the new defaults.
  const auto fewer = compile(script_with("big_peony", "stars = 50"), script);
  ASSERT_TRUE(fewer.ok);
  EXPECT_LT(fewer.show[0].fires.size(), mine.show[0].fires.size());
}

TEST(UserEffects, AComposedEffectHasEveryLayer) {
  folder_t f;
  f.write("my.effects.toml",
          "[[effect]]\nname = \"saturn\"\n"
          "[[effect.layer]]\nfrom = \"peony\"\nradius = 20\n"
          "[[effect.layer]]\nfrom = \"ring\"\ntilt = 90\nradius = 45\ncolour = \"gold\"\n");
  const std::string script = f.write("s.show.toml", "");
  const auto peony = compile(single_cue("peony", 10.0), script);
  const auto ring = compile(single_cue("ring", 10.0), script);
  const auto c = compile(script_with("saturn"), script);
  ASSERT_TRUE(c.ok) << ::testing::PrintToString(c.errors());
  // The sum holds only if a layer's radius, tilt and colour leave its star count as in the plain
  // effect.
  EXPECT_EQ(c.show[0].fires.size(),
            peony.show[0].fires.size() + ring.show[0].fires.size());
}

TEST(UserEffects, ErrorsAreReportedAtTheirOwnFileLineAndColumn) {
  folder_t f;
  const std::string effects = f.write(
      "my.effects.toml", "[[effect]]\nname = \"wide\"\nfrom = \"peony\"\nradius = 900\n");
  const std::string script = f.write("s.show.toml", "");
  struct case_t {
    std::string file, message;
  };
  const case_t cases[] = {
      {"[[effect]]\nname = \"wide\"\nfrom = \"peony\"\nradius = 900\n",
       ":4:10: radius 900 is out of range for peony (allowed 1 to 250 m)"},
      {"[[effect]]\nname = \"x\"\nfrom = \"peonie\"\n",
       ":3:8: unknown effect 'peonie' (did you mean 'peony'?)"},
      {"[[effect]]\nname = \"x\"\nfrom = \"comet\"\nsplit = 1\n",
       ":4:9: 'split' does not apply to effect 'comet'"},
      {"[[effect]]\nname = \"x\"\nfrom = \"peony\"\ntrail = \"medium\"\n",
       ":4:9: 'medium' is not a trail: it takes none, short or long"},
      {"[[effect]\n", ":1:10: "},
  };
  for (const case_t& k : cases) {
    SCOPED_TRACE(k.file);
    f.write("my.effects.toml", k.file);
    const auto c = compile(script_with("peony"), script);
    // The cue uses the built-in peony, so one bad effect in an included file fails the script even
    // when no cue asks for it.
    EXPECT_FALSE(c.ok);
    ASSERT_EQ(c.errors().size(), 1u);
    // rfind from position 0 is a prefix test. Columns count from 1 and point at the value: in
    // "radius = 900" the 9 is column 10. The unclosed header pins only its place, just past its
    // nine characters.
    EXPECT_EQ(c.errors()[0].rfind(effects + k.message, 0), 0u) << c.errors()[0];
  }
  // With the file gone, the error moves from the effect file to the script's own include line.
  std::filesystem::remove(effects);
  const auto missing = compile(script_with("peony"), script);
  ASSERT_EQ(missing.errors().size(), 1u);
  EXPECT_NE(missing.errors()[0].find("s.show.toml:2:11: cannot read the effect file"), std::string::npos)
      << missing.errors()[0];
}

}  // namespace
