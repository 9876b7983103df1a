#pragma once
// The web page's parts, built into the program (web/embed_page.py).
#include <string>

namespace hokuva {

struct web_page_parts_t {
  std::string html, style, shaders, page;
  // The WebAssembly module in its JavaScript; empty when emscripten was
  // missing at build time.
  std::string module;
};

web_page_parts_t web_page_parts();

}  // namespace hokuva
