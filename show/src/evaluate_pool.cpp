#include "hokuva/show/evaluate_pool.h"

namespace hokuva {

evaluate_pool_t::evaluate_pool_t(unsigned threads) {
  for (unsigned i = 1; i < threads; ++i) m_workers.emplace_back([this, i] { work(i); });
}

evaluate_pool_t::~evaluate_pool_t() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  for (std::thread& t : m_workers) t.join();
}

// A task is claimed by moving the run's counter on, without the mutex: a
// frame's tasks may be a few microseconds each. The counter carries its
// run's generation, so a worker still holding an earlier run claims nothing
// of a later one.
void evaluate_pool_t::take_tasks(unsigned thread, const run_t& run) {
  std::uint64_t claim = m_claim.load(std::memory_order_acquire);
  for (;;) {
    if ((claim >> 32) != (run.generation & 0xffffffffu) || (claim & 0xffffffffu) >= run.count) return;
    if (m_claim.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel, std::memory_order_acquire))
      run.task(run.context, static_cast<unsigned>(claim & 0xffffffffu), thread);
  }
}

void evaluate_pool_t::work(unsigned thread) {
  std::uint64_t seen = 0;
  for (;;) {
    for (int spin = 0; spin < 4000 && m_published.load(std::memory_order_acquire) == seen; ++spin)
      std::this_thread::yield();
    run_t run;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [&] { return m_stop || m_run.generation != seen; });
      if (m_stop) return;
      seen = m_run.generation;
      run = m_run;
      m_active.fetch_add(1, std::memory_order_relaxed);
    }
    take_tasks(thread, run);
    if (m_active.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_done.notify_one();
    }
  }
}

void evaluate_pool_t::run(unsigned count, task_t task, void* context) {
  run_t run;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_run = {task, context, count, m_run.generation + 1};
    run = m_run;
    m_claim.store((run.generation & 0xffffffffu) << 32, std::memory_order_release);
    m_published.store(run.generation, std::memory_order_release);
  }
  m_wake.notify_all();
  take_tasks(0, run);
  // Every task is handed out; wait for the workers still running theirs,
  // a moment awake (they are about done), then asleep.
  for (int spin = 0; spin < 4000 && m_active.load(std::memory_order_acquire) != 0; ++spin) std::this_thread::yield();
  std::unique_lock<std::mutex> lock(m_mutex);
  m_done.wait(lock, [&] { return m_active.load(std::memory_order_acquire) == 0; });
}

}  // namespace hokuva
