// The cells of the effect catalogue: each effect of the library as a
// one-cue script at a fixed calibre, compiled, and the show time at which
// its stars reach furthest.
#pragma once
#include <string>
#include <vector>

#include "hokuva/script/effect_library.h"
#include "hokuva/show/firework.h"

namespace hokuva_render {

// The calibre every cell is drawn at, brought into each effect's own range.
constexpr double s_catalogue_calibre = 100.0;
// The frame grid the fullest moment is looked for on.
constexpr int s_catalogue_fps = 30;

struct catalogue_cell_t {
  std::string effect;
  // The compiled show, launch points raised as the viewer plays it.
  std::vector<hokuva::firework_t> show;
  double at = 0.0;  // the fullest moment
  // The box of its visible points then, for the camera that frames it.
  bool any_lit = false;
  libgr::box3_t lit{};
};

double catalogue_calibre(const hokuva::effect_def_t& effect);

// A script of one cue firing `effect` at its catalogue calibre in its own colours.
std::string catalogue_script(const hokuva::effect_def_t& effect);

// How far the visible points of a frame reach: the diagonal of their box.
double point_spread(const std::vector<hokuva::primitive_t>& points);
// The box of the visible points of a frame; false when none is visible.
bool visible_box(const std::vector<hokuva::primitive_t>& points, libgr::box3_t& box);

// The first frame time (on a grid of `fps`) whose spread comes within a few
// percent of the largest any frame has. Stars held back by drag creep on
// towards their reach while they fade; the first frame near it shows them
// still bright. 0 when nothing is ever visible.
double fullest_moment(const std::vector<hokuva::firework_t>& show, int fps);

// One cell per effect of the library, in its order; false with a reason
// when an effect's script does not compile.
bool make_catalogue_cells(std::vector<catalogue_cell_t>& cells, std::string& reason);

}  // namespace hokuva_render
