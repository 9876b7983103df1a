#include <clocale>
#include <iostream>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "gems/glfwymgr4.h"
#include "libutils/error.h"
#include "glfw_gl.h"
#include "big_show_loader.h"
#include "open_show_or_say.h"
#include "options.h"
#include "sound_music.h"
#include "viewwindow.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  hokuva::viewer_options_t options;
  std::string problem;
  switch (hokuva::parse_options(argc, argv, options, problem)) {
    case hokuva::options_outcome_t::help:
      std::cout << hokuva::usage_text() << std::flush;
      return 0;
    case hokuva::options_outcome_t::version:
      std::cout << hokuva::version_text() << std::flush;
      return 0;
    case hokuva::options_outcome_t::bad_usage:
      libutils::report_line("hokuva: " + problem);
      std::cerr << hokuva::usage_text() << std::flush;
      return 2;
    case hokuva::options_outcome_t::run:
      break;
  }
  if (const std::string warning = hokuva::ignored_warning(options); !warning.empty())
    libutils::report_line(warning);
  // The show is read first, so that a fault in it is told before any window
  // opens; a big one is read on a worker once the window shows its progress.
  hokuva::opened_show_t show;
  const bool read_first = options.showfile && !hokuva::show_loading_t::is_big(*options.showfile);
  if (read_first && !hokuva::open_show_or_say(*options.showfile, show)) return 1;
  // A script's music plays with it unless --music says otherwise.
  std::unique_ptr<hokuva::soundtrack_player_t> music;
  if (options.music.empty() && !show.script.music.empty()) {
    if (!(music = hokuva::open_music(show.script.music, static_cast<float>(show.script.music_start)))) return 1;
  } else if (!options.music.empty() && !(music = hokuva::open_music(options.music, options.music_offset))) {
    return 1;
  }

  hokuva::use_glfw_for_gl();
  if (!glfwInit()) {
    libutils::report_line("glfwInit() failed.");
    return 1;
  }
  {
    hokuva::ViewWindow window(argc, argv);
    if (read_first) window.give_show(std::move(show));
    window.m_music = std::move(music);
    gems::glfwyMGR4& manager = *gems::singleton<gems::glfwyMGR4>::ms_singleton;
    manager.addWindow(&window, "hokuva");
    manager.MainLoop();
    glfwTerminate();
    // The sound object the window made goes with it.
    delete window.m_window.wave;
    window.m_window.wave = nullptr;
  }
  return 0;
}
