/*
 * Shares numbered tasks between the calling thread and waiting workers. run() publishes a task
 * under a new generation, then caller and workers draw indices from one counter until it reaches
 * the count. Runs must not overlap, as they share these fields.
 */
#include "evaluate_pool.h"

namespace hokuva {

evaluate_pool_t::evaluate_pool_t(unsigned threads) {
  // With threads at 0 or 1 no worker starts, and the caller runs every task.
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

// Tasks are few and long, so handing each out under the mutex costs nothing.
void evaluate_pool_t::take_tasks(unsigned thread) {
  std::unique_lock<std::mutex> lock(m_mutex);
  const task_t task = m_task;
  void* const context = m_context;
  while (m_next < m_count) {
    const unsigned i = m_next++;
    lock.unlock();
    task(context, i, thread);
    lock.lock();
  }
}

void evaluate_pool_t::work(unsigned thread) {
  std::uint64_t seen = 0;
  for (;;) {
    for (int spin = 0; spin < 4000 && m_published.load(std::memory_order_acquire) == seen; ++spin)
      std::this_thread::yield();
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
      if (m_stop) return;
      seen = m_generation;
      // Joining under the lock that saw the generation keeps run() from replacing the task before
      // take_tasks copies it.
      ++m_active;
    }
    take_tasks(thread);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (--m_active == 0) m_done.notify_one();
  }
}

void evaluate_pool_t::run(unsigned count, task_t task, void* context) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_task = task;
    m_context = context;
    m_count = count;
    m_next = 0;
    ++m_generation;
    m_published.store(m_generation, std::memory_order_release);
  }
  m_wake.notify_all();
  take_tasks(0);
  // Every task is handed out; wait for the workers still running theirs.
  std::unique_lock<std::mutex> lock(m_mutex);
  // A worker still asleep is not waited for: waking later, it finds no index left or a newer run.
  m_done.wait(lock, [&] { return m_active == 0; });
}

}  // namespace hokuva
