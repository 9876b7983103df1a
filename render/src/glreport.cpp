#include "hokuva/render/glreport.h"

#include <iostream>

#include "gl_extloader.h"
#include "libutils/error.h"
#include "libutils/strutil.h"

namespace hokuva {

void report_gl_error() {
  const GLenum code = glGetError();
  if (code == GL_NO_ERROR) return;
  const GLubyte* text = gluErrorString(code);
  libutils::error();
  libutils::keepflag keep(std::cerr);
  std::cerr << "error: " << std::hex << code << " "
            << (text ? reinterpret_cast<const char*>(text) : "") << std::endl;
}

}  // namespace hokuva
