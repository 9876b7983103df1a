/*
 * Turns a compiled script's shell recipes into fireworks, either all at once or one recipe per
 * call, building both through the same function in recipe order.
 */
#include "hokuva/script/shell_recipe.h"

#include "effect_builder.h"
#include "hokuva/script/script.h"

namespace hokuva {

bool make_shells(const shell_recipe_t& recipe, std::vector<firework_t>& out) {
  if (!recipe.effect) return false;
  shot_spec_t spec;
  static_cast<shot_params_t&>(spec) = recipe;
  spec.effect = recipe.effect.get();
  spec.shot_effect = recipe.shot_effect.get();
  built_shot_t built;
  std::string error;
  // Shells are appended only after the whole build succeeds, so a failed recipe leaves `out` as it
  // was.
  if (!build_shot(spec, built, error)) return false;
  for (firework_t& f : built.shells) out.push_back(std::move(f));
  return true;
}

std::vector<firework_t> make_show(const compiled_script_t& script) {
  std::vector<firework_t> show;
  for (const shell_recipe_t& recipe : script.shells) make_shells(recipe, show);
  return show;
}

shell_runs_t show_runs(const compiled_script_t& script) {
  shell_runs_t runs;
  std::vector<firework_t> shells;
  for (const shell_recipe_t& recipe : script.shells) {
    shells.clear();
    make_shells(recipe, shells);
    runs.count += shells.size();
  }
  // The closure refers to the script, which must outlive it. A recipe that fails still returns
  // true; false means the end.
  runs.next = [&script, next = std::size_t(0)](std::vector<firework_t>& run) mutable {
    if (next == script.shells.size()) return false;
    make_shells(script.shells[next++], run);
    return true;
  };
  return runs;
}

}  // namespace hokuva
