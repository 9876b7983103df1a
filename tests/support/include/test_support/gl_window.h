// A hidden GLFW window whose default (compatibility) context is current, for
// tests that need a real OpenGL context under Xvfb.
#pragma once
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace test_support {

class gl_window {
 public:
  explicit gl_window(int width = 64, int height = 64) {
    if (!glfwInit()) return;
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    m_window = glfwCreateWindow(width, height, "test", nullptr, nullptr);
    glfwDefaultWindowHints();
    if (m_window) glfwMakeContextCurrent(m_window);
  }
  ~gl_window() {
    if (m_window) glfwDestroyWindow(m_window);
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
