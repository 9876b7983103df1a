#include "catalogue_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "hokuva/show/evaluate.h"
#include "hokuva/script/script.h"
#include "hokuva/show/show_physics.h"
#include "show_input.h"

namespace hokuva_render {

namespace {

// Points dimmer than this are faded out and do not count towards the spread.
constexpr float s_visible = 0.02f;
// The share of the largest spread that counts as reaching furthest.
constexpr double s_near_full = 0.95;
// Late enough that every shell's lift starts after the show does.
constexpr double s_cue_time = 10.0;

}  // namespace

// An effect limited to 50 to 75 gets 75, one limited to 125 to 200 gets 125, and one whose range
// includes 100 gets exactly 100.
double catalogue_calibre(const hokuva::effect_def_t& effect) {
  return std::clamp(s_catalogue_calibre, effect.caliber.low, effect.caliber.high);
}

std::string catalogue_script(const hokuva::effect_def_t& effect) {
  char cue[256];
  std::snprintf(cue, sizeof cue, "[[cue]]\nat = %g\neffect = \"%s\"\ncaliber = %g\nposition = \"M\"\n", s_cue_time,
                effect.name.c_str(), catalogue_calibre(effect));
  return "[show]\ntitle = \"" + effect.name +
         "\"\nseed = 1\n\n"
         "[site]\naudience = [[-150, -250], [150, -250]]\n\n"
         "[[site.position]]\nname = \"M\"\nat = [0, 0]\n\n" +
         cue;
}

double point_spread(const std::vector<hokuva::primitive_t>& points) {
  libgr::box3_t box{};
  if (!visible_box(points, box)) return 0.0;
  const double dx = box.p1.x - box.p0.x, dy = box.p1.y - box.p0.y, dz = box.p1.z - box.p0.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool visible_box(const std::vector<hokuva::primitive_t>& points, libgr::box3_t& box) {
  bool any = false;
  libgr::position3_t low{}, high{};
  for (const hokuva::primitive_t& p : points) {
    const float light = std::max({p.color.r, p.color.g, p.color.b}) * p.color.a;
    if (!(light > s_visible)) continue;
    if (!any) {
      low = high = p.position;
      any = true;
      continue;
    }
    low = {std::min(low.x, p.position.x), std::min(low.y, p.position.y), std::min(low.z, p.position.z)};
    high = {std::max(high.x, p.position.x), std::max(high.y, p.position.y), std::max(high.z, p.position.z)};
  }
  if (any) box = {low, high};
  return any;
}

double fullest_moment(const std::vector<hokuva::firework_t>& show, int fps) {
  const double last = last_visible_time(show, 0.0, fps);
  const long frames = static_cast<long>(std::llround(last * fps));
  // The evaluator is reset on and fed this copy, so the caller's show stays as it was passed.
  std::vector<hokuva::firework_t> copy = show;
  hokuva::evaluator_t evaluator;
  evaluator.set_threads(1);
  evaluator.reset(copy);
  std::vector<hokuva::primitive_t> points;
  std::vector<double> spreads;
  spreads.reserve(static_cast<std::size_t>(frames) + 1);
  // Both ends are included: a last visible time of 4 s at 30 fps gives 120 frames and 121
  // evaluations, in rising time from 0.
  for (long i = 0; i <= frames; ++i) {
    evaluator.evaluate(copy, static_cast<float>(static_cast<double>(i) / fps), points);
    spreads.push_back(point_spread(points));
  }
  const double most = spreads.empty() ? 0.0 : *std::max_element(spreads.begin(), spreads.end());
  if (!(most > 0.0)) return 0.0;
  // With a largest spread of 200 the threshold is 190, so spreads of 150, 192 and 200 select the
  // frame with 192. If that is frame 45 at 30 fps, the result is 1.5 s.
  for (std::size_t i = 0; i < spreads.size(); ++i)
    if (spreads[i] >= s_near_full * most) return static_cast<double>(i) / fps;
  return 0.0;
}

bool make_catalogue_cells(std::vector<catalogue_cell_t>& cells, std::string& reason) {
  cells.clear();
  for (const hokuva::effect_def_t& effect : hokuva::effect_library()) {
    hokuva::compiled_script_t script;
    std::vector<hokuva::script_diagnostic_t> diagnostics;
    hokuva::compile_options_t options;
    options.report = false;
    options.diagnostics = &diagnostics;
    if (!hokuva::compile_script_text(catalogue_script(effect), effect.name + ".show.toml", script, options)) {
      reason = "the effect " + effect.name + " does not compile" +
               (diagnostics.empty() ? std::string() : ": " + diagnostics.front().text());
      return false;
    }
    catalogue_cell_t cell;
    cell.effect = effect.name;
    cell.show = hokuva::make_show(script);
    hokuva::raise_for_playing(cell.show);
    cell.at = fullest_moment(cell.show, s_catalogue_fps);
    std::vector<hokuva::firework_t> copy = cell.show;
    hokuva::evaluator_t evaluator;
    evaluator.set_threads(1);
    evaluator.reset(copy);
    std::vector<hokuva::primitive_t> points;
    evaluator.evaluate(copy, static_cast<float>(cell.at), points);
    cell.any_lit = visible_box(points, cell.lit);
    cells.push_back(std::move(cell));
  }
  return true;
}

}  // namespace hokuva_render
