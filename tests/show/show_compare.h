/*
 * Walks two shows in step, from shells through groups and layers down to colour ramps, and returns
 * a text naming the first place where they differ. Counts are compared before the elements at each
 * level, so the walk never indexes past the shorter list.
 */
#pragma once
// Shows compared field for field, bit for bit (NaNs of the same bits are
// the same value), for reader and writer comparisons.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "hokuva/show/firework.h"

namespace show_test {

// Unlike ==, this tells 0.0 from -0.0, whose sign bits differ, and finds a NaN equal to itself.
inline bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// "" when equal, else where the first difference is.
inline std::string first_difference(const std::vector<hokuva::firework_t>& a,
                                    const std::vector<hokuva::firework_t>& b) {
  // Generic, as it serves positions as well as directions.
  auto f3 = [](const auto& x, const auto& y) { return same_bits(x.x, y.x) && same_bits(x.y, y.y) && same_bits(x.z, y.z); };
  auto c4 = [](const libgr::color3a_t& x, const libgr::color3a_t& y) {
    return same_bits(x.r, y.r) && same_bits(x.g, y.g) && same_bits(x.b, y.b) && same_bits(x.a, y.a);
  };
  if (a.size() != b.size()) return "shell count " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::string at = "shell " + std::to_string(i);
    const hokuva::firework_t& s = a[i];
    const hokuva::firework_t& t = b[i];
    if (s.launched != t.launched || s.exploded != t.exploded) return at + " flags";
    if (!same_bits(s.launchtime, t.launchtime) || !same_bits(s.bursttime, t.bursttime) || !same_bits(s.size, t.size) ||
        !same_bits(s.drag, t.drag))
      return at + " numbers";
    if (!f3(s.position, t.position) || !f3(s.velocity, t.velocity) || !c4(s.color, t.color)) return at + " typed";
    if (s.fires.size() != t.fires.size()) return at + " group count";
    for (std::size_t g = 0; g < s.fires.size(); ++g) {
      const std::string gat = at + " group " + std::to_string(g);
      const hokuva::fire_t& p = s.fires[g];
      const hokuva::fire_t& q = t.fires[g];
      // The bare group name means that its direction or speed differs; a differing layer count
      // gets its own words.
      if (!f3(p.direction, q.direction) || !same_bits(p.speed, q.speed)) return gat;
      if (p.powders.size() != q.powders.size()) return gat + " layer count";
      for (std::size_t k = 0; k < p.powders.size(); ++k) {
        const std::string kat = gat + " layer " + std::to_string(k);
        const hokuva::powder_t& x = p.powders[k];
        const hokuva::powder_t& y = q.powders[k];
        if (!same_bits(x.delay, y.delay) || !same_bits(x.size, y.size) || !same_bits(x.drag, y.drag)) return kat;
        if (x.films.size() != y.films.size()) return kat + " ramp count";
        // Indices count from 0, so "shell 0 group 3 layer 1 ramp 2" is the third ramp of the
        // second layer in the fourth group of the first shell.
        for (std::size_t r = 0; r < x.films.size(); ++r)
          if (!same_bits(x.films[r].duration, y.films[r].duration) || !c4(x.films[r].from, y.films[r].from) ||
              !c4(x.films[r].to, y.films[r].to))
            return kat + " ramp " + std::to_string(r);
      }
    }
  }
  return "";
}

}  // namespace show_test
