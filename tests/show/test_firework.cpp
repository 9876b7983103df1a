/*
 * Holds the show model to what other code leans on: shells that start as zeros, copies that share
 * nothing with their source, and points laid out as plain floats.
 */
#include "hokuva/show/firework.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(FireworkModel, ValueInitialisedShellIsZeroWithoutGroups) {
  hokuva::firework_t shell{};
  EXPECT_FALSE(shell.launched);
  EXPECT_FALSE(shell.exploded);
  EXPECT_EQ(shell.launchtime, 0.0f);
  EXPECT_EQ(shell.position, (libgr::position3_t{0, 0, 0}));
  EXPECT_EQ(shell.velocity, (libgr::direction3_t{0, 0, 0}));
  EXPECT_EQ(shell.bursttime, 0.0f);
  EXPECT_EQ(shell.size, 0.0f);
  EXPECT_EQ(shell.drag, 0.0f);
  EXPECT_EQ(shell.color, (libgr::color3a_t{0, 0, 0, 0}));
  EXPECT_TRUE(shell.fires.empty());

  // A vector value-initialises the elements it is sized with, so they match a shell made with
  // empty braces.
  std::vector<hokuva::firework_t> show(3);
  EXPECT_FALSE(show[2].launched || show[2].exploded);
  EXPECT_TRUE(show[2].fires.empty());
}

TEST(FireworkModel, CopyOwnsItsWholeTree) {
  hokuva::firework_t source{};
  source.fires.push_back({{0, 0, 1}, 25, {{0, 25, 0.95f, {{10, {1, 1, 1, 1}, {0, 0, 0, 1}}}}}});
  hokuva::firework_t copy = source;
  // The change is made at the deepest level, so a list shared anywhere above it would alter source
  // too.
  copy.fires[0].powders[0].films[0].from = {1, 0, 0, 1};
  EXPECT_EQ(source.fires[0].powders[0].films[0].from, (libgr::color3a_t{1, 1, 1, 1}));
}

TEST(FireworkModel, PrimitivesAreEightConsecutiveFloats) {
  const hokuva::primitive_t points[2] = {{{1, 2, 3}, 4, {5, 6, 7, 8}}, {{9, 10, 11}, 12, {13, 14, 15, 16}}};
  // Each point is 3 + 1 + 4 floats, so two make 16 only without padding.
  static_assert(sizeof(points) == 16 * sizeof(float));
  float floats[16];
  std::memcpy(floats, points, sizeof(points));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(floats[i], static_cast<float>(i + 1)) << "float " << i;
}

}  // namespace
