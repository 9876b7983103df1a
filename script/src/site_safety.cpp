/*
 * Checks a shot against the audience on the ground plane and words each rule it breaks. The
 * audience is a list of points read as an open line or, when marked as an area, a closed polygon.
 * Two rules apply in turn: the mortar's distance, then, for a tilted shot whose burst lies away
 * from the mortar, where the burst comes down. Both rest on the same segment and polygon tests,
 * and an empty audience breaks neither.
 */
#include "hokuva/script/site_safety.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "hokuva/script/script.h"
#include "number_text.h"

namespace hokuva {
namespace {

double segment_distance(ground_point_t p, ground_point_t a, ground_point_t b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double l2 = dx * dx + dy * dy;
  // Projects p on the segment's line; clamping t picks the nearer end when the projection falls
  // outside. A segment of zero length keeps t at 0 and measures to a.
  double t = l2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Counts the edges crossed by a ray from p towards +x; an odd count means inside. For an empty
// polygon j wraps round, but the loop never runs.
bool inside(ground_point_t p, const std::vector<ground_point_t>& polygon) {
  bool in = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const ground_point_t a = polygon[i], b = polygon[j];
    // The first test passes only edges whose ends lie on different sides of p.y, so the division
    // never sees a level edge.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

double cross(ground_point_t o, ground_point_t a, ground_point_t b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Closed segments meet (touching counts).
bool segments_meet(ground_point_t a, ground_point_t b, ground_point_t c, ground_point_t d) {
  const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  // Strictly opposite signs on both pairs mean a true crossing. A touch or a collinear overlap
  // gives zeros and is left to the distance test below.
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  constexpr double touch = 1e-9;
  return segment_distance(a, c, d) < touch || segment_distance(b, c, d) < touch ||
         segment_distance(c, a, b) < touch || segment_distance(d, a, b) < touch;
}

// The edges of the shape: the line's segments, and an area's closing edge.
template <typename F>
void each_edge(const audience_shape_t& audience, F&& f) {
  const std::vector<ground_point_t>& p = audience.points;
  for (std::size_t i = 1; i < p.size(); ++i) f(p[i - 1], p[i]);
  // Two points already share their one edge, so closing starts at three.
  if (audience.area && p.size() > 2) f(p.back(), p.front());
}


// "a 100 mm peony", "a mine" for an item without a calibre.
std::string item(const safety_shot_t& shot) {
  return shot.calibre_mm > 0.0 ? "a " + number_text(shot.calibre_mm) + " mm " + shot.effect : "a " + shot.effect;
}

}  // namespace

audience_shape_t audience_shape(const site_t& site) {
  audience_shape_t shape;
  for (const libgr::position2_t& a : site.audience) shape.points.push_back({a.x, a.y});
  shape.area = site.audience_is_area;
  return shape;
}

// Without a positive calibre the fixed ground item distance applies instead of one scaled by
// calibre.
double safety_distance_m(double calibre_mm) {
  return calibre_mm > 0.0 ? calibre_mm * safety_metres_per_mm : ground_item_distance_m;
}

double fallout_radius_m(double calibre_mm) { return std::max(calibre_mm, 0.0) * fallout_metres_per_mm; }

// Returns -1 without an audience, which a caller must catch before comparing it with a limit; a
// point inside an area is at 0.
double audience_distance(const audience_shape_t& audience, ground_point_t p) {
  const std::vector<ground_point_t>& a = audience.points;
  if (a.empty()) return -1.0;
  if (audience.area && a.size() > 2 && inside(p, a)) return 0.0;
  // A single point has no edges, so the distance starts from the first point itself.
  double d = std::hypot(p.x - a[0].x, p.y - a[0].y);
  each_edge(audience, [&](ground_point_t u, ground_point_t v) { d = std::min(d, segment_distance(p, u, v)); });
  return d;
}

// Tests the path from a to b, not just its end: a burst beyond the audience is found by the edges
// it crosses. The inside test adds a path that stays wholly within the area and meets no edge.
bool reaches_audience(const audience_shape_t& audience, ground_point_t a, ground_point_t b) {
  if (audience.area && audience.points.size() > 2 && inside(b, audience.points)) return true;
  bool met = false;
  each_edge(audience, [&](ground_point_t u, ground_point_t v) { met = met || segments_meet(a, b, u, v); });
  return met;
}

// Gives at most two breaches, distance before fallout. A distance exactly equal to its limit
// passes.
std::vector<audience_breach_t> shot_breaches(const audience_shape_t& audience, const safety_shot_t& shot) {
  std::vector<audience_breach_t> out;
  if (audience.points.empty()) return out;
  const double mortar = audience_distance(audience, shot.mortar);
  const double needed = safety_distance_m(shot.calibre_mm);
  if (mortar < needed) {
    // Distance 0 also occurs on an audience line, so `inside` asks for an area too.
    audience_breach_t b{safety_rule_t::distance, mortar, needed, mortar == 0.0 && audience.area, {}};
    b.text = "position '" + shot.position + "' is " +
             (b.inside ? std::string("inside the audience area") : one_decimal_text(mortar) + " m from the audience") +
             ", closer than the " + one_decimal_text(needed) + " m safety distance of " + item(shot);
    out.push_back(std::move(b));
  }
  // An upright shell bursts over its mortar, a ground item acts at its
  // position: the distance rule covers both.
  if (shot.angle_deg == 0.0 || (shot.burst.x == shot.mortar.x && shot.burst.y == shot.mortar.y)) return out;
  const double radius = fallout_radius_m(shot.calibre_mm);
  const bool over = reaches_audience(audience, shot.mortar, shot.burst);
  // A burst past the audience records 0 rather than how far beyond it lies, which could look like
  // ample clearance.
  const double fall = over ? 0.0 : audience_distance(audience, shot.burst);
  // With no positive calibre the radius is 0, so only reaching the audience can break this rule.
  if (over || fall < radius) {
    audience_breach_t b{safety_rule_t::fallout, fall, radius, over, {}};
    const std::string shell = "the burst of " + item(shot) + " tilted " + number_text(shot.angle_deg) +
                              " degrees at position '" + shot.position + "'";
    b.text = over ? shell + " comes down over or past the audience (its fallout radius is " + one_decimal_text(radius) +
                        " m)"
                  : shell + " comes down " + one_decimal_text(fall) + " m from the audience, closer than its " +
                        one_decimal_text(radius) + " m fallout radius";
    out.push_back(std::move(b));
  }
  return out;
}

safety_shot_t safety_shot(const script_cue_t& cue) {
  safety_shot_t shot;
  shot.effect = cue.effect;
  shot.position = cue.position;
  shot.calibre_mm = cue.caliber;
  shot.mortar = {cue.at.x, cue.at.y};
  shot.burst = {cue.burst.x, cue.burst.y};
  shot.angle_deg = cue.angle;
  return shot;
}

}  // namespace hokuva
