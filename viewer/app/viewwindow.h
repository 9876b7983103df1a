// The viewer window: plays the show in real time and answers the keys.
#pragma once
#include <cstdint>
#include <vector>

#include "gl_extloader.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "gems/glfwymgr4.h"
#include "hokuva/evaluate.h"
#include "hokuva/firework.h"
#include "show_loading.h"

namespace hokuva {

class ViewWindow : public gems::glutyAPI4 {
 public:
  ViewWindow(int argc, char** argv);

  void reshape(int width, int height) override;
  void display() override;
  void keyboard(unsigned char key, int x, int y) override;
  void specialkey(int key, int x, int y) override;
  void idle() override;
  void init() override;
  ~ViewWindow() override;
  void specialkeyup(int key, int x, int y) override;

  int m_argc;
  char** m_argv;
  std::vector<primitive_t> m_primitives;
  std::vector<firework_t> m_fireworks;
  bool m_pause = false;
  bool m_exposure = false;
  GLuint m_fbo = 0;
  GLuint m_fbotex = 0;
  std::uint32_t m_starttime = 0;
  std::uint32_t m_pausetime = 0;
  std::uint32_t m_nowtime = 0;
  float m_showtime = 0.0f;
  // Evaluates m_fireworks at a show time; prepared once the show is built.
  evaluator_t m_evaluator;
  // A big show file read on a worker after the window opens.
  show_loading_t m_loading;

 private:
  GLFWwindow* window() const;
  void load_show();
  void finish_loading();
  // True while a big show is still loading: the pass draws the loading line.
  bool loading_step();
  void size_sprite_list();
  void restart();
  void toggle_pause();
  void step_time(int sign);
  void toggle_fullscreen();
  void start_exposure();
  void end_exposure();
  void bind_target();
  void show_exposure();
};

}  // namespace hokuva
