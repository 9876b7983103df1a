#pragma once
// An auto-reset event: each wait returns for one signal, and a signal given
// while nobody waits stays set until the next wait.
#include "libutils/thread.h"

namespace libwave {

class event_t {
 public:
  event_t();
  ~event_t();
  event_t(const event_t&) = delete;
  event_t& operator=(const event_t&) = delete;

  void set();
  // Blocks until signalled; 0, or the error code of a failed wait.
  unsigned wait();

 private:
  libutils::mutex_t m_mutex;
  libutils::cond_t m_cond;
  bool m_set = false;
};

}  // namespace libwave
