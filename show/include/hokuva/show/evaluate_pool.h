#pragma once
// The threads a big frame's evaluation is shared across: the caller and a
// few workers that sleep between frames, so a frame pays no thread start.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace hokuva {

class evaluate_pool_t {
 public:
  // threads counts the caller: threads - 1 workers are started.
  explicit evaluate_pool_t(unsigned threads);
  ~evaluate_pool_t();
  evaluate_pool_t(const evaluate_pool_t&) = delete;
  evaluate_pool_t& operator=(const evaluate_pool_t&) = delete;

  unsigned threads() const { return static_cast<unsigned>(m_workers.size()) + 1; }

  // task(context, i, thread) for every i below count, each once, spread over
  // the threads (thread 0 is the caller); returns when all have run. No
  // allocation: the task is a plain function and its context.
  using task_t = void (*)(void* context, unsigned i, unsigned thread);
  void run(unsigned count, task_t task, void* context);

 private:
  struct run_t {
    task_t task = nullptr;
    void* context = nullptr;
    unsigned count = 0;
    std::uint64_t generation = 0;
  };
  void work(unsigned thread);
  void take_tasks(unsigned thread, const run_t& run);

  std::mutex m_mutex;
  std::condition_variable m_wake, m_done;
  std::vector<std::thread> m_workers;
  // The current run, published under the mutex with a new generation.
  run_t m_run;
  // The next task of the current run, below its generation's low 32 bits.
  std::atomic<std::uint64_t> m_claim{0};
  // m_run.generation, read without the mutex by workers that wait a moment
  // before they sleep: a frame's second run follows its first at once.
  std::atomic<std::uint64_t> m_published{0};
  // Workers inside the current run: run() returns only once none is, so no
  // worker is left holding a finished run's task. Counted up under the
  // mutex, with the run it joins.
  std::atomic<unsigned> m_active{0};
  bool m_stop = false;
};

}  // namespace hokuva
