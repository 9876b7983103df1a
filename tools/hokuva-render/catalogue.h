// hokuva-render --catalogue OUT.png: every effect of the library at its
// fullest moment, in the night look from the audience, on a labelled
// contact sheet.
#pragma once
#include "options.h"

namespace hokuva_render {

// Draws the catalogue to options.catalogue, each cell options.width x
// options.height; returns the exit status (0, or 1 after one line on
// standard error).
int run_catalogue(const options_t& options);

}  // namespace hokuva_render
