// A hidden GLFW window whose default (compatibility) context is current, for
// tests that need a real OpenGL context under Xvfb.
#pragma once
#include <chrono>
#include <thread>

#include "gl_resolver.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace test_support {

// The loader resolves through GLFW and asks GLFW for the current context, as
// the viewer sets it up.
inline void use_glfw_for_gl() {
  gl_extloader_set_resolver([](const char* name) { return glfwGetProcAddress(name); });
  gl_extloader_set_context_query([] { return glfwGetCurrentContext() != nullptr; });
}

// glfwInit, tried a few times: a busy X server may refuse a connection for a
// moment when many test processes start at once.
inline bool init_glfw() {
  use_glfw_for_gl();
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (glfwInit()) return true;
  }
  return false;
}

class gl_window {
 public:
  explicit gl_window(int width = 64, int height = 64) {
    for (int attempt = 0; attempt < 20 && !m_window; ++attempt) {
      if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!init_glfw()) return;
      glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
      m_window = glfwCreateWindow(width, height, "test", nullptr, nullptr);
      glfwDefaultWindowHints();
      if (!m_window) glfwTerminate();
    }
    if (m_window) glfwMakeContextCurrent(m_window);
  }
  ~gl_window() {
    if (!m_window) return;
    glfwDestroyWindow(m_window);
    glfwTerminate();
  }
  gl_window(const gl_window&) = delete;
  gl_window& operator=(const gl_window&) = delete;

  bool ok() const { return m_window != nullptr; }
  GLFWwindow* get() const { return m_window; }

 private:
  GLFWwindow* m_window = nullptr;
};

}  // namespace test_support
