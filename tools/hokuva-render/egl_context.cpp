/*
 * Sets up an OpenGL 3.3 compatibility context without a window system, using Mesa's surfaceless
 * EGL platform and an off-screen pixel buffer. Creation runs strictly in sequence: display, API,
 * config, surface, context, make current, then loading of the GL entry points. Each handle is
 * stored in its member as soon as it is valid, so after a failure at any step destroy(), which the
 * destructor also calls, releases just what was made.
 */
#include "egl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "gl_extloader.h"
#include "gl_resolver.h"

namespace hokuva_render {

namespace {

gl_extloader_proc egl_resolver(const char* name) { return eglGetProcAddress(name); }
bool egl_context_current() { return eglGetCurrentContext() != EGL_NO_CONTEXT; }

// Matches whole names in a space-separated list. Looking for EGL_KHR_image in "EGL_KHR_image_base"
// finds the text but rejects it, since an underscore follows, and the search goes on behind it. A
// null list, which EGL returns when it has no client extensions, counts as empty.
bool has_extension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

// Has to be called right after the failing call, because eglGetError reports on the latest EGL
// call of the thread and resets the code. A failed allocation reads "(EGL error 0x3003)".
std::string egl_failure(const char* what) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
  return std::string(what) + " failed (EGL error " + code + ")";
}

}  // namespace

egl_context_t::~egl_context_t() { destroy(); }

bool egl_context_t::create(int width, int height, std::string& reason) {
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!has_extension(client, "EGL_MESA_platform_surfaceless") || !has_extension(client, "EGL_EXT_platform_base")) {
    reason = "EGL offers no surfaceless platform (Mesa's libegl-mesa0 is needed)";
    return false;
  }
  auto get_platform_display =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!get_platform_display) {
    reason = "EGL has no eglGetPlatformDisplayEXT";
    return false;
  }
  EGLDisplay display = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    reason = egl_failure("eglInitialize");
    return false;
  }
  // Stored only once initialised; before that destroy() has nothing to terminate and returns at
  // once.
  m_display = display;
  // EGL's default API is OpenGL ES, so without this eglCreateContext would not make a desktop
  // OpenGL context.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    reason = egl_failure("eglBindAPI(EGL_OPENGL_API)");
    return false;
  }
  // The colour sizes are minimums, and no depth buffer is asked for.
  const EGLint config_attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                      EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                      EGL_DEPTH_SIZE, 0, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  // The call can succeed with no matching config, so the count is checked as well.
  if (!eglChooseConfig(display, config_attributes, &config, 1, &configs) || configs == 0) {
    reason = egl_failure("eglChooseConfig (RGBA8 pixel buffer)");
    return false;
  }
  const EGLint surface_attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(display, config, surface_attributes);
  if (surface == EGL_NO_SURFACE) {
    reason = egl_failure(("eglCreatePbufferSurface (" + std::to_string(width) + "x" + std::to_string(height) + ")").c_str());
    return false;
  }
  m_surface = surface;
  // The sprite state needs the compatibility profile (point sprites, GL_POINT_SPRITE).
  const EGLint context_attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                       3,
                                       EGL_CONTEXT_MINOR_VERSION,
                                       3,
                                       EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                       EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                       EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attributes);
  if (context == EGL_NO_CONTEXT) {
    reason = egl_failure("eglCreateContext (OpenGL 3.3 compatibility)");
    return false;
  }
  m_context = context;
  if (!eglMakeCurrent(display, surface, surface, context)) {
    reason = egl_failure("eglMakeCurrent");
    return false;
  }
  // The resolver and the context query must be in place before the loader's init, and the context
  // must already be current. The entry points tested next are null if they could not be resolved.
  gl_extloader_set_resolver(egl_resolver);
  gl_extloader_set_context_query(egl_context_current);
  gl_extloader_init();
  if (!glGenFramebuffers || !glGenBuffers || !glMapBufferRange) {
    reason = "the OpenGL context lacks framebuffer or buffer objects";
    return false;
  }
  return true;
}

void egl_context_t::destroy() {
  if (!m_display) return;
  // Unbinding comes first because EGL defers the destruction of a context or surface that is still
  // current.
  eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (m_context) eglDestroyContext(m_display, m_context);
  if (m_surface) eglDestroySurface(m_display, m_surface);
  eglTerminate(m_display);
  // Clearing the handles makes a second call a no-op, so an explicit destroy() followed by the
  // destructor is fine.
  m_display = m_context = m_surface = nullptr;
}

std::string egl_context_t::version() {
  const GLubyte* text = glGetString(GL_VERSION);
  // glGetString gives null on an error, and a std::string must not be built from null, so an empty
  // text is returned instead.
  return text ? reinterpret_cast<const char*>(text) : "";
}

std::string egl_context_t::renderer() {
  const GLubyte* text = glGetString(GL_RENDERER);
  return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace hokuva_render
