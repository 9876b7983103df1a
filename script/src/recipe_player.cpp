/*
 * Plays a list of shell recipes as a show: for a time t it finds the shots in flight, builds their
 * stars once and gathers their points or motions into one frame. evaluate() and motion() both
 * begin with follow(), which updates m_alive; the tasks that evaluate the shots then make the new
 * ones. Bursts and sounds take a separate path through m_events, a cache by recipe index that
 * builds shells of its own. The searches by time rest on m_recipes staying sorted by begin and on
 * m_longest, both set in the constructor.
 */
#include "hokuva/script/recipe_player.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include "hokuva/show/show_bounds.h"
#include "hokuva/show/show_physics.h"
#include "libutils/thread.h"

namespace hokuva {
namespace {

// A shell's launch time is the recipe's rounded to float: a little slack
// keeps its first frame inside the recipe's span.
constexpr double slack = 1e-3;

}  // namespace

struct recipe_player_t::shot_events_t {
  struct sound_t {
    float t;
    libgr::position3_t at;
  };
  std::vector<burst_t> bursts;
  std::vector<sound_t> sounds;  // launches and bursts in shell order
};

// One shot in flight. The evaluator is reset for these very shells, so the two stay together;
// index is the place in the sorted m_recipes, by which follow() knows the shot again.
struct recipe_player_t::alive_t {
  std::size_t index = 0;
  std::vector<firework_t> shells;
  evaluator_t evaluator;
  // This frame's points or motions, its sounds, and where its points start
  // in the frame.
  std::vector<primitive_t> points;
  std::vector<motion_t> motion;
  unsigned sounds = 0;
  std::size_t start = 0;
};

namespace {

// Carries a frame's inputs through the void* of run_tasks(), whose tasks are plain functions and
// cannot capture.
struct frame_job_t {
  std::vector<std::unique_ptr<recipe_player_t::alive_t>>* alive;
  float t;
  void* out;
  const recipe_player_t* player;
};

}  // namespace

recipe_player_t::recipe_player_t(std::vector<shell_recipe_t> recipes)
    : m_recipes(std::move(recipes)), m_threads(std::clamp(libutils::usable_cores(), 1u, 8u)) {
  // Indices into this order identify shots in m_alive and m_events, so it must not change
  // afterwards.
  std::stable_sort(m_recipes.begin(), m_recipes.end(),
                   [](const shell_recipe_t& a, const shell_recipe_t& b) { return a.begin < b.begin; });
  for (const shell_recipe_t& r : m_recipes) {
    // Lets a search on begin alone find what may still be alive: a shot begun more than m_longest
    // ago has ended.
    m_longest = std::max(m_longest, r.end - r.begin);
    m_last_launch = std::max(m_last_launch, static_cast<float>(r.begin));
  }
  // Every shot fires from its position on the ground, as played.
  for (std::size_t i = 0; i < m_recipes.size(); ++i) {
    const float z = m_recipes[i].at.z + launch_raise;
    m_ground = i == 0 ? z : std::min(m_ground, z);
  }
}

// Defaulted here, where alive_t is complete, as deleting through its unique_ptr requires.
recipe_player_t::~recipe_player_t() = default;
recipe_player_t::recipe_player_t(recipe_player_t&&) noexcept = default;
recipe_player_t& recipe_player_t::operator=(recipe_player_t&&) noexcept = default;

// Narrows by begin first, then by end. With m_longest 8 and t 20, the search gives shots begun
// from 11.999 up to 20.001, and one that ended at 18 is then dropped.
void recipe_player_t::follow(float t) {
  const double now = t;
  const auto by_begin = [](const shell_recipe_t& r, double v) { return r.begin < v; };
  const std::size_t first = static_cast<std::size_t>(
      std::lower_bound(m_recipes.begin(), m_recipes.end(), now - m_longest - slack, by_begin) -
      m_recipes.begin());
  const std::size_t last = static_cast<std::size_t>(
      std::lower_bound(m_recipes.begin(), m_recipes.end(), now + slack, by_begin) - m_recipes.begin());
  // The new alive list in recipe order, keeping the shots already made.
  std::vector<std::unique_ptr<alive_t>> next;
  std::size_t kept = 0;
  for (std::size_t i = first; i < last; ++i) {
    if (!(now <= m_recipes[i].end)) continue;
    while (kept < m_alive.size() && m_alive[kept]->index < i) ++kept;
    // Both lists ascend by index, so one forward pass matches them, and the pointers emptied by
    // the move lie behind kept.
    if (kept < m_alive.size() && m_alive[kept]->index == i) {
      next.push_back(std::move(m_alive[kept++]));
      continue;
    }
    next.push_back(std::make_unique<alive_t>());
    next.back()->index = i;
    next.back()->start = SIZE_MAX;  // marks it as still to make
  }
  // Shots not carried over are destroyed here; seeking back to one builds it afresh.
  m_alive = std::move(next);
}

// The stars of a shot launched since the last frame, made where its frame is
// evaluated: each shot on its own.
void recipe_player_t::make_if_new(alive_t& a) const {
  // gather() later overwrites start with a real offset, which also differs from SIZE_MAX, so a
  // shot is made once.
  if (a.start != SIZE_MAX) return;
  make_shells(m_recipes[a.index], a.shells);
  raise_for_playing(a.shells);
  for (firework_t& f : a.shells) hokuva::skip_sounds_before(f, m_heard_before);
  // The shot is the unit of sharing: its evaluator must not spread over threads again inside a
  // task.
  a.evaluator.set_threads(1);
  a.evaluator.reset(a.shells);
  a.start = 0;
}

// A count of 0 becomes 1. The pool is not touched here: run_tasks() replaces it at the next shared
// run if its size differs.
void recipe_player_t::set_threads(unsigned threads, std::size_t points) {
  m_threads = std::max(threads, 1u);
  m_parallel_points = points;
}

// This frame's point count is not known before evaluating, so the last evaluate() stands in for
// it.
bool recipe_player_t::shared() const {
  return m_threads > 1 && m_alive.size() > 1 && m_last_points >= m_parallel_points;
}

void recipe_player_t::run_tasks(std::size_t count, void (*task)(void*, unsigned, unsigned), void* context) {
  if (shared() && count > 1) {
    if (!m_pool || m_pool->threads() != m_threads) m_pool = std::make_unique<evaluate_pool_t>(m_threads);
    // Runs of shots, a few a thread so that one finishing early takes
    // another: handing out every shot alone costs more than it shares.
    struct runs_t {
      void (*task)(void*, unsigned, unsigned);
      void* context;
      std::size_t count, runs;
    } runs{task, context, count, std::min<std::size_t>(count, std::size_t(m_threads) * 4)};
    m_pool->run(static_cast<unsigned>(runs.runs), [](void* context, unsigned k, unsigned thread) {
      const runs_t& r = *static_cast<runs_t*>(context);
      // Neighbouring runs share a bound, so each shot falls in exactly one. With 100 shots and 8
      // threads there are 32 runs: run 0 takes shots 0 to 2, run 7 takes 21 to 24.
      for (std::size_t i = r.count * k / r.runs, end = r.count * (k + 1) / r.runs; i < end; ++i)
        r.task(r.context, static_cast<unsigned>(i), thread);
    }, &runs);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) task(context, static_cast<unsigned>(i), 0);
}

// Each shot's points in a buffer of its own, then copied to where they
// start in the frame: both passes shared over the threads.
template <typename Item, std::vector<Item> recipe_player_t::alive_t::*buffer>
static std::size_t gather(std::vector<std::unique_ptr<recipe_player_t::alive_t>>& alive, std::vector<Item>& out,
                          const std::function<void(void (*)(void*, unsigned, unsigned), void*)>& run) {
  // Sizes 3, 0 and 5 give starts 0, 3 and 3 and a total of 8. The ranges do not overlap, so the
  // copies need no lock.
  std::size_t total = 0;
  for (const auto& a : alive) {
    a->start = total;
    total += ((*a).*buffer).size();
  }
  // Every element is written below: growing is the only filling done here.
  out.resize(total);
  // out.data() is taken after the resize, which may move the storage.
  frame_job_t job{&alive, 0.0f, out.data(), nullptr};
  run([](void* context, unsigned i, unsigned) {
    const frame_job_t& job = *static_cast<frame_job_t*>(context);
    const recipe_player_t::alive_t& a = *(*job.alive)[i];
    const std::vector<Item>& from = a.*buffer;
    // An empty vector may have a null data(), which memcpy must not be given even for zero bytes.
    if (!from.empty()) std::memcpy(static_cast<Item*>(job.out) + a.start, from.data(), from.size() * sizeof(Item));
  }, &job);
  return total;
}

step_result_t recipe_player_t::evaluate(float t, std::vector<primitive_t>& out) {
  follow(t);
  step_result_t result{0};
  if (!shared()) {
    // On the caller alone each shot writes its points in place.
    out.clear();
    for (const auto& a : m_alive) {
      make_if_new(*a);
      result.sounds += a->evaluator.evaluate_onto(a->shells, t, out).sounds;
    }
    // Decides whether the next frame is shared.
    m_last_points = out.size();
    return result;
  }
  frame_job_t job{&m_alive, t, nullptr, this};
  run_tasks(m_alive.size(), [](void* context, unsigned i, unsigned) {
    const frame_job_t& job = *static_cast<frame_job_t*>(context);
    alive_t& a = *(*job.alive)[i];
    // make_if_new() changes just the shot it is given and reads the rest of the player, so tasks
    // on different shots do not collide.
    job.player->make_if_new(a);
    a.sounds = a.evaluator.evaluate(a.shells, job.t, a.points).sounds;
  }, &job);
  // Summed once the tasks are done, so they need no common counter.
  for (const auto& a : m_alive) result.sounds += a->sounds;
  const auto run = [this](void (*task)(void*, unsigned, unsigned), void* context) {
    run_tasks(m_alive.size(), task, context);
  };
  m_last_points = gather<primitive_t, &alive_t::points>(m_alive, out, run);
  return result;
}

// Goes through the per-shot buffers even on one thread, and leaves m_last_points as evaluate() set
// it.
void recipe_player_t::motion(float t, std::vector<motion_t>& out) {
  follow(t);
  frame_job_t job{&m_alive, t, nullptr, this};
  run_tasks(m_alive.size(), [](void* context, unsigned i, unsigned) {
    const frame_job_t& job = *static_cast<frame_job_t*>(context);
    alive_t& a = *(*job.alive)[i];
    job.player->make_if_new(a);
    evaluate_motion(a.shells, job.t, a.motion);
  }, &job);
  const auto run = [this](void (*task)(void*, unsigned, unsigned), void* context) {
    run_tasks(m_alive.size(), task, context);
  };
  gather<motion_t, &alive_t::motion>(m_alive, out, run);
}

// An empty frame may be just a gap between shots. With the last launch at 30, an empty frame at 12
// says no and one at 31 says yes.
bool recipe_player_t::should_restart(float t, std::size_t points) const {
  if (points != 0) return false;
  return t < 0.0f || m_recipes.empty() || !(m_last_launch >= t);
}

std::size_t recipe_player_t::first_begin_at_or_after(double t) const {
  const auto by_begin = [](const shell_recipe_t& r, double v) { return r.begin < v; };
  return static_cast<std::size_t>(std::lower_bound(m_recipes.begin(), m_recipes.end(), t, by_begin) -
                                  m_recipes.begin());
}

const recipe_player_t::shot_events_t& recipe_player_t::events(std::size_t i) {
  auto found = m_events.find(i);
  if (found != m_events.end()) return found->second;
  std::vector<firework_t> shells;
  make_shells(m_recipes[i], shells);
  raise_for_playing(shells);
  shot_events_t e;
  e.bursts = show_bursts(shells);
  for (const firework_t& f : shells) {
    e.sounds.push_back({f.launchtime, f.position});
    // The burst is heard from where the shell has flown to by then, not from its launch position.
    e.sounds.push_back({f.launchtime + f.bursttime, shell_in_flight(f, f.bursttime)});
  }
  return m_events.emplace(i, std::move(e)).first->second;
}

// The window is chosen by launch, not by burst time, so the list can hold bursts still to come
// from shells already launched. While the window covers the same recipes the previous list is
// returned as it is.
const std::vector<burst_t>& recipe_player_t::bursts(float t) {
  const double now = t;
  const std::size_t first = first_begin_at_or_after(now - burst_memory - m_longest - slack),
                    last = first_begin_at_or_after(now + slack);
  if (first == m_burst_first && last == m_burst_last) return m_bursts;
  // What is left behind the window is forgotten; a seek back makes it again.
  m_events.erase(m_events.begin(), m_events.lower_bound(first));
  m_events.erase(m_events.lower_bound(last), m_events.end());
  m_bursts.clear();
  for (std::size_t i = first; i < last; ++i) {
    const shot_events_t& e = events(i);
    m_bursts.insert(m_bursts.end(), e.bursts.begin(), e.bursts.end());
  }
  m_burst_first = first;
  m_burst_last = last;
  return m_bursts;
}

// Dropping the shots makes the next frame build them anew, with no sounds skipped. m_events stays,
// as it depends on the recipes alone.
void recipe_player_t::rearm() {
  m_alive.clear();
  m_heard_before = -std::numeric_limits<float>::infinity();
}

// Shots already made are told here; later ones get the same limit from m_heard_before in
// make_if_new().
void recipe_player_t::skip_sounds_before(float t) {
  m_heard_before = t;
  for (const auto& a : m_alive)
    for (firework_t& f : a->shells) hokuva::skip_sounds_before(f, t);
}

// Both ends of the range count. Sounds come shot by shot, not in time order: launches at 1 and 2
// with the first burst at 4 may be visited as 1, 4, 2. visit must not call bursts(), which can
// erase the events being walked.
void recipe_player_t::for_each_sound(float from, float to,
                                     const std::function<void(float t, const libgr::position3_t& at)>& visit) {
  const std::size_t first = first_begin_at_or_after(static_cast<double>(from) - m_longest - slack),
                    last = first_begin_at_or_after(static_cast<double>(to) + slack);
  for (std::size_t i = first; i < last; ++i)
    for (const shot_events_t::sound_t& s : events(i).sounds)
      if (s.t >= from && s.t <= to) visit(s.t, s.at);
}

void recipe_player_t::for_each_launch(const std::function<void(float launch, float burst)>& visit) const {
  for (const shell_recipe_t& r : m_recipes) visit(static_cast<float>(r.begin), static_cast<float>(r.effect_time));
}

show_bounds_t recipe_player_t::bounds() const {
  // Runs of shots on threads of their own: merging is the same in any order.
  const std::size_t threads =
      std::clamp<std::size_t>(libutils::usable_cores(), 1, 8), n = m_recipes.size();
  const auto run = [this](std::size_t begin, std::size_t end) {
    show_bounds_t out;
    // A part sees just its own shots, so the ground comes from the constructor's minimum over the
    // whole show.
    out.ground = m_ground;
    std::vector<firework_t> shells;
    for (std::size_t i = begin; i < end; ++i) {
      shells.clear();
      make_shells(m_recipes[i], shells);
      raise_for_playing(shells);
      out = merged_bounds(out, compute_show_bounds(shells));
    }
    return out;
  };
  if (threads == 1 || n < 64) return run(0, n);
  std::vector<std::future<show_bounds_t>> parts;
  for (std::size_t k = 0; k < threads; ++k)
    parts.push_back(std::async(std::launch::async, run, n * k / threads, n * (k + 1) / threads));
  show_bounds_t out;
  out.ground = m_ground;
  // get() waits for its part and rethrows what it threw. The parts read this player, so it must
  // not change meanwhile.
  for (auto& part : parts) out = merged_bounds(out, part.get());
  return out;
}

// The shell passed to visit lasts only for that call, since the buffer is reused for the next
// recipe.
void recipe_player_t::for_each_shell(const std::function<void(const firework_t&)>& visit) const {
  std::vector<firework_t> shells;
  for (const shell_recipe_t& r : m_recipes) {
    shells.clear();
    make_shells(r, shells);
    raise_for_playing(shells);
    for (const firework_t& f : shells) visit(f);
  }
}

}  // namespace hokuva
