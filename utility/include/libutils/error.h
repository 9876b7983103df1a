#pragma once

namespace libutils {
// The hook every diagnostic calls before it writes its line: empty, and kept
// out of line so that a debugger can break on every reported error.
void error();
}  // namespace libutils
