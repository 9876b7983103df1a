#pragma once
// Numbers as a script's messages write them.
#include <cstdio>
#include <string>

namespace hokuva {

// As short as it reads: "100", "0.5".
inline std::string number_text(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

inline std::string one_decimal_text(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

inline std::string seconds_text(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", v);
  return text;
}

}  // namespace hokuva
