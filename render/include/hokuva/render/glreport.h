// The report of a pending OpenGL error: one line on standard error, in the
// labelled form of the frame's checks or the "error: " form after a draw.
#pragma once

namespace libgr {
// Reports at most one pending OpenGL error on one line of standard error,
// prefixed by where (may be null), the code in the stream's number base;
// true if there was one.
bool grPrintError(const char* where);
}  // namespace libgr

namespace hokuva {

// Takes one error from the OpenGL queue and, if there was one, writes it in
// hexadecimal with GLU's text; the stream's number base is left as it was.
void report_gl_error();

}  // namespace hokuva
