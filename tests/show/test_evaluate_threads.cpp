// A frame shared across threads gives the bytes, the sounds and the flags
// one thread gives.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "libgr/constants.h"
#include "test_evaluate_support.h"

namespace {

using evaluate_test::same_bytes;
using hokuva::firework_t;
using hokuva::primitive_t;

// Copies of a show, each launched a little later than the one before, so
// that a frame holds shells rising, bursting and gone.
std::vector<firework_t> staggered(const std::vector<firework_t>& shells, int copies, float step) {
  std::vector<firework_t> show;
  for (int c = 0; c < copies; ++c)
    for (firework_t f : shells) {
      f.launchtime += step * static_cast<float>(c);
      show.push_back(std::move(f));
    }
  return evaluate_test::raised(show);
}

std::vector<firework_t> built(void (*build)(std::vector<firework_t>&)) {
  std::vector<firework_t> show;
  build(show);
  return show;
}

std::vector<firework_t> simple_shells() {
  std::vector<firework_t> show;
  hokuva::makesimple(show, 6.25f, libgr::white);
  return show;
}

// Both evaluators step through the same times on their own copies.
void expect_same_frames(const std::vector<firework_t>& show, unsigned threads, std::size_t points,
                        const std::vector<float>& times) {
  std::vector<firework_t> one_show = show, many_show = show;
  hokuva::evaluator_t one, many;
  one.set_threads(1);
  many.set_threads(threads, points);
  one.reset(one_show);
  many.reset(many_show);
  std::vector<primitive_t> one_out, many_out;
  for (float t : times) {
    SCOPED_TRACE("t = " + std::to_string(t));
    const unsigned sounds = one.evaluate(one_show, t, one_out).sounds;
    EXPECT_EQ(many.evaluate(many_show, t, many_out).sounds, sounds);
    ASSERT_TRUE(same_bytes(one_out, many_out)) << one_out.size() << " and " << many_out.size() << " points";
    for (std::size_t i = 0; i < show.size(); ++i) {
      ASSERT_EQ(one_show[i].launched, many_show[i].launched) << "shell " << i;
      ASSERT_EQ(one_show[i].exploded, many_show[i].exploded) << "shell " << i;
    }
  }
}

std::vector<float> sweep(float from, float to, float step) {
  std::vector<float> times;
  for (float t = from; t < to; t += step) times.push_back(t);
  // Back in time, as a seek does: the flags go back too.
  times.push_back(from);
  times.push_back(to * 0.5f);
  return times;
}

TEST(EvaluateThreads, EveryThreadCountGivesTheBytesOfOne) {
  struct case_t {
    const char* name;
    std::vector<firework_t> show;
    float end;
  };
  const case_t cases[] = {
      {"three default shells", staggered(built(hokuva::makesusuki), 3, 0.7f), 14.0f},
      {"random", staggered(built(hokuva::makerandom), 2, 1.3f), 28.0f},
      {"mini exhibition", staggered(built(hokuva::makeminiexhibition), 4, 0.45f), 26.0f},
      {"blink", staggered(built(hokuva::makeblink), 5, 0.2f), 14.0f},
      {"one shell", evaluate_test::default_show(), 13.0f},
  };
  for (const case_t& c : cases)
    for (unsigned threads : {2u, 3u, 8u}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads");
      // Every frame after the first is shared, whatever its size.
      expect_same_frames(c.show, threads, 0, sweep(-0.5f, c.end, 0.37f));
    }
}

TEST(EvaluateThreads, ABigShowGoesToThreadsOnItsOwnAndKeepsItsBytes) {
  // 700 shells of 176 stars: frames of up to 123200 points, above the
  // default threshold, and small ones while the shells rise.
  const std::vector<firework_t> show = staggered(simple_shells(), 700, 0.004f);
  expect_same_frames(show, 8, hokuva::evaluator_t::parallel_points, sweep(0.0f, 23.0f, 0.9f));
}

TEST(EvaluateThreads, SharedFramesMatchTheLiteralEvaluation) {
  evaluate_test::twin_t twin(staggered(built(hokuva::makeminiexhibition), 3, 0.3f));
  twin.evaluator.set_threads(4, 0);
  for (float t = -0.25f; t < 25.0f; t += 0.5f) twin.step(t);
}

TEST(EvaluateThreads, ACopyEvaluatesLikeItsOriginal) {
  std::vector<firework_t> show = staggered(built(hokuva::makerandom), 2, 0.5f);
  std::vector<firework_t> copy_show = show;
  hokuva::evaluator_t original;
  original.set_threads(4, 0);
  original.reset(show);
  std::vector<primitive_t> a, b;
  original.evaluate(show, 3.0f, a);
  hokuva::evaluator_t copy = original;
  copy.evaluate(copy_show, 3.0f, b);
  for (float t : {4.0f, 9.0f, 1.0f}) {
    original.evaluate(show, t, a);
    copy.evaluate(copy_show, t, b);
    EXPECT_TRUE(same_bytes(a, b)) << "t = " << t;
  }
}

// Held to two processors (as a taskset or a container holds it), an
// evaluator starts no more threads than that for its big frames, however
// many the machine has.
TEST(EvaluateThreads, TheDefaultFollowsTheProcessorsTheProcessMayUse) {
  const std::vector<firework_t> big = staggered(simple_shells(), 700, 0.004f);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    cpu_set_t all, two;
    CPU_ZERO(&two);
    if (sched_getaffinity(0, sizeof all, &all) != 0) _exit(2);
    int held = 0;
    for (int c = 0; c < CPU_SETSIZE && held < 2; ++c)
      if (CPU_ISSET(c, &all)) CPU_SET(c, &two), ++held;
    if (sched_setaffinity(0, sizeof two, &two) != 0) _exit(3);
    std::vector<firework_t> show = big;
    hokuva::evaluator_t evaluator;
    evaluator.reset(show);
    std::vector<primitive_t> out;
    // The frame before judges the size: two big frames start the threads.
    for (float t : {14.0f, 14.5f, 15.0f}) evaluator.evaluate(show, t, out);
    if (out.size() <= hokuva::evaluator_t::parallel_points) _exit(4);
    std::size_t tasks = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++tasks;
    _exit(tasks <= static_cast<std::size_t>(held) ? 0 : 10 + static_cast<int>(std::min<std::size_t>(tasks, 100)));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "exit 4: the frame was too small to share; 10 + n: n threads";
}

}  // namespace
