// A big show file read on a worker thread while the window shows how far
// it has got; small files load at once, as before.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "hokuva/script/open_show.h"

namespace hokuva {

class show_loading_t {
 public:
  // Files above this many bytes load on the worker.
  static constexpr std::uint64_t threshold = 50u << 20;

  show_loading_t() = default;
  show_loading_t(const show_loading_t&) = delete;
  show_loading_t& operator=(const show_loading_t&) = delete;
  ~show_loading_t();

  // A regular file above the threshold (a script is compiled before the window opens).
  static bool is_big(const std::string& path);
  // Starts the worker for a big file; false for a small one (or none).
  bool start(const char* path);
  // Between start and finish.
  bool active() const { return m_active; }
  bool done() const { return m_done.load(std::memory_order_acquire); }
  int percent() const;
  // Joins the worker and hands over the show; false, with the reason, when
  // it cannot be played.
  bool finish(opened_show_t& show, std::string& reason);
  // "loading N %" in the middle of the current viewport.
  void draw() const;

 private:
  std::string m_path;
  std::thread m_worker;
  bool m_active = false;
  std::atomic<bool> m_done{false};
  std::atomic<std::uint64_t> m_taken{0};
  std::uint64_t m_total = 0;
  bool m_loaded = false;
  opened_show_t m_show;
  std::string m_reason;
};

}  // namespace hokuva
