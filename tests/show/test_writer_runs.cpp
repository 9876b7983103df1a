// A show big enough to be formatted a run of shells per thread: the bytes of
// the line-by-line reference writer, in shell order, through a file and
// through a pipe.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "hokuva/show/loadsave.h"
#include "hokuva/show_reference/loadsave_reference.h"
#include "show_files.h"

namespace {

using hokuva::firework_t;
using show_test::readfile;
using show_test::testdir;

// Shells of different sizes, so that runs end at different places, with
// floats of every kind the writer formats differently.
std::vector<firework_t> random_big_show() {
  std::mt19937 rng(31);
  auto any = [&rng]() -> float {
    switch (rng() % 6) {
      case 0: return std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
      case 1: return std::uniform_real_distribution<float>(-1, 1)(rng);
      case 2: return std::ldexp(static_cast<float>(rng() % 4096), static_cast<int>(rng() % 60) - 40);
      case 3: return static_cast<float>(rng() % 2000000) / 1000.0f;
      case 4: return std::uniform_real_distribution<float>(-1e7f, 1e7f)(rng);
      default: return static_cast<float>(rng() % 1000000) * 1e-6f;
    }
  };
  std::vector<firework_t> show(900);
  for (std::size_t i = 0; i < show.size(); ++i) {
    firework_t& s = show[i];
    s.launchtime = any();
    s.position = {any(), any(), any()};
    s.velocity = {any(), any(), any()};
    s.bursttime = any();
    s.size = any();
    s.drag = any();
    s.color = {any(), any(), any(), any()};
    // Now and then one shell far bigger than a run.
    s.fires.resize(i % 97 == 5 ? 400 : 1 + rng() % 6);
    for (hokuva::fire_t& g : s.fires) {
      g.direction = {any(), any(), any()};
      g.speed = any();
      g.powders.resize(1 + rng() % 12);
      for (hokuva::powder_t& p : g.powders) {
        p = {any(), any(), any(), {}};
        p.films.resize(rng() % 3);
        for (hokuva::film_t& r : p.films) r = {any(), {any(), any(), any(), any()}, {any(), any(), any(), any()}};
      }
    }
  }
  return show;
}

TEST(ShowWriterRuns, ABigShowHasTheReferenceBytes) {
  const std::vector<firework_t> show = random_big_show();
  const auto dir = testdir();
  ASSERT_TRUE(hokuva::save_reference((dir / "reference.txt").c_str(), show));
  const std::string reference = readfile(dir / "reference.txt");
  // Big enough for the writer to split it (twice 131072 lines) into runs.
  ASSERT_GT(std::count(reference.begin(), reference.end(), '\n'), 300000);

  ASSERT_TRUE(hokuva::save((dir / "saved.txt").c_str(), show));
  const std::string saved = readfile(dir / "saved.txt");
  ASSERT_EQ(saved.size(), reference.size());
  EXPECT_TRUE(saved == reference);

  // Through a pipe, read as it is written.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string piped;
  std::thread reader([&] {
    char block[65536];
    for (ssize_t got; (got = ::read(fds[0], block, sizeof block)) > 0;) piped.append(block, static_cast<std::size_t>(got));
  });
  EXPECT_TRUE(hokuva::save_fd(fds[1], show));
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_EQ(piped.size(), reference.size());
  EXPECT_TRUE(piped == reference);

  std::vector<firework_t> loaded;
  ASSERT_TRUE(hokuva::load((dir / "saved.txt").c_str(), loaded));
  EXPECT_EQ(loaded.size(), show.size());
}

TEST(ShowWriterRuns, AFailedWriteOfABigShowIsReported) {
  const std::vector<firework_t> show = random_big_show();
  EXPECT_FALSE(hokuva::save("/dev/full", show));
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  errno = 0;
  EXPECT_FALSE(hokuva::save_fd(fd, show));
  EXPECT_EQ(errno, ENOSPC);
  ::close(fd);
}

}  // namespace
