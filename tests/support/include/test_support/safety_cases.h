// Sites and shots on either side of the audience's safety rules, each with
// the warnings every program must give for it: `check`, `firing`, the
// report and the viewer's overlay are each held to this one table.
#pragma once
#include <string>
#include <vector>

namespace test_support {

struct safety_case_t {
  const char* name;
  // The [site]'s audience key, the position's place, the cue's own keys.
  const char* audience;
  const char* at;
  const char* shot;
  // The warnings, each at the cue (line 8, column 1), without "FILE:".
  std::vector<std::string> warnings;
};

// The area's closing edge runs from its last point (-100, -200) back to its
// first (-100, -300): 50 m from (-150, -250); the other edges are 70.7 m
// away or more. The line lies 100 m south of the origin.
inline const char* safety_area = "audience_area = [[-100, -300], [100, -300], [100, -200], [-100, -200]]";
inline const char* safety_line = "audience = [[-300, -100], [300, -100]]";

inline const std::vector<safety_case_t>& safety_cases() {
  static const std::vector<safety_case_t> cases{
      {"inside_the_area", safety_area, "[0, -250]", "caliber = 75",
       {"8:1: warning: position 'P' is inside the audience area, closer than the 63.0 m safety distance of a 75 mm "
        "peony"}},
      {"near_the_closing_edge", safety_area, "[-150, -250]", "caliber = 75",
       {"8:1: warning: position 'P' is 50.0 m from the audience, closer than the 63.0 m safety distance of a 75 mm "
        "peony"}},
      {"far_from_the_area", safety_area, "[0, 0]", "caliber = 75", {}},
      // 100 mm, 100 m from the line: upright it keeps its 84 m. Tilted, its
      // burst flies tan(angle) x 210.1 m across: 121.3 m at 30 degrees (21.3 m
      // past the line), 84.9 m at 22 (15.1 m short of it).
      {"upright", safety_line, "[0, 0]", "caliber = 100", {}},
      {"tilted_past_the_line", safety_line, "[0, 0]", "caliber = 100\nangle = 30\nazimuth = 180",
       {"8:1: warning: the burst of a 100 mm peony tilted 30 degrees at position 'P' comes down over or past the "
        "audience (its fallout radius is 27.0 m)"}},
      {"tilted_short_of_the_line", safety_line, "[0, 0]", "caliber = 100\nangle = 22\nazimuth = 180",
       {"8:1: warning: the burst of a 100 mm peony tilted 22 degrees at position 'P' comes down 15.1 m from the "
        "audience, closer than its 27.0 m fallout radius"}},
      {"tilted_away", safety_line, "[0, 0]", "caliber = 100\nangle = 30\nazimuth = 0", {}},
      // 150 mm keeps 126.0 m.
      {"half_a_metre_outside_the_calibre_distance", safety_line, "[0, 26.5]", "caliber = 150", {}},
      {"half_a_metre_inside_the_calibre_distance", safety_line, "[0, 25.5]", "caliber = 150",
       {"8:1: warning: position 'P' is 125.5 m from the audience, closer than the 126.0 m safety distance of a 150 mm "
        "peony"}},
  };
  return cases;
}

inline std::string safety_script(const safety_case_t& c) {
  return std::string("[show]\ntitle = \"Safety\"\n[site]\n") + c.audience +
         "\n[[site.position]]\nname = \"P\"\nat = " + c.at + "\n[[cue]]\nat = 10\neffect = \"peony\"\nposition = \"P\"\n" +
         c.shot + "\n";
}

}  // namespace test_support
