// The "error: " line of a pending OpenGL error.
#pragma once

namespace hokuva {

// Takes one error from the OpenGL queue and, if there was one, writes it in
// hexadecimal with GLU's text; the stream's number base is left as it was.
void report_gl_error();

}  // namespace hokuva
