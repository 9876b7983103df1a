// The window manager: opens GLFW windows for callback objects, translates
// GLFW events into interface calls and runs the GLUT-style main loop.
#pragma once
#include <map>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "gems/glutyapi.h"

namespace gems {

class glfwyMGR4 : public singleton<glfwyMGR4> {
 public:
  // Never owns the callback objects; both maps hold the same pairs.
  std::map<GLFWwindow*, glutyAPI4*> m_apimap;
  std::map<glutyAPI4*, GLFWwindow*> m_windowmap;
  bool m_exit = false;
  bool m_idle = true;
  bool m_keyrepeat = false;
  bool m_redisplay = false;
  // When each pending timer is due, on glfwGetTime's clock.
  std::map<glutyAPI4*, double> m_timers;

  glfwyMGR4() = default;
  ~glfwyMGR4();

  // Opens a 640 x 480 window for api, calls init then reshape(640, 480).
  GLFWwindow* addWindow(glutyAPI4* api, const char* title);
  // Runs passes until the last window is closed or Exit was called.
  void MainLoop();
  void IdleOn() { m_idle = true; }
  void IdleOff() { m_idle = false; }
  void KeyRepeat(bool on) { m_keyrepeat = on; }
  // Calls api->timer() once, `seconds` from now, even with idling off (as
  // GLUT's timer function); a new request replaces the one pending.
  void Timer(glutyAPI4* api, double seconds);
  void PostRedisplay();
  void SwapBuffers(glutyAPI4* api);
  void Exit() { m_exit = true; }

  // The GLFW callbacks installed on every window.
  static void display_bridge(GLFWwindow* window);
  static void reshape_bridge(GLFWwindow* window, int width, int height);
  static void key_bridge(GLFWwindow* window, int key, int scancode, int action, int mods);
  static void button_bridge(GLFWwindow* window, int button, int action, int mods);
  static void scroll_bridge(GLFWwindow* window, double xoffset, double yoffset);
  static void motion_bridge(GLFWwindow* window, double x, double y);
  static void drop_bridge(GLFWwindow* window, int count, const char** paths);

 private:
  void run_timers();
  void wait();
};

extern glfwyMGR4 glfwy4;

}  // namespace gems
