#pragma once
// Compiling scripts in tests and playing what they give with the real
// evaluation, launch points raised as the viewer raises them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hokuva/show/evaluate.h"
#include "hokuva/show_reference/evaluate_literal.h"
#include "hokuva/script/script.h"
#include "hokuva/script/script_physics.h"

namespace script_test {

struct compiled_t {
  bool ok = false;
  hokuva::compiled_script_t script;
  // Every shell of its recipes, as a show file of it holds them.
  std::vector<hokuva::firework_t> show;
  std::vector<hokuva::script_diagnostic_t> diagnostics;
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const auto& d : diagnostics)
      if (!d.warning) out.push_back(d.text());
    return out;
  }
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (const auto& d : diagnostics)
      if (d.warning) out.push_back(d.text());
    return out;
  }
};

inline compiled_t compile(const std::string& text, const std::string& path = "test.show.toml",
                          hokuva::time_resolver_t resolver = {}) {
  compiled_t c;
  hokuva::compile_options_t options;
  options.report = false;
  options.diagnostics = &c.diagnostics;
  options.resolve_time = std::move(resolver);
  c.ok = hokuva::compile_script_text(text, path, c.script, options);
  c.show = hokuva::make_show(c.script);
  return c;
}

// A site with one position at the origin, far from an audience line.
inline std::string one_position_site() {
  return "[site]\naudience = [[-500, -400], [500, -400]]\n"
         "[[site.position]]\nname = \"P\"\nat = [0, 0]\n";
}

// One cue of an effect at the position P.
inline std::string single_cue(const std::string& effect, double at, const std::string& more = "") {
  return one_position_site() + "[[cue]]\nat = " + std::to_string(at) + "\neffect = \"" + effect +
         "\"\nposition = \"P\"\n" + more;
}

// The show as the viewer holds it: launch points raised.
inline std::vector<hokuva::firework_t> raised(std::vector<hokuva::firework_t> show) {
  for (auto& f : show) f.position.z += hokuva::script_physics::launch_raise;
  return show;
}

inline std::vector<hokuva::primitive_t> points_at(std::vector<hokuva::firework_t>& show, float t) {
  std::vector<hokuva::primitive_t> out;
  hokuva::evaluate_literal(show, t, out);
  return out;
}

constexpr float ground = hokuva::script_physics::launch_raise;

}  // namespace script_test
