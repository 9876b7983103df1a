// The GLSL sources of viewer/shaders, embedded in the library at build time.
#pragma once
#include <cstddef>
#include <string_view>

namespace hokuva {

struct shader_text_t {
  const char* text = nullptr;
  std::size_t size = 0;  // with the terminating zero byte
};

// The shader of this file name ("sprite.vert.glsl"); empty if there is none.
shader_text_t shader_source(std::string_view name);

}  // namespace hokuva
