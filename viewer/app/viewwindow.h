// The viewer window: plays the show in real time and answers the keys.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "gl_extloader.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "gems/glfwymgr4.h"
#include "hokuva/evaluate.h"
#include "hokuva/firework.h"
#include "hokuva/look.h"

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
  // The classic look draws with the globals draw and texture and with
  // m_fbo and m_fbotex; m_look is the one on screen.
  std::unique_ptr<look_t> m_classic;
  std::unique_ptr<look_t> m_night;  // made when first shown
  look_t* m_look = nullptr;
  std::vector<motion_t> m_motion;
  // Show seconds between the last two steps: the length of motion streaks.
  float m_framedt = 1.0f / 60.0f;
  float m_lastt = 0.0f;
  float m_ground = 1000.0f;
  std::size_t m_capacity = 0;

 private:
  GLFWwindow* window() const;
  void load_show();
  void size_sprite_list();
  void restart();
  void toggle_pause();
  void step_time(int sign);
  void toggle_fullscreen();
  void start_exposure();
  void end_exposure();
  void upload_frame(float t);
  void select_look(look_kind_t kind);
  void toggle_look();
  void show_title();
};

}  // namespace hokuva
