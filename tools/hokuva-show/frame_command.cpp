// hokuva-show frame SHOW T
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "hokuva/evaluate.h"
#include "hokuva/sample.h"
#include "libgr/constants.h"
#include "show_file.h"

namespace hokuva_show {

namespace {

struct built_in_t {
  const char* name;
  void (*build)(std::vector<hokuva::firework_t>&);
};

void makesimpledefault(std::vector<hokuva::firework_t>& show) { hokuva::makesimple(show, 6.25f, libgr::white); }

const built_in_t built_ins[] = {
    {"susuki", hokuva::makesusuki}, {"simple", makesimpledefault},
    {"blink", hokuva::makeblink},   {"single", hokuva::makesingle},
    {"random", hokuva::makerandom}, {"miniexhibition", hokuva::makeminiexhibition},
};

bool parsetime(const std::string& text, float& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

int frame_command(const arguments_t& args) {
  if (args.size() != 2) return fail("frame", "expects SHOW T");
  float t = 0.0f;
  if (!parsetime(args[1], t)) return fail(args[1], "T is not a number of seconds");

  std::vector<hokuva::firework_t> show;
  const built_in_t* built_in = nullptr;
  for (const built_in_t& b : built_ins)
    if (args[0] == b.name) built_in = &b;
  if (built_in) {
    built_in->build(show);
  } else {
    std::string reason;
    if (!loadshow(args[0], show, reason)) return fail(args[0], reason);
  }
  // As the viewer does once after building or loading.
  for (hokuva::firework_t& f : show) f.position.z += 1000.0f;

  hokuva::evaluator_t evaluator;
  evaluator.reset(show);
  std::vector<hokuva::primitive_t> points;
  evaluator.evaluate(show, t, points);
  for (const hokuva::primitive_t& p : points)
    std::printf("%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", p.position.x, p.position.y, p.position.z,
                p.size, p.color.r, p.color.g, p.color.b, p.color.a);
  if (std::fflush(stdout) != 0) return fail("frame", "standard output cannot be written");
  return 0;
}

}  // namespace hokuva_show
