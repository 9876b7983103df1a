// hokuva-show frame SHOW T
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "show_file.h"

namespace hokuva_show {

namespace {

// The whole text must be the number: "1.5s" fails because parsing stops at the s, and a leading
// space or plus sign fails as well. from_chars accepts "inf" and "nan", hence the isfinite test.
bool parsetime(const std::string& text, float& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty() && std::isfinite(value);
}

}  // namespace

int frame_command(const arguments_t& args) {
  if (args.size() != 2) return usage_error("frame", "frame", "expects SHOW T");
  float t = 0.0f;
  if (!parsetime(args[1], t)) return usage_error("frame", args[1], "T is not a number of seconds");

  // A script plays through its recipes: only the shots alive at T get stars.
  hokuva::opened_show_t show;
  std::string reason;
  // With no reason given there is no line to print, only the status to return.
  if (!openshow(args[0], show, reason)) return reason.empty() ? 1 : fail(args[0], reason);
  std::vector<hokuva::primitive_t> points;
  show.play->evaluate(t, points);
  for (const hokuva::primitive_t& p : points)
    std::printf("%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", p.position.x, p.position.y, p.position.z,
                p.size, p.color.r, p.color.g, p.color.b, p.color.a);
  // Output is buffered, so a full disk may show up only at this flush, before success is returned.
  if (std::fflush(stdout) != 0) return fail("frame", "standard output cannot be written");
  return 0;
}

}  // namespace hokuva_show
