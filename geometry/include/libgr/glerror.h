#pragma once

namespace libgr {
// Reports at most one pending OpenGL error on one line of standard error,
// prefixed by where (may be null); true if there was one.
bool grPrintError(const char* where);
}  // namespace libgr
