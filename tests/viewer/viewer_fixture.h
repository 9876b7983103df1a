// A ViewWindow in a real hidden GLFW window under the test display, with the
// show clock driven by the test and the sound object replaced by a counter.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hokuva/render/classic_look.h"
#include "window_state.h"
#include "viewwindow.h"

namespace viewer_test {

// Counts the playbacks the viewer starts.
class counting_wave : public libwave::wave_t {
 public:
  unsigned plays = 0;
  bool load(const char*) override { return true; }
  bool play(bool) override {
    ++plays;
    return true;
  }
  bool stop() override { return true; }
  unsigned listdevices() override { return 1; }
};

class Viewer : public ::testing::Test {
 public:
  // A folder of the test holding "reverb.wav" and the audio configuration.
  static std::string folder();

 protected:
  // The driven millisecond tick; the clock reads it times 1000.
  static inline std::uint64_t s_tick = 0;

  gems::glfwyMGR4& mgr = gems::glfwy4;
  std::unique_ptr<hokuva::ViewWindow> view;
  GLFWwindow* window = nullptr;
  counting_wave sound;

  void SetUp() override;
  void TearDown() override;

  // Creates and registers the viewer with these arguments after the
  // program name; init runs with the clock at the current tick.
  void open(const std::vector<std::string>& args = {});
  // Moves the driven clock on by milliseconds.
  static void advance(std::int64_t ms) { s_tick += static_cast<std::uint64_t>(ms); }
  // One simulation step at show time t seconds while playing.
  void step_at(double t);
  // The show time of the latest step, in seconds.
  double showtime() const { return view->m_showtime / 1e6; }
  // Every shell the viewer plays, launch points raised: those it holds, or
  // those a script's recipes make.
  std::vector<hokuva::firework_t> shells_played() const {
    std::vector<hokuva::firework_t> shells;
    view->m_player.m_show->for_each_shell([&](const hokuva::firework_t& f) { shells.push_back(f); });
    return shells;
  }
  // The classic look, which the viewer makes at once.
  hokuva::classic_look_t& classic() const {
    return dynamic_cast<hokuva::classic_look_t&>(*view->m_player.made_look("classic"));
  }
  // Delivers pending window events until the framebuffer has this size.
  bool wait_framebuffer(int w, int h);
  // The framebuffer after one frame, bottom row first, four bytes a pixel.
  std::vector<unsigned char> frame();

 private:
  std::vector<std::string> m_args;
  std::vector<char*> m_argv;
};

}  // namespace viewer_test
