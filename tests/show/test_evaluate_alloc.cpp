// A steady show allocates nothing per frame: every allocation of this test
// binary is counted.
#include <atomic>
#include <cstdlib>
#include <new>

#include "gtest/gtest.h"
#include "test_evaluate_support.h"

namespace {
// Constant initialisation makes the counter ready before static initialisers that may allocate.
// Relaxed order is enough, since it guards no other data.
std::atomic<unsigned long> allocations{0};
}

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failure, so an empty request asks for one
  // byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The pointers come from the malloc above; GCC cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

TEST(EvaluateAllocations, SteadyShowAllocatesNothingPerFrame) {
  std::vector<hokuva::firework_t> show = evaluate_test::default_shells(3);
  show[1].launchtime = 0.5f;
  std::size_t layers = 0;
  for (const auto& f : show)
    for (const auto& g : f.fires) layers += g.powders.size();
  std::vector<hokuva::primitive_t> out;
  out.reserve(layers);  // as the viewer sizes its sprite list
  hokuva::evaluator_t evaluator;
  // Room for the points and the evaluator's reset come before the first count, so their
  // allocations are left out.
  evaluator.reset(show);

  const unsigned long before = allocations.load();
  std::size_t drawn = 0;
  for (int frame = 0; frame < 100; ++frame) {
    // Times run from -0.5 to 12.37 s, from before the launches far into the show; drawn then
    // proves that the frames were not all empty.
    evaluator.evaluate(show, -0.5f + 0.13f * static_cast<float>(frame), out);
    drawn += out.size();
  }
  EXPECT_EQ(allocations.load() - before, 0u);
  EXPECT_GT(drawn, 0u);

  const unsigned long literal_before = allocations.load();
  for (int frame = 0; frame < 100; frame += 7)
    hokuva::evaluate_literal(show, 0.13f * static_cast<float>(frame), out);
  EXPECT_EQ(allocations.load() - literal_before, 0u);
}

TEST(EvaluateAllocations, CounterSeesAllocations) {
  const unsigned long before = allocations.load();
  // At least two allocations: the vector object and its ten ints. Without this check a dead
  // counter would pass the test above.
  std::vector<int>* v = new std::vector<int>(10);
  delete v;
  EXPECT_GE(allocations.load() - before, 2u);
}

}  // namespace
