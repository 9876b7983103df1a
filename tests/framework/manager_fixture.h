// A window manager reset to its start state, with hidden windows (they get
// no refresh events, so every display is the loop's) closed after each test.
#pragma once
#include <gtest/gtest.h>

#include "gems/glfwymgr4.h"
#include "test_support/gl_window.h"

class manager_fixture : public ::testing::Test {
 protected:
  gems::glfwyMGR4& mgr = gems::glfwy4;

  void SetUp() override {
    ASSERT_EQ(gems::singleton<gems::glfwyMGR4>::ms_singleton, &gems::glfwy4);
    ASSERT_TRUE(test_support::init_glfw());
    mgr.m_exit = false;
    mgr.m_idle = true;
    mgr.m_keyrepeat = false;
    mgr.m_redisplay = false;
    mgr.m_timers.clear();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  }
  void TearDown() override {
    for (auto& [window, api] : mgr.m_apimap) glfwDestroyWindow(window);
    mgr.m_apimap.clear();
    mgr.m_windowmap.clear();
    glfwDefaultWindowHints();
    glfwTerminate();
  }
};
