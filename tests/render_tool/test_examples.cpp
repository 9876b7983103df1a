// The example scripts a newcomer opens first render to video without a
// word on standard error: a short stretch of each, through the script path.
#include <gtest/gtest.h>

#include <string>

#include "render_tool_support.h"

namespace {

using namespace render_tool_test;

class Example : public ::testing::TestWithParam<const char*> {};

TEST_P(Example, RendersAShortVideoWithoutAWarning) {
  const fs::path dir = testdir();
  const std::string script = std::string(HOKUVA_SOURCE_DIR) + "/examples/" + GetParam() + ".show.toml";
  const run_t run = render(dir, {script, "-o", (dir / "example.mp4").string(), "--size", "320x180", "--fps", "10",
                                 "--from", "10", "--to", "12", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "") << "no warning, no message";
  EXPECT_GT(fs::file_size(dir / "example.mp4"), 1000u);
  const run_t probe = run_in(dir, "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                  "stream=nb_read_frames -of csv=p=0 example.mp4");
  EXPECT_EQ(probe.out, "20\n") << probe.err;
}

INSTANTIATE_TEST_SUITE_P(Scripts, Example,
                         ::testing::Values("single-position-demo", "five-positions", "chase-and-fan"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace

namespace {

// A still of a script is drawn in the night look from the audience unless the
// command line says otherwise; a show file keeps the classic look and the fixed camera.
TEST(ScriptDefaults, AScriptIsDrawnAtNightFromTheAudienceUnlessTheCommandLineSaysOtherwise) {
  const fs::path dir = testdir();
  const std::string script = std::string(HOKUVA_SOURCE_DIR) + "/examples/single-position-demo.show.toml";
  auto still = [&](const std::string& name, std::vector<std::string> extra) {
    std::vector<std::string> args = {script, "-o", (dir / name).string(), "--size", "160x90", "--at", "6"};
    args.insert(args.end(), extra.begin(), extra.end());
    const run_t run = render(dir, args);
    EXPECT_EQ(run.status, 0) << run.err;
    return test_support::read_file(dir / name);
  };
  const std::string by_default = still("default.png", {});
  EXPECT_EQ(by_default, still("night.png", {"--look", "night", "--camera", "audience"}));
  EXPECT_NE(by_default, still("classic.png", {"--look", "classic"}));
  EXPECT_NE(still("specified.png", {"--look", "night", "--camera", "specified"}), by_default);
}

}  // namespace
