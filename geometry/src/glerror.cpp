/*
 * Takes one pending OpenGL error code and prints it to the standard error stream; with none
 * pending it prints nothing and returns false.
 */
#include <iostream>

#include "gl_extloader.h"
#include "libgr/glerror.h"
#include "libutils/error.h"

namespace libgr {

bool grPrintError(const char* where) {
  const GLenum code = glGetError();
  if (code == GL_NO_ERROR) return false;
  if (where != nullptr) std::cerr << where << ": ";
  std::cerr << "Error " << static_cast<unsigned>(code) << ": ";
  if (const GLubyte* text = gluErrorString(code)) std::cerr << reinterpret_cast<const char*>(text);
  libutils::error();
  std::cerr << std::endl;
  return true;
}

}  // namespace libgr
