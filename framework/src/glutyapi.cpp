/*
 * Empty default bodies for the window callbacks, so that an application class overrides just the
 * events it handles.
 */
#include "gems/glutyapi.h"

namespace gems {

void glutyAPI::reshape(int, int) {}
void glutyAPI::display() {}
void glutyAPI::keyboard(unsigned char, int, int) {}
void glutyAPI::specialkey(int, int, int) {}
void glutyAPI::mouse(int, int, int, int) {}
void glutyAPI::motion(int, int) {}
void glutyAPI::passivemotion(int, int) {}
void glutyAPI::idle() {}
void glutyAPI4::timer() {}
void glutyAPI::init() {}
// Pure virtual in the class, yet a body is required: every derived object's destruction ends by
// calling it.
glutyAPI::~glutyAPI() {}

glutyAPI4::~glutyAPI4() {}
void glutyAPI4::keyboardup(unsigned char, int, int) {}
void glutyAPI4::specialkeyup(int, int, int) {}
void glutyAPI4::mousewheel(int, int, int, int) {}
void glutyAPI4::drop(int, const char**) {}

}  // namespace gems
