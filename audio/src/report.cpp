#include "libwave/report.h"

#include <chrono>
#include <mutex>
#include <unordered_map>

#include "libutils/error.h"

namespace libwave {

namespace {

struct seen_t {
  std::uint64_t written_at = 0;
  std::uint64_t repeats = 0;  // since the line was last written
};

// Distinct lines are few (fixed texts with a result code); the table is
// emptied should a stream of varying lines fill it.
constexpr std::size_t s_most_lines = 256;
constexpr std::uint64_t s_period_ms = 1000;

// Built on first use: lines may be reported while other files' statics are
// still being constructed.
struct state_t {
  std::mutex mutex;
  std::unordered_map<std::string, seen_t> seen;
  report_clock_t clock;
};
state_t& state() {
  static state_t* s = new state_t;  // never destroyed: workers may report at exit
  return *s;
}

std::uint64_t steady_ms() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void write_line(const std::string& line, std::uint64_t repeats) {
  if (repeats > 1)
    libutils::report_line(line + " (repeated " + std::to_string(repeats) + " times)");
  else
    libutils::report_line(line);
}

}  // namespace

void report(const std::string& line) {
  state_t& st = state();
  std::lock_guard<std::mutex> lock(st.mutex);
  const std::uint64_t now = st.clock ? st.clock() : steady_ms();
  auto it = st.seen.find(line);
  if (it == st.seen.end()) {
    if (st.seen.size() >= s_most_lines) st.seen.clear();
    st.seen.emplace(line, seen_t{now, 0});
    write_line(line, 0);
    return;
  }
  seen_t& s = it->second;
  ++s.repeats;
  if (now - s.written_at < s_period_ms) return;
  write_line(line, s.repeats);
  s.written_at = now;
  s.repeats = 0;
}

void set_report_clock(report_clock_t clock) {
  state_t& st = state();
  std::lock_guard<std::mutex> lock(st.mutex);
  st.clock = std::move(clock);
}

void forget_reports() {
  state_t& st = state();
  std::lock_guard<std::mutex> lock(st.mutex);
  st.seen.clear();
}

}  // namespace libwave
