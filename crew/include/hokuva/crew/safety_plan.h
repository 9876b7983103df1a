#pragma once
// The audience's safety over a crew plan: the rules of hokuva/script/site_safety.h
// (the compiler's own), shot by shot, so that the report says what `check`
// and the viewer say.
#include <string>
#include <vector>

#include "hokuva/crew/crew_plan.h"
#include "hokuva/script/site_safety.h"

namespace hokuva {

struct safety_breach_t {
  int m_line = 0;
  int m_column = 0;
  std::string m_effect;
  std::string m_position;
  double m_calibre_mm = 0;
  // Of the mortar (distance rule) or of the point under the burst (fallout).
  double m_distance_m = 0;
  // What the rule asks for.
  double m_radius_m = 0;
  safety_rule_t m_rule = safety_rule_t::distance;
  // The warning's words, and "FILE:LINE:COLUMN: warning: words" as the
  // compiler writes it.
  std::string m_text;
  std::string m_located;
};

audience_shape_t audience_of(const crew_site_t& site);

// Each rule a cue breaks at a position, once per cue, position and rule
// (its first shot that breaks it), in the order of the cues. Positions that
// are not on the site are skipped.
std::vector<safety_breach_t> safety_breaches(const crew_plan_t& plan);

}  // namespace hokuva
