#include "hokuva/show/evaluate_pool.h"

namespace hokuva {

evaluate_pool_t::evaluate_pool_t(unsigned threads) {
  // With threads at 0 or 1 no worker starts, and the caller runs every task.
  for (unsigned i = 1; i < threads; ++i) m_workers.emplace_back([this, i] { work(i); });
}

evaluate_pool_t::~evaluate_pool_t() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop.store(true);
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

void evaluate_pool_t::leave() {
  if (m_active.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done.notify_one();
  }
}

void evaluate_pool_t::work(unsigned thread) {
  std::uint64_t seen = 0;
  for (;;) {
    // A moment awake, as a frame's runs follow each other at once; then asleep.
    for (int spin = 0; spin < 4000 && m_published.load(std::memory_order_acquire) == seen && !m_stop.load(); ++spin)
      std::this_thread::yield();
    if (m_published.load(std::memory_order_acquire) == seen) {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [&] { return m_stop.load() || m_published.load(std::memory_order_acquire) != seen; });
    }
    if (m_stop.load()) return;
    const std::uint64_t g = m_published.load(std::memory_order_acquire);
    m_active.fetch_add(1, std::memory_order_acq_rel);
    // Counted in: if the run is still the current one, its slot stays as it
    // is until this worker leaves.
    if (m_published.load(std::memory_order_acquire) == g) take_tasks(thread, m_runs[g & 1]);
    seen = g;
    leave();
  }
}

void evaluate_pool_t::run(unsigned count, task_t task, void* context) {
  const std::uint64_t g = ++m_generation;
  run_t& run = m_runs[g & 1];
  run = {task, context, count, g};
  m_claim.store((g & 0xffffffffu) << 32, std::memory_order_release);
  {
    // Published under the mutex, so that a worker about to sleep sees it.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_published.store(g, std::memory_order_release);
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
