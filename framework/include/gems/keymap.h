// Translation of GLFW input events into the callback interface's terms.
#pragma once

namespace gems {

// A key as the interface receives it: a character for keyboard/keyboardup,
// or a code for specialkey/specialkeyup.
struct translated_key_t {
  bool special;
  int code;
};

// GLFW key code and modifier bits to a character or special key code.
translated_key_t translate_key(int key, int mods);

// Whether a key event with this GLFW action reaches the interface: repeats
// only with key repeat on, presses and releases always.
bool key_action_delivered(int action, bool keyrepeat);

// A mouse button event as the interface receives it.
struct translated_button_t {
  enum kind_t { none, mouse, wheel } kind;
  int button;     // mouse: GLUT numbering (0 left, 1 middle, 2 right); wheel: wheel number
  int state;      // mouse: 0 press, 1 release; wheel: direction +1 or -1
};

// GLFW button number and action to a mouse or wheel call, or none.
translated_button_t translate_button(int button, int action);

// The wheel direction of a scroll: -1, 0 or +1 by the sign of yoffset.
int scroll_direction(double yoffset);

}  // namespace gems
