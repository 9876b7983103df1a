/*
 * Lets a thread sleep until another signals it; a signal is kept until one wait() takes it, and
 * several before that count as one.
 */
#include "libwave/event.h"

namespace libwave {

event_t::event_t() { m_mutex.create(); }

event_t::~event_t() { m_mutex.destroy(); }

void event_t::set() {
  m_mutex.enter();
  m_set = true;
  m_cond.signal();
  m_mutex.leave();
}

unsigned event_t::wait() {
  m_mutex.enter();
  while (!m_set) {
    const int e = m_cond.wait(m_mutex);
    if (e != 0) {
      m_mutex.leave();
      return static_cast<unsigned>(e);
    }
  }
  m_set = false;
  m_mutex.leave();
  return 0;
}

}  // namespace libwave
