/*
 * Brings up GLFW, hands the viewer window to the window manager and runs its loop until that
 * returns.
 */
#include <clocale>
#include <iostream>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "gems/glfwymgr4.h"
#include "libutils/error.h"
#include "viewwindow.h"

int main(int argc, char** argv) {
  // Programs start in the "C" locale; multibyte text is decoded by the user's locale only after
  // this.
  std::setlocale(LC_ALL, "");
  if (!glfwInit()) {
    libutils::error();
    std::cerr << "glfwInit() failed." << std::endl;
    return 1;
  }
  {
    hokuva::ViewWindow window(argc, argv);
    gems::glfwyMGR4& manager = *gems::singleton<gems::glfwyMGR4>::ms_singleton;
    manager.addWindow(&window, "hokuva");
    manager.MainLoop();
    glfwTerminate();
  }
  return 0;
}
