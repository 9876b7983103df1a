#include "hokuva/recipe_player.h"

#include <algorithm>

#include "hokuva/show_bounds.h"
#include "hokuva/show_physics.h"

namespace hokuva {
namespace {

// A shell's launch time is the recipe's rounded to float: a little slack
// keeps its first frame inside the recipe's span.
constexpr double slack = 1e-3;

}  // namespace

struct recipe_player_t::alive_t {
  std::size_t index = 0;
  std::vector<firework_t> shells;
  evaluator_t evaluator;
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
    make_shells(m_recipes[i], made->shells);
    raise_for_playing(made->shells);
    made->evaluator.set_threads(1);
    made->evaluator.reset(made->shells);
    next.push_back(std::move(made));
  }
  m_alive = std::move(next);
}

step_result_t recipe_player_t::evaluate(float t, std::vector<primitive_t>& out) {
  follow(t);
  out.clear();
  step_result_t result{0};
  for (const auto& a : m_alive) {
    result.sounds += a->evaluator.evaluate(a->shells, t, m_points).sounds;
    out.insert(out.end(), m_points.begin(), m_points.end());
  }
  return result;
}

void recipe_player_t::motion(float t, std::vector<motion_t>& out) {
  follow(t);
  out.clear();
  for (const auto& a : m_alive) {
    evaluate_motion(a->shells, t, m_motion);
    out.insert(out.end(), m_motion.begin(), m_motion.end());
  }
}

bool recipe_player_t::should_restart(float t, std::size_t points) const {
  if (points != 0) return false;
  return t < 0.0f || m_recipes.empty() || !(m_last_launch >= t);
}

const std::vector<burst_t>& recipe_player_t::bursts(float t) {
  const double now = t;
  const auto by_begin = [](const shell_recipe_t& r, double v) { return r.begin < v; };
  const auto index = [&](double v) {
    return static_cast<std::size_t>(std::lower_bound(m_recipes.begin(), m_recipes.end(), v, by_begin) -
                                    m_recipes.begin());
  };
  const std::size_t first = index(now - burst_memory - m_longest - slack), last = index(now + slack);
  if (first == m_burst_first && last == m_burst_last) return m_bursts;
  m_burst_cache.erase(m_burst_cache.begin(), m_burst_cache.lower_bound(first));
  m_burst_cache.erase(m_burst_cache.lower_bound(last), m_burst_cache.end());
  m_bursts.clear();
  std::vector<firework_t> shells;
  for (std::size_t i = first; i < last; ++i) {
    auto found = m_burst_cache.find(i);
    if (found == m_burst_cache.end()) {
      shells.clear();
      make_shells(m_recipes[i], shells);
      raise_for_playing(shells);
      found = m_burst_cache.emplace(i, show_bursts(shells)).first;
    }
    m_bursts.insert(m_bursts.end(), found->second.begin(), found->second.end());
  }
  m_burst_first = first;
  m_burst_last = last;
  return m_bursts;
}

show_bounds_t recipe_player_t::bounds() const {
  show_bounds_t out;
  out.ground = m_ground;
  std::vector<firework_t> shells;
  for (const shell_recipe_t& r : m_recipes) {
    shells.clear();
    make_shells(r, shells);
    raise_for_playing(shells);
    out = merged_bounds(out, compute_show_bounds(shells));
  }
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
