#pragma once
// The audience's safety, answered once for every program that asks: the
// compiler's warnings (and so `check`, `firing` and the viewer's overlay),
// the report's safety page and its site map.
//
// The rules, per shot:
// - distance: the mortar (or a ground item's position) keeps its calibre's
//   distance from the audience on the ground: 70 ft per inch of calibre
//   (0.84 m per mm); an item without a calibre keeps 75 ft (22.86 m).
// - fallout: the point under the burst, where the shell's angle and azimuth
//   carry it, keeps the fallout radius from the audience: half the burst's
//   45 ft per inch spread (0.27 m per mm), where stars and casings come down.
//   A burst over or past the audience (its path from the mortar crosses the
//   audience line, or it lands inside the area) is at distance 0. Upright
//   shells and ground items, acting over their position, are left to the
//   distance rule, which is the stricter there.
// The audience is a line (spectators stand on it and beyond) or an area: a
// closed polygon, its last point joined to the first; inside is distance 0.
#include <string>
#include <vector>

namespace hokuva {

struct site_t;
struct script_cue_t;

// 70 ft per inch, exactly.
inline constexpr double safety_metres_per_mm = 21.336 / 25.4;
// 75 ft, for items fired without a calibre.
inline constexpr double ground_item_distance_m = 22.86;
// Half of 45 ft per inch.
inline constexpr double fallout_metres_per_mm = 0.5 * 13.716 / 25.4;

// Metres on the ground plan: x east, y north.
struct ground_point_t {
  double x = 0.0, y = 0.0;
};

struct audience_shape_t {
  std::vector<ground_point_t> points;
  bool area = false;
};

audience_shape_t audience_shape(const site_t& site);

// How far a shot of this calibre keeps its mortar from the audience.
double safety_distance_m(double calibre_mm);
// The radius around the point under the burst that must stay clear.
double fallout_radius_m(double calibre_mm);

// Ground distance from p to the audience: to the nearest point of the line,
// or of the area's edges (its closing edge included), 0 inside the area.
// Negative when there is no audience.
double audience_distance(const audience_shape_t& audience, ground_point_t p);

// Whether the way from a to b on the ground meets the audience: crosses
// its line or an edge of its area, or ends inside the area.
bool reaches_audience(const audience_shape_t& audience, ground_point_t a, ground_point_t b);

// One shot as the rules see it.
struct safety_shot_t {
  std::string effect, position;
  double calibre_mm = 0.0;
  ground_point_t mortar, burst;
  double angle_deg = 0.0;
};

enum class safety_rule_t { distance, fallout };

struct audience_breach_t {
  safety_rule_t rule = safety_rule_t::distance;
  // Of the mortar (distance) or of the point under the burst (fallout).
  double distance_m = 0.0;
  // What the rule asks for.
  double needed_m = 0.0;
  // The mortar stands inside the area / the burst is over or past the audience.
  bool inside = false;
  // The warning, the same words everywhere.
  std::string text;
};

// The rules one shot breaks, distance first; none without an audience.
std::vector<audience_breach_t> shot_breaches(const audience_shape_t& audience, const safety_shot_t& shot);

// A compiled shot: its position, its burst's ground point, calibre, angle.
safety_shot_t safety_shot(const script_cue_t& cue);

}  // namespace hokuva
