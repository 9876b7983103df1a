#pragma once
// Thin wrappers over POSIX threads; each operation returns the POSIX result
// code (0 on success) and adds no locking of its own.
#include <pthread.h>

#include <cstdint>

namespace libutils {

// Construction and destruction do nothing: a thread is neither joined nor
// detached when its thread_t goes away.
class thread_t {
 public:
  thread_t() {}
  ~thread_t() {}

  int create(void* (*fn)(void*), void* arg);
  // Valid once per create.
  int join(void** result);
  int cancel();
  // The number of logical processors the system reports.
  static std::uint32_t getcorecount();

 private:
  pthread_t m_handle;
};

// The number of processors this process may run on (its CPU affinity, as a
// container's or taskset's limit sets it), at least 1; the system's count
// if the affinity cannot be read. What worker and thread counts follow.
std::uint32_t usable_cores();

// Its owner calls create before the first use and destroy after the last.
class mutex_t {
 public:
  int create();
  int destroy();
  int enter();
  int leave();

 private:
  friend class cond_t;
  pthread_mutex_t m_mutex;
};

class cond_t {
 public:
  cond_t();
  ~cond_t();
  cond_t(const cond_t&) = delete;
  cond_t& operator=(const cond_t&) = delete;

  int signal();
  int broadcast();
  // The caller holds m; it is held again on return.
  int wait(mutex_t& m);

 private:
  pthread_cond_t m_cond;
};

}  // namespace libutils
