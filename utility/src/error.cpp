#include "libutils/error.h"

namespace libutils {
void error() {}
}  // namespace libutils
