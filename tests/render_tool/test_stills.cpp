// Stills and picture sequences, rendered with no display.
#include "render_tool_support.h"

namespace {

using namespace render_tool_test;

// Both passes run the same command in one folder and differ only in the output name, so a byte
// difference can only come from the renderer. The size floor keeps two empty or stunted files from
// passing as equal.
TEST(Stills, TheSameCommandTwiceGivesByteIdenticalPngs) {
  const fs::path dir = testdir();
  for (const char* name : {"first.png", "second.png"}) {
    const run_t r = render(dir, {"susuki", "--at", "2.5", "--size", "320x200", "-o", name, "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    // With --quiet a successful run must leave the error stream empty.
    EXPECT_EQ(r.err, "");
  }
  const std::string first = test_support::read_file(dir / "first.png");
  EXPECT_GT(first.size(), 100u);
  EXPECT_EQ(first, test_support::read_file(dir / "second.png"));
}

TEST(Stills, APictureHasTheAskedSizeAndShowsStarsOverTheGreyBackground) {
  const fs::path dir = testdir();
  const run_t r = render(dir, {"susuki", "--at", "3", "--size", "333x197", "-o", "still.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  image_t image;
  ASSERT_TRUE(read_png(dir / "still.png", image));
  EXPECT_EQ(image.width, 333);  // odd sizes stay as asked for pictures
  EXPECT_EQ(image.height, 197);
  std::size_t grey = 0, other = 0;
  // The pixels are packed as three bytes each with no row padding, hence the step of 3.
  for (std::size_t i = 0; i < image.rgb.size(); i += 3) {
    // 0.18 of 255, rounded
    const bool background = image.rgb[i] == 46 && image.rgb[i + 1] == 46 && image.rgb[i + 2] == 46;
    (background ? grey : other) += 1;
  }
  // More than half of the 333 x 197 = 65601 pixels must be background, while the floor of 50 other
  // pixels rules out a blank picture.
  EXPECT_GT(grey, other);
  EXPECT_GT(other, 50u);
}

TEST(Stills, EachFrameOfASequenceIsTheStillAtItsShowTime) {
  const fs::path dir = testdir();
  fs::create_directories(dir / "frames");
  const run_t seq = render(dir, {"miniexhibition", "--from", "1.5", "--to", "2.5", "--fps", "4", "--size", "160x90",
                                 "-o", "frames/f-%05d.png", "--quiet"});
  ASSERT_EQ(seq.status, 0) << seq.err;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir / "frames")) names.push_back(e.path().filename().string());
  // A directory iterator gives no particular order. The zero-padded numbers make the sorted order
  // the frame order, which the loop below relies on when it pairs names[i] with times[i].
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"f-00000.png", "f-00001.png", "f-00002.png", "f-00003.png"}));
  // Four frames a second from 1.5 step by 0.25 s. The end of the range is exclusive: 2.5 would be
  // a fifth frame, and the list of names above allows only four.
  const char* times[] = {"1.5", "1.75", "2", "2.25"};
  for (int i = 0; i < 4; ++i) {
    const std::string still = "at-" + std::to_string(i) + ".png";
    const run_t r = render(dir, {"miniexhibition", "--at", times[i], "--size", "160x90", "-o", still, "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test_support::read_file(dir / "frames" / names[i]), test_support::read_file(dir / still)) << times[i];
  }
}

TEST(Stills, FramesDrawnBySeveralProcessesAreTheBytesOfOneProcess) {
  const fs::path dir = testdir();
  for (const char* look : {"classic", "night"}) {
    for (const char* jobs : {"1", "3"}) {
      // Each look and job count gets a folder of its own, such as night3, so no run overwrites the
      // frames of another.
      const fs::path frames = dir / (std::string(look) + jobs);
      fs::create_directories(frames);
      const run_t r = render(dir, {"miniexhibition", "--look", look, "--from", "2", "--to", "2.5", "--size", "160x90",
                                   "--jobs", jobs, "-o", (frames / "f-%02d.png").string(), "--quiet"});
      ASSERT_EQ(r.status, 0) << r.err;
    }
    // Half a second at the default 30 frames a second is 15 frames, 00 to 14.
    for (int i = 0; i < 15; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f-%02d.png", i);
      const std::string one = test_support::read_file(dir / (std::string(look) + "1") / name);
      // Without this, two empty reads would count as a match.
      EXPECT_FALSE(one.empty()) << look << " " << name;
      EXPECT_EQ(test_support::read_file(dir / (std::string(look) + "3") / name), one) << look << " " << name;
    }
  }
}

TEST(Stills, TrailsKeepWhereTheStarsHaveBeen) {
  const fs::path dir = testdir();
  ASSERT_EQ(render(dir, {"single", "--at", "4", "--size", "200x120", "-o", "plain.png"}).status, 0);
  ASSERT_EQ(render(dir, {"single", "--at", "4", "--size", "200x120", "--trails", "-o", "trails.png"}).status, 0);
  image_t plain, trails;
  ASSERT_TRUE(read_png(dir / "plain.png", plain));
  ASSERT_TRUE(read_png(dir / "trails.png", trails));
  std::size_t lit_plain = 0, lit_trails = 0, darker = 0;
  for (std::size_t i = 0; i < plain.rgb.size(); ++i) {
    // This counts colour bytes, not pixels: a white star adds three. 46 is the background's value
    // in each channel, so only what is brighter than the background counts.
    lit_plain += plain.rgb[i] > 46;
    lit_trails += trails.rgb[i] > 46;
    // the exposure keeps each pixel's brightest value
    darker += trails.rgb[i] < plain.rgb[i];
  }
  EXPECT_GT(lit_trails, 2 * lit_plain);
  EXPECT_EQ(darker, 0u);
}

}  // namespace
