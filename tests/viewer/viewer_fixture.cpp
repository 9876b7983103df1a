#include "viewer_fixture.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "glfw_gl.h"
#include "hokuva/viewer/clock.h"
#include "sound_music.h"
#include "test_support/openal_env.h"

namespace viewer_test {

namespace fs = std::filesystem;

namespace {

void put16(std::ofstream& out, unsigned v) {
  out.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8 & 0xff));
}
void put32(std::ofstream& out, unsigned v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

// A tenth of a second of a 440 Hz tone, 16-bit PCM mono at 8 kHz.
void write_sound(const fs::path& path) {
  const unsigned samples = 800;
  std::ofstream out(path, std::ios::binary);
  out << "RIFF";
  put32(out, 36 + samples * 2);
  out << "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);
  put16(out, 1);
  put32(out, 8000);
  put32(out, 16000);
  put16(out, 2);
  put16(out, 16);
  out << "data";
  put32(out, samples * 2);
  for (unsigned i = 0; i < samples; ++i)
    put16(out, static_cast<unsigned>(static_cast<int>(8000 * std::sin(i * 2 * 3.14159265 * 440 / 8000)) & 0xffff));
}

// Made once per process and removed when the process ends.
struct temp_folder {
  std::string path;
  temp_folder() {
    path = (fs::temp_directory_path() / "hokuva-viewer-XXXXXX").string();
    if (!mkdtemp(path.data())) std::abort();
    // The viewer's sound, in a data folder of the test's own.
    fs::create_directories(fs::path(path) / "data/hokuva");
    write_sound(fs::path(path) / "data/hokuva/reverb.wav");
    setenv("XDG_DATA_HOME", (fs::path(path) / "data").c_str(), 1);
    std::ofstream(fs::path(path) / "alsoft.conf") << "[general]\ndrivers=null\n";
  }
  ~temp_folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

}  // namespace

std::string Viewer::folder() {
  static const temp_folder folder;
  return folder.path;
}

void Viewer::SetUp() {
  test_support::use_openal_conf((fs::path(folder()) / "alsoft.conf").string());
  ASSERT_EQ(chdir(folder().c_str()), 0);
  // A busy X server now and then resets a new connection: try again.
  hokuva::use_glfw_for_gl();
  bool initialised = false;
  for (int attempt = 0; attempt < 10 && !initialised; ++attempt) {
    initialised = glfwInit();
    if (!initialised) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(initialised);
  glfwSetErrorCallback([](int code, const char* text) { ADD_FAILURE() << "GLFW error " << code << ": " << text; });
  s_tick = 1000;  // far from the wrap; the wrap has a test of its own
  hokuva::set_tick_source([] { return s_tick; });
  mgr.m_exit = false;
  mgr.m_idle = true;
  mgr.m_keyrepeat = true;
  mgr.m_redisplay = false;
  // Hidden windows: nothing shows on the shared display.
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
}

void Viewer::TearDown() {
  if (window) {
    glfwMakeContextCurrent(window);
    // The looks' objects belong to this context; the next test has its own.
    view.reset();
    glfwDestroyWindow(window);
  }
  mgr.m_apimap.clear();
  mgr.m_windowmap.clear();
  view.reset();
  glfwTerminate();
  glfwSetErrorCallback(nullptr);
  hokuva::set_tick_source({});
}

void Viewer::open(const std::vector<std::string>& args) {
  m_args = {"hokuva"};
  m_args.insert(m_args.end(), args.begin(), args.end());
  m_argv.clear();
  for (std::string& a : m_args) m_argv.push_back(a.data());
  m_argv.push_back(nullptr);
  view = std::make_unique<hokuva::ViewWindow>(static_cast<int>(m_args.size()), m_argv.data());
  window = mgr.addWindow(view.get(), "hokuva");
  ASSERT_NE(window, nullptr);
  // The recording sound stands in for the one init() made, which goes.
  if (view->m_window.wave != &sound) delete view->m_window.wave;
  view->m_window.wave = &sound;
}

void Viewer::step_at(double t) {
  s_tick = view->m_clock.start() / 1000u + static_cast<std::uint64_t>(std::llround(t * 1000));
  view->idle();
}

bool Viewer::wait_framebuffer(int w, int h) {
  for (int i = 0; i < 200; ++i) {
    glfwPollEvents();
    int fw = 0, fh = 0;
    glfwGetFramebufferSize(window, &fw, &fh);
    if (fw == w && fh == h && view->m_window.width == w && view->m_window.height == h) return true;
    glfwWaitEventsTimeout(0.01);
  }
  return false;
}

std::vector<unsigned char> Viewer::frame() {
  // The first frame after a resize lets the drawable follow the window.
  glfwMakeContextCurrent(window);
  view->display();
  glfwSwapBuffers(window);
  view->display();
  glFinish();
  std::vector<unsigned char> pixels(static_cast<size_t>(view->m_window.width) * view->m_window.height * 4);
  glReadPixels(0, 0, view->m_window.width, view->m_window.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

}  // namespace viewer_test
