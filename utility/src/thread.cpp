/*
 * Thin wrappers over POSIX threads, mutexes and condition variables, plus two ways to count cores.
 * The wrappers return the pthread result unchanged: 0 for success, otherwise an error number, with
 * errno not used to report it.
 */
#include "libutils/thread.h"

#include <sched.h>
#include <unistd.h>

namespace libutils {

int thread_t::create(void* (*fn)(void*), void* arg) { return pthread_create(&m_handle, nullptr, fn, arg); }

int thread_t::join(void** result) { return pthread_join(m_handle, result); }

int thread_t::cancel() { return pthread_cancel(m_handle); }

std::uint32_t thread_t::getcorecount() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<std::uint32_t>(n) : 1u;
}

// Counts the cores this thread may be scheduled on, which can be fewer than those online, for
// example under taskset. If the affinity query fails it falls back to the online count, and the
// result is at least 1.
std::uint32_t usable_cores() {
#ifdef __EMSCRIPTEN__
  return 1;  // a web page's WebAssembly runs on one thread
#else
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return thread_t::getcorecount();
  const int n = CPU_COUNT(&set);
  return n > 0 ? static_cast<std::uint32_t>(n) : 1u;
#endif
}

int mutex_t::create() { return pthread_mutex_init(&m_mutex, nullptr); }

int mutex_t::destroy() { return pthread_mutex_destroy(&m_mutex); }

int mutex_t::enter() { return pthread_mutex_lock(&m_mutex); }

int mutex_t::leave() { return pthread_mutex_unlock(&m_mutex); }

cond_t::cond_t() : m_cond(PTHREAD_COND_INITIALIZER) {}

cond_t::~cond_t() { pthread_cond_destroy(&m_cond); }

int cond_t::signal() { return pthread_cond_signal(&m_cond); }

int cond_t::broadcast() { return pthread_cond_broadcast(&m_cond); }

// The caller must hold m and recheck its condition in a loop, as waits can wake spuriously.
int cond_t::wait(mutex_t& m) { return pthread_cond_wait(&m_cond, &m.m_mutex); }

}  // namespace libutils
