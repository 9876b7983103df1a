// hokuva-render -o show.html: the show as one web page.
#pragma once
#include "options.h"
#include "show_input.h"

namespace hokuva_render {

// Writes the page of the loaded show to options.out; the exit status.
int write_web_page(const options_t& options, hokuva::playable_show_t& show, const show_source_t& source);

}  // namespace hokuva_render
