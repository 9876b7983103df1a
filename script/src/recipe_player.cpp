#include "hokuva/script/recipe_player.h"

#include <algorithm>
#include <future>
#include <thread>

#include "hokuva/show/show_bounds.h"
#include "playing_stars.h"
#include "hokuva/show/show_physics.h"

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

struct recipe_player_t::alive_t {
  std::size_t index = 0;
  std::vector<firework_t> shells;  // made for playing: no trail sparks
  evaluator_t evaluator;
  star_trails_t trailing;
  // The trails of its stars at trail_time.
  std::vector<trail_point_t> trails;
  float trail_time = std::numeric_limits<float>::quiet_NaN();
  void follow_trails(float t) {
    if (trail_time == t) return;
    trailing.at(t, trails);
    trail_time = t;
  }
};

recipe_player_t::recipe_player_t(std::vector<shell_recipe_t> recipes) : m_recipes(std::move(recipes)) {
  std::stable_sort(m_recipes.begin(), m_recipes.end(),
                   [](const shell_recipe_t& a, const shell_recipe_t& b) { return a.begin < b.begin; });
  for (const shell_recipe_t& r : m_recipes) {
    m_longest = std::max(m_longest, r.end - r.begin);
    m_last_launch = std::max(m_last_launch, static_cast<float>(r.begin));
  }
  // Every shot fires from its position on the ground, as played.
  for (std::size_t i = 0; i < m_recipes.size(); ++i) {
    const float z = m_recipes[i].at.z + launch_raise;
    m_ground = i == 0 ? z : std::min(m_ground, z);
  }
}

recipe_player_t::~recipe_player_t() = default;
recipe_player_t::recipe_player_t(recipe_player_t&&) noexcept = default;
recipe_player_t& recipe_player_t::operator=(recipe_player_t&&) noexcept = default;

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
    if (kept < m_alive.size() && m_alive[kept]->index == i) {
      next.push_back(std::move(m_alive[kept++]));
      continue;
    }
    auto made = std::make_unique<alive_t>();
    made->index = i;
    make_playing_shells(m_recipes[i], made->shells);
    raise_for_playing(made->shells);
    for (firework_t& f : made->shells) hokuva::skip_sounds_before(f, m_heard_before);
    made->evaluator.set_threads(1);
    made->evaluator.reset(made->shells);
    made->trailing.reset(made->shells);
    next.push_back(std::move(made));
  }
  m_alive = std::move(next);
}

step_result_t recipe_player_t::evaluate(float t, std::vector<primitive_t>& out) {
  follow(t);
  out.clear();
  step_result_t result{0};
  m_looks.clear();
  // Each shot's stars, then the points of their trails.
  for (const auto& a : m_alive) {
    result.sounds += a->evaluator.evaluate(a->shells, t, m_points).sounds;
    star_heads(a->shells, t, m_points.data(), m_points.size(), &m_looks);
    out.insert(out.end(), m_points.begin(), m_points.end());
    a->follow_trails(t);
    const std::size_t first = out.size(), n = a->trails.size();
    out.resize(first + n);
    m_looks.resize(first + n);
    for (std::size_t k = 0; k < n; ++k) {
      out[first + k] = a->trails[k].point;
      m_looks[first + k] = a->trails[k].look;
    }
  }
  m_looks_time = t;
  return result;
}

void recipe_player_t::motion(float t, std::vector<motion_t>& out) {
  follow(t);
  out.clear();
  for (const auto& a : m_alive) {
    evaluate_motion(a->shells, t, m_motion);
    out.insert(out.end(), m_motion.begin(), m_motion.end());
    a->follow_trails(t);
    for (const trail_point_t& p : a->trails) out.push_back(p.motion);
  }
}

void recipe_player_t::looks(float t, std::size_t points, std::vector<point_look_t>& out) {
  if (m_looks_time != t || m_looks.size() != points) evaluate(t, m_scratch);
  out = m_looks;
}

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
    e.sounds.push_back({f.launchtime + f.bursttime, shell_in_flight(f, f.bursttime)});
  }
  return m_events.emplace(i, std::move(e)).first->second;
}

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

void recipe_player_t::rearm() {
  m_alive.clear();
  m_heard_before = -std::numeric_limits<float>::infinity();
}

void recipe_player_t::skip_sounds_before(float t) {
  m_heard_before = t;
  for (const auto& a : m_alive)
    for (firework_t& f : a->shells) hokuva::skip_sounds_before(f, t);
}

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
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8), n = m_recipes.size();
  const auto run = [this](std::size_t begin, std::size_t end) {
    show_bounds_t out;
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
  for (auto& part : parts) out = merged_bounds(out, part.get());
  return out;
}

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
