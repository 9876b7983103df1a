// hokuva-show frame SHOW T
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "hokuva/show/show_physics.h"
#include "hokuva/show/evaluate.h"
#include "hokuva/script/recipe_player.h"
#include "hokuva/script/script.h"
#include "hokuva/script/script_path.h"
#include "show_file.h"

namespace hokuva_show {

namespace {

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

  std::vector<hokuva::primitive_t> points;
  if (hokuva::is_show_script(args[0])) {
    // Through its recipes: only the shots alive at T get stars.
    hokuva::compiled_script_t script;
    if (!hokuva::compile_script_file(args[0], script)) return 1;
    hokuva::recipe_player_t player(std::move(script.shells));
    player.evaluate(t, points);
  } else {
    std::vector<hokuva::firework_t> show;
    std::string reason;
    if (!getshow(args[0], show, reason)) return fail(args[0], reason);
    // As the viewer does once after building or loading.
    hokuva::raise_for_playing(show);
    hokuva::evaluator_t evaluator;
    evaluator.reset(show);
    evaluator.evaluate(show, t, points);
  }
  for (const hokuva::primitive_t& p : points)
    std::printf("%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", p.position.x, p.position.y, p.position.z,
                p.size, p.color.r, p.color.g, p.color.b, p.color.a);
  if (std::fflush(stdout) != 0) return fail("frame", "standard output cannot be written");
  return 0;
}

}  // namespace hokuva_show
