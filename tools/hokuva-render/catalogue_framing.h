// How the catalogue frames each effect: a person in the audience with a
// zoom lens, the effect's light at its fullest moment filling the cell.
#pragma once
#include "catalogue_cells.h"
#include "options.h"

namespace hokuva_render {

// Sets the eye, target and lens of `o` for the cell's w x h picture: the
// eye 250 m in front of the light at eye height, tilted up at the middle of
// its box, the lens zoomed until the box's farthest corner is 65 % of the
// way out. Leaves `o` as it is for a cell with no light.
void frame_cell(const catalogue_cell_t& cell, int width, int height, options_t& o);

}  // namespace hokuva_render
