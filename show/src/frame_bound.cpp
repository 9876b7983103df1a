// Each point a frame can draw lives in one closed interval of show time:
// a rising shell from its launch to its burst, a layer from the earliest to
// the latest time since the burst at which the evaluation's walk can reach
// it with time left on its ramps. The most intervals that overlap bound every
// frame; margins cover the rounding of the evaluation's float arithmetic.
#include "hokuva/show/frame_bound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace hokuva {

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double epsilon = 0x1p-24;  // the float rounding error, relative

// Where a layer can be drawn, in seconds after the burst.
struct span_t {
  double lo, hi;
  bool operator<(const span_t& o) const { return lo < o.lo || (lo == o.lo && hi < o.hi); }
  bool operator==(const span_t& o) const { return lo == o.lo && hi == o.hi; }
};

// The sum of the positive durations: a walk through the ramps finds time
// left on one of them only while the layer's own time is below it.
double ramps_length(const powder_t& p) {
  double sum = 0.0;
  for (const film_t& r : p.films)
    if (r.duration > 0.0f) sum += r.duration;
  return sum;
}

struct group_spans_t {
  bool body = false;  // a body layer starts at the burst
  std::size_t steps = 0;
  // Negative delays and durations make the walk's running times grow.
  double negative = 0.0;
};

// The spans of one group's layers, appended to out.
group_spans_t add_group(const fire_t& g, std::vector<span_t>& out) {
  group_spans_t result;
  double passed_delays = 0.0;  // positive spark delays so far
  bool negative_delay = false;
  std::vector<float> delays;  // positive spark delays so far, for the lower ends
  float longest_delay = 0.0f;
  result.steps = g.powders.size();
  for (const powder_t& p : g.powders) {
    result.steps += p.films.size();
    if (p.delay < 0.0f) result.negative -= p.delay;
    for (const film_t& r : p.films)
      if (r.duration < 0.0f) result.negative -= r.duration;
    if (p.delay == 0.0f) {
      result.body = true;
      // Without ramps the layer keeps the shell's point for good and ends the group.
      if (p.films.empty()) {
        out.push_back({0.0, inf});
        break;
      }
      out.push_back({0.0, ramps_length(p)});
      continue;
    }
    if (std::isnan(p.delay)) continue;  // never reached; the walk goes on unchanged
    if (p.delay < 0.0f) {
      negative_delay = true;
    } else {
      passed_delays += p.delay;
    }
    // With positive delays only, the walk that reaches this layer has taken
    // every earlier spark whose delay is no longer than its own.
    double lo = 0.0;
    if (!negative_delay) {
      if (!p.films.empty()) {
        if (longest_delay <= p.delay) {
          lo = passed_delays;  // all of them, this one included
        } else {
          lo = p.delay;
          for (float d : delays)
            if (d <= p.delay) lo += d;
        }
      }
      delays.push_back(p.delay);
      longest_delay = std::max(longest_delay, p.delay);
    }
    if (p.films.empty()) continue;
    if (std::isinf(lo)) continue;
    out.push_back({lo, passed_delays + ramps_length(p)});
  }
  return result;
}

struct event_t {
  double time;
  std::int64_t delta;
  bool operator<(const event_t& o) const { return time < o.time || (time == o.time && delta > o.delta); }
};

// The events of every shell of a run, appended to events.
void add_events(const std::vector<firework_t>& show, std::vector<event_t>& events) {
  std::vector<span_t> spans;
  for (const firework_t& f : show) {
    spans.clear();
    bool body = false;
    std::size_t steps = 4;
    double negative = 0.0;
    for (const fire_t& g : f.fires) {
      const group_spans_t r = add_group(g, spans);
      body = body || r.body;
      steps = std::max(steps, r.steps + 4);
      negative = std::max(negative, r.negative);
    }
    const double L = f.launchtime, B = f.bursttime;
    if (!std::isfinite(L) || !std::isfinite(B)) {
      // Times that are not finite: every point of the shell at every time.
      events.push_back({-inf, static_cast<std::int64_t>(spans.size()) + 1});
      continue;
    }
    // t - L, then - B, round to within epsilon of the time since the launch
    // and of the time since the burst; the walk's running sums add one
    // rounding per step, each within epsilon of the time since the burst.
    // The double sums below add a trace of L.
    const double walk = 2.0 * static_cast<double>(steps) * epsilon;
    auto margin = [&](double x) {
      const double since_burst = (std::isinf(x) ? 0.0 : std::fabs(x)) + (std::isinf(negative) ? 0.0 : negative);
      return 4.0 * epsilon * (std::fabs(B) + since_burst) + walk * since_burst + 0x1p-50 * std::fabs(L) + 1e-37;
    };
    const double burst = L + B;
    // Rising until the burst; where a body layer takes over at the burst the
    // shell's own point ends before it, as the evaluation shows one or the other.
    const double rise_end = body ? std::nextafter(burst - margin(0.0), -inf) : burst + margin(0.0);
    if (rise_end >= L - margin(0.0)) {
      events.push_back({L - margin(0.0), 1});
      events.push_back({rise_end, -1});
    }
    // Identical spans of the shell's groups count together.
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 0; i < spans.size();) {
      std::size_t j = i;
      while (j < spans.size() && spans[j] == spans[i]) ++j;
      const span_t s = spans[i];
      const auto n = static_cast<std::int64_t>(j - i);
      events.push_back({burst + s.lo - margin(s.lo), n});
      events.push_back({s.hi == inf ? inf : burst + s.hi + margin(s.hi), -n});
      i = j;
    }
  }
}

}  // namespace

std::size_t frame_bound(const std::vector<firework_t>& show) {
  frame_bound_runs_t runs;
  runs.add(show, inf);
  return runs.most();
}

struct frame_bound_runs_t::pending_t {
  std::vector<event_t> events;
};

frame_bound_runs_t::frame_bound_runs_t() : m_pending(std::make_unique<pending_t>()) {}
frame_bound_runs_t::~frame_bound_runs_t() = default;

void frame_bound_runs_t::add(const std::vector<firework_t>& run, double next_launch) {
  std::vector<event_t>& events = m_pending->events;
  add_events(run, events);
  std::sort(events.begin(), events.end());
  // What starts or ends before the next run can launch is in order already.
  const double limit = next_launch - 1.0;
  std::size_t done = 0;
  for (; done < events.size() && (events[done].time < limit || next_launch == inf); ++done) {
    m_now += events[done].delta;
    m_most = std::max(m_most, m_now);
  }
  events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(done));
}

}  // namespace hokuva
