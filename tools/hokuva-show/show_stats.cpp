/*
 * Counts a show's parts and works out when its first shell launches and its last point goes out.
 * Both overloads feed shells through addshells, one with the whole show at once, the other recipe
 * by recipe. The frame bound is computed separately.
 */
#include "show_stats.h"

#include <algorithm>
#include <limits>

#include "hokuva/show/frame_bound.h"

namespace hokuva_show {

namespace {

double rampsum(const hokuva::powder_t& layer) {
  double sum = 0.0;
  for (const hokuva::film_t& ramp : layer.films) sum += ramp.duration;
  return sum;
}

// The end of the last point, in seconds after the burst; a group ends at
// its first shell marker.
struct groupspan_t {
  double end = 0.0;
  bool endless = false;
};

// Delays add up from layer to layer, while a body layer (delay 0) starts at the burst. A body with
// ramps of 3 s ends at 3; a layer with delay 0.5 and 2 s ends at 2.5; the next with delay 1 and 3
// s starts at 1.5, so the span is 4.5.
groupspan_t getgroupspan(const hokuva::fire_t& group) {
  groupspan_t span;
  double due = 0.0;
  for (const hokuva::powder_t& layer : group.powders) {
    const bool body = layer.delay == 0.0f;
    if (body && layer.films.empty()) {
      span.endless = true;
      break;
    }
    // Added before the empty test, since a layer without ramps still delays those after it.
    if (!body) due += layer.delay;
    if (layer.films.empty()) continue;
    span.end = std::max(span.end, (body ? 0.0 : std::max(due, 0.0)) + rampsum(layer));
  }
  return span;
}

// Adds the shells' counts and times to stats; `first`: none added before.
void addshells(const std::vector<hokuva::firework_t>& show, show_stats_t& stats, bool& first) {
  stats.shells += show.size();
  for (const hokuva::firework_t& shell : show) {
    double burstend = 0.0;
    for (const hokuva::fire_t& group : shell.fires) {
      ++stats.groups;
      stats.layers += group.powders.size();
      for (const hokuva::powder_t& layer : group.powders) stats.ramps += layer.films.size();
      const groupspan_t span = getgroupspan(group);
      burstend = std::max(burstend, span.end);
      stats.endless = stats.endless || span.endless;
    }
    const double launch = shell.launchtime;
    const double out = launch + std::max(0.0f, shell.bursttime) + burstend;
    // The first shell sets both times, as the initial 0.0 would otherwise win the comparison.
    stats.firstlaunch = first ? launch : std::min(stats.firstlaunch, launch);
    stats.lastpoint = first ? out : std::max(stats.lastpoint, out);
    first = false;
  }
}

}  // namespace

show_stats_t getstats(const std::vector<hokuva::firework_t>& show) {
  show_stats_t stats;
  bool first = true;
  addshells(show, stats, first);
  stats.maxpoints = hokuva::frame_bound(show);
  return stats;
}

show_stats_t getstats(const std::vector<hokuva::shell_recipe_t>& recipes) {
  show_stats_t stats;
  bool first = true;
  hokuva::frame_bound_runs_t most;
  std::vector<hokuva::firework_t> shells;
  for (std::size_t i = 0; i < recipes.size(); ++i) {
    // Emptied each round, so only one recipe's shells are held.
    shells.clear();
    hokuva::make_shells(recipes[i], shells);
    addshells(shells, stats, first);
    // The last recipe has no successor, hence infinity.
    most.add(shells, i + 1 < recipes.size() ? recipes[i + 1].begin : std::numeric_limits<double>::infinity());
  }
  stats.maxpoints = most.most();
  return stats;
}

}  // namespace hokuva_show
