// A big show file loads on a worker while the window shows how far it has
// got; then the show plays as if it had loaded at start.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "hokuva/viewer/clock.h"
#include "hokuva/show/frame_bound.h"
#include "hokuva/show/loadsave.h"
#include "hokuva/show/sample.h"
#include "viewer_fixture.h"

using viewer_test::Viewer;

namespace {

// White pixels: before the show plays only the loading line is white.
std::size_t white_pixels(const std::vector<unsigned char>& rgba) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
    if (rgba[i] == 255 && rgba[i + 1] == 255 && rgba[i + 2] == 255) ++n;
  return n;
}

TEST_F(Viewer, ABigShowFileLoadsBehindALoadingLine) {
  std::vector<hokuva::firework_t> one, big;
  hokuva::makesusuki(one);
  for (int i = 0; i < 8; ++i) {
    big.insert(big.end(), one.begin(), one.end());
    big.back().launchtime = static_cast<float>(i);
  }
  const std::string path = (std::filesystem::path(folder()) / "big.show").string();
  ASSERT_TRUE(hokuva::save(path.c_str(), big));
  ASSERT_GT(std::filesystem::file_size(path), hokuva::show_loading_t::threshold);

  open({path});
  // The window is up before the show is in.
  ASSERT_TRUE(view->m_loading.active());
  EXPECT_TRUE(view->m_player.m_fireworks.empty());
  const std::vector<unsigned char> loading = frame();
  EXPECT_GT(white_pixels(loading), 100u) << "the loading line";

  // Passes go on while the worker reads; none plays the show yet.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (view->m_loading.active() && std::chrono::steady_clock::now() < give_up) {
    view->idle();
    EXPECT_EQ(sound.plays, 0u);
  }
  ASSERT_FALSE(view->m_loading.active()) << "the show never finished loading";
  ASSERT_EQ(view->m_player.m_fireworks.size(), big.size());
  EXPECT_EQ(view->m_player.m_fireworks[3].position.z, big[3].position.z + 1000.0f);
  EXPECT_GE(view->m_player.m_frame.points().capacity(), hokuva::frame_bound(big));
  EXPECT_EQ(view->m_clock.start(), hokuva::clock_now());

  step_at(3.0);
  EXPECT_FALSE(view->m_player.m_frame.points().empty());
  EXPECT_TRUE(frame() != loading) << "the show is drawn, not the loading line";
}

// A small file loads at once, as it always has.
TEST_F(Viewer, ASmallShowFileLoadsBeforeTheFirstFrame) {
  std::vector<hokuva::firework_t> show;
  hokuva::makesingle(show);
  const std::string path = (std::filesystem::path(folder()) / "small.show").string();
  ASSERT_TRUE(hokuva::save(path.c_str(), show));
  open({path});
  EXPECT_FALSE(view->m_loading.active());
  EXPECT_EQ(view->m_player.m_fireworks.size(), show.size());
}

}  // namespace
