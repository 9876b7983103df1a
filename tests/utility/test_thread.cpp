/*
 * Exercises the thread, mutex and condition wrappers with real threads, and the processor counts
 * against outside sources. Worker functions take and return void pointers, so state is shared
 * through a struct that lives on the test's stack. That struct must outlive the worker, which is
 * why each test joins before it returns or destroys a mutex.
 */
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "libutils/error.h"
#include "libutils/thread.h"

using namespace libutils;

namespace {
// Returns a pointer other than its argument, so a join that handed back the argument would be
// caught.
void* echo(void* arg) { return static_cast<char*>(arg) + 1; }

struct handoff_t {
  mutex_t mutex;
  cond_t cond;
  int stage = 0;
};

// Waits for stage 1, answers with stage 2. The stage is tested in a loop under the mutex, so a
// signal sent before the wait is not missed and a spurious wake-up does no harm.
void* consumer(void* arg) {
  auto* h = static_cast<handoff_t*>(arg);
  h->mutex.enter();
  while (h->stage != 1) h->cond.wait(h->mutex);
  h->stage = 2;
  h->cond.broadcast();
  h->mutex.leave();
  return nullptr;
}

void* spin_until_cancelled(void*) {
  // Cancellation is deferred by default and acts only at a cancellation point, which this call
  // supplies.
  for (;;) pthread_testcancel();
  return nullptr;
}
}  // namespace

TEST(Thread, JoinDeliversTheReturnValue) {
  char buffer[2];
  thread_t t;
  ASSERT_EQ(t.create(echo, buffer), 0);
  void* result = nullptr;
  ASSERT_EQ(t.join(&result), 0);
  EXPECT_EQ(result, buffer + 1);
  // A thread_t may start another thread.
  ASSERT_EQ(t.create(echo, buffer + 1), 0);
  // The result is now one past the buffer's end, which may be formed and compared but not read.
  ASSERT_EQ(t.join(&result), 0);
  EXPECT_EQ(result, buffer + 2);
}

TEST(Thread, CoreCountIsTheSystemsProcessorCount) {
  const unsigned peer = std::thread::hardware_concurrency();
  ASSERT_GT(peer, 0u);
  EXPECT_EQ(thread_t::getcorecount(), peer);
  thread_t unused;
  EXPECT_EQ(unused.getcorecount(), peer);
}

// The processors a process may use, as coreutils' nproc counts them: all
// of its affinity, and one in a child held to a single processor.
std::string nproc() {
  FILE* p = popen("nproc", "r");
  if (!p) return "";
  char line[32] = {};
  const bool read = std::fgets(line, sizeof line, p) != nullptr;
  pclose(p);
  return read ? std::string(line) : "";
}

TEST(Thread, UsableCoresAreTheProcessorsTheAffinityAllows) {
  EXPECT_EQ(std::to_string(libutils::usable_cores()) + "\n", nproc());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    cpu_set_t all, one;
    CPU_ZERO(&one);
    if (sched_getaffinity(0, sizeof all, &all) != 0) _exit(2);
    // Takes the lowest allowed processor, since processor 0 may lie outside the affinity.
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &all)) {
        CPU_SET(c, &one);
        break;
      }
    if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(3);
    // The nproc started here inherits the narrowed affinity. Exit status 1 means a wrong count, 2
    // and 3 a failed affinity call.
    _exit(libutils::usable_cores() == 1 && nproc() == "1\n" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "held to one processor";
}

TEST(Thread, CancelEndsAThread) {
  thread_t t;
  ASSERT_EQ(t.create(spin_until_cancelled, nullptr), 0);
  EXPECT_EQ(t.cancel(), 0);
  void* result = nullptr;
  ASSERT_EQ(t.join(&result), 0);
  EXPECT_EQ(result, PTHREAD_CANCELED);
}

TEST(Thread, ConditionHandsOffUnderTheMutex) {
  handoff_t h;
  ASSERT_EQ(h.mutex.create(), 0);
  thread_t t;
  ASSERT_EQ(t.create(consumer, &h), 0);
  // Either thread may get the mutex first. Waiting releases it, so the consumer can enter and set
  // stage 2.
  h.mutex.enter();
  h.stage = 1;
  EXPECT_EQ(h.cond.signal(), 0);
  while (h.stage != 2) h.cond.wait(h.mutex);
  h.mutex.leave();
  ASSERT_EQ(t.join(nullptr), 0);
  EXPECT_EQ(h.stage, 2);
  EXPECT_EQ(h.mutex.destroy(), 0);
}

TEST(Thread, ConditionWithoutWaiterAndErrorHookAreHarmless) {
  {
    cond_t c;
    EXPECT_EQ(c.signal(), 0);
    EXPECT_EQ(c.broadcast(), 0);
  }
  // The pointer's type selects the error function that takes no arguments.
  void (*hook)() = &error;
  for (int i = 0; i < 3; ++i) hook();
}

TEST(Thread, MutexExcludesConcurrentIncrements) {
  struct shared_t {
    mutex_t mutex;
    long count = 0;
  } shared;
  ASSERT_EQ(shared.mutex.create(), 0);
  // A lambda without captures converts to the plain function pointer a thread takes, so the state
  // comes in through the argument.
  auto work = [](void* arg) -> void* {
    auto* s = static_cast<shared_t*>(arg);
    for (int i = 0; i < 20000; ++i) {
      s->mutex.enter();
      ++s->count;
      s->mutex.leave();
    }
    return nullptr;
  };
  thread_t threads[4];
  for (thread_t& t : threads) ASSERT_EQ(t.create(work, &shared), 0);
  for (thread_t& t : threads) ASSERT_EQ(t.join(nullptr), 0);
  // 4 threads times 20000 increments; without the mutex, overlapping updates of the plain long
  // could be lost.
  EXPECT_EQ(shared.count, 80000);
  EXPECT_EQ(shared.mutex.destroy(), 0);
}
