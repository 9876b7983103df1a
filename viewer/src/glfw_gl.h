#pragma once
// The viewer's answers to the GL loader: entry points and the current
// context come from GLFW.

namespace hokuva {

// Installs GLFW's resolver and current-context query; before the first window.
void use_glfw_for_gl();

}  // namespace hokuva
