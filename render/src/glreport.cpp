#include "hokuva/render/glreport.h"

#include <iostream>
#include <string>

#include "gl_extloader.h"
#include "libutils/error.h"
#include "libutils/strutil.h"

namespace {

// Takes one error off the queue and writes its line: the head, the code as
// the stream writes numbers, the tail, GLU's text. False when none was pending.
// Written to std::cerr, not through libutils::report: the labelled form
// follows the number base the stream was left in.
bool report_pending(const char* head, const char* tail) {
  const GLenum code = glGetError();
  if (code == GL_NO_ERROR) return false;
  const GLubyte* text = gluErrorString(code);
  libutils::error();
  std::cerr << head << static_cast<unsigned>(code) << tail
            << (text ? reinterpret_cast<const char*>(text) : "") << std::endl;
  return true;
}

}  // namespace

namespace libgr {

bool grPrintError(const char* where) {
  if (where == nullptr) return report_pending("Error ", ": ");
  const std::string head = std::string(where) + ": Error ";
  return report_pending(head.c_str(), ": ");
}

}  // namespace libgr

namespace hokuva {

void report_gl_error() {
  libutils::keepflag keep(std::cerr);
  std::cerr << std::hex;
  report_pending("error: ", " ");
}

}  // namespace hokuva
