// The cursor, drop and refresh bridges, and one redraw flag for all windows,
// with real GLFW windows under the test display.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gems/glfwymgr4.h"
#include "manager_fixture.h"

namespace {

// Records the calls it gets, tagged with its own name.
class tagged_recorder : public gems::glutyAPI4 {
 public:
  explicit tagged_recorder(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
  void display() override {
    m_log.push_back(m_name + " display");
    current = glfwGetCurrentContext();
    if (on_display) on_display();
  }
  void idle() override { m_log.push_back(m_name + " idle"); }
  void motion(int x, int y) override {
    m_log.push_back(m_name + " motion " + std::to_string(x) + " " + std::to_string(y));
  }
  void drop(int count, const char** paths) override {
    std::string line = m_name + " drop " + std::to_string(count);
    for (int i = 0; i < count; ++i) line += std::string(" ") + paths[i];
    m_log.push_back(line);
  }
  GLFWwindow* current = nullptr;
  std::function<void()> on_display;

 private:
  std::string m_name;
  std::vector<std::string>& m_log;
};

class Bridges : public manager_fixture {
 protected:
  std::vector<std::string> log;
};

TEST_F(Bridges, CursorAndDropReachTheInterface) {
  tagged_recorder r("a", log);
  GLFWwindow* w = mgr.addWindow(&r, "hokuva");
  ASSERT_NE(w, nullptr);
  using M = gems::glfwyMGR4;
  // Truncated toward zero, not floored.
  M::motion_bridge(w, 10.9, 20.1);
  M::motion_bridge(w, -1.7, -0.5);
  const char* paths[] = {"/tmp/one.show", "two"};
  M::drop_bridge(w, 2, paths);
  EXPECT_EQ(log, (std::vector<std::string>{"a motion 10 20", "a motion -1 0",
                                           "a drop 2 /tmp/one.show two"}));
}

TEST_F(Bridges, RefreshDisplaysWithTheWindowsContextCurrent) {
  tagged_recorder a("a", log), b("b", log);
  GLFWwindow* wa = mgr.addWindow(&a, "a");
  GLFWwindow* wb = mgr.addWindow(&b, "b");
  ASSERT_NE(wa, nullptr);
  ASSERT_NE(wb, nullptr);
  ASSERT_EQ(glfwGetCurrentContext(), wb);
  gems::glfwyMGR4::display_bridge(wa);
  EXPECT_EQ(log, (std::vector<std::string>{"a display"}));
  EXPECT_EQ(a.current, wa);
}

TEST_F(Bridges, OnePostedRedrawRedrawsEveryWindowInHandleOrder) {
  tagged_recorder a("a", log), b("b", log);
  GLFWwindow* wa = mgr.addWindow(&a, "a");
  GLFWwindow* wb = mgr.addWindow(&b, "b");
  ASSERT_NE(wa, nullptr);
  ASSERT_NE(wb, nullptr);
  // Posted before the loop, with idling off: the first pass redraws both
  // windows; the second destroys them and ends the loop.
  int displays = 0;
  auto close_after_both = [&] {
    if (++displays < 2) return;
    glfwSetWindowShouldClose(wa, GLFW_TRUE);
    glfwSetWindowShouldClose(wb, GLFW_TRUE);
    glfwPostEmptyEvent();
  };
  a.on_display = b.on_display = close_after_both;
  mgr.IdleOff();
  mgr.PostRedisplay();
  mgr.MainLoop();
  const std::vector<std::string> in_order =
      wa < wb ? std::vector<std::string>{"a display", "b display"} : std::vector<std::string>{"b display", "a display"};
  EXPECT_EQ(log, in_order);
  EXPECT_EQ(a.current, wa);
  EXPECT_EQ(b.current, wb);
  EXPECT_TRUE(mgr.m_apimap.empty());
  EXPECT_TRUE(mgr.m_windowmap.empty());
}

}  // namespace
