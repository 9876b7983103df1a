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
  void leave();

  std::mutex m_mutex;  // for sleeping and waking only
  std::condition_variable m_wake, m_done;
  std::vector<std::thread> m_workers;
  // The last two runs, by their generation's parity: a worker late for one
  // reads its slot while the caller writes the next run's in the other.
  run_t m_runs[2];
  std::uint64_t m_generation = 0;  // the caller's own count
  // The next task of the current run, below its generation's low 32 bits.
  std::atomic<std::uint64_t> m_claim{0};
  // The current run's generation, published after its slot is written.
  std::atomic<std::uint64_t> m_published{0};
  // Workers inside a run: run() returns only once none is. A worker counts
  // itself in before it reads the run it joins, so the caller cannot write
  // that run's slot again while it does.
  std::atomic<unsigned> m_active{0};
  std::atomic<bool> m_stop{false};
};

}  // namespace hokuva
