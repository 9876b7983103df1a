/*
 * Finds the known name a misspelt one most likely meant and turns it into the tail of an error
 * message. suggestion() asks nearest_name(), which measures the edit distance to every known name
 * and accepts the best only if it is close for its length. Without one, the whole list is shown.
 */
#include "nearest_name.h"

#include <algorithm>
#include <cctype>

namespace hokuva {
namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Edits (insert, delete, change, swap of neighbours) between a and b,
// ignoring case.
std::size_t distance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i characters of a and the first j of b.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // Counts swapped neighbours as one edit: "rnig" is 1 away from "ring", not 2.
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

std::string nearest_name(std::string_view name, const std::vector<std::string>& known) {
  std::string best;
  std::size_t best_distance = 0;
  for (const std::string& k : known) {
    const std::size_t e = distance(name, k);
    // The strict comparison keeps the first of several equally close names.
    if (best.empty() || e < best_distance) {
      best = k;
      best_distance = e;
    }
  }
  // A third of the longer length, but at least 1: 4 characters allow 1 edit, 13 allow 4.
  const std::size_t allowed = std::max<std::size_t>(1, std::max(name.size(), best.size()) / 3);
  return !best.empty() && best_distance <= allowed ? best : std::string();
}

std::string suggestion(std::string_view name, const std::vector<std::string>& known) {
  if (known.empty()) return {};
  const std::string near = nearest_name(name, known);
  if (!near.empty()) return " (did you mean '" + near + "'?)";
  std::string list;
  for (const std::string& k : known) list += (list.empty() ? "" : ", ") + k;
  return " (known: " + list + ")";
}

}  // namespace hokuva
