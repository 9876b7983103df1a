// An OpenGL context without any window or display server: Mesa's
// surfaceless EGL platform, desktop OpenGL in the compatibility profile,
// drawing into a pixel buffer of the picture's size. A pixel buffer is a
// drawable as a window is, so Mesa rasterises into it exactly as into the
// viewer's window.
#pragma once
#include <string>

namespace hokuva_render {

class egl_context_t {
 public:
  egl_context_t() = default;
  ~egl_context_t();
  egl_context_t(const egl_context_t&) = delete;
  egl_context_t& operator=(const egl_context_t&) = delete;

  // Creates the context with a width x height RGBA8 pixel buffer, makes
  // both current on this thread and points the OpenGL loader at
  // eglGetProcAddress. The pixel buffer is framebuffer 0.
  bool create(int width, int height, std::string& reason);
  void destroy();

  // The GL_VERSION and GL_RENDERER texts of the current context.
  static std::string version();
  static std::string renderer();

 private:
  void* m_display = nullptr;
  void* m_context = nullptr;
  void* m_surface = nullptr;
};

}  // namespace hokuva_render
