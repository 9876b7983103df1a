/*
 * Turns GLFW's keys, buttons and scroll offsets into GLUT-style values, without keeping any state.
 * A key is first tried as a character; if it has none, it goes out as a special code, with keypad
 * digits mapped to navigation keys.
 */
#include "gems/keymap.h"

#include <cctype>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace gems {

namespace {

// Keys above 127 that still arrive as characters.
int character_of(int key) {
  switch (key) {
    case GLFW_KEY_ESCAPE: return 27;
    case GLFW_KEY_ENTER: return 13;
    case GLFW_KEY_TAB: return 9;
    case GLFW_KEY_BACKSPACE: return 8;
    case GLFW_KEY_KP_DECIMAL: return '.';
    case GLFW_KEY_KP_DIVIDE: return '/';
    case GLFW_KEY_KP_MULTIPLY: return '*';
    case GLFW_KEY_KP_SUBTRACT: return '-';
    case GLFW_KEY_KP_ADD: return '+';
    case GLFW_KEY_KP_ENTER: return 13;
    case GLFW_KEY_KP_EQUAL: return '=';
    // The marker for no character is -2 because -1 is GLFW_KEY_UNKNOWN, which passes the 127 test
    // and goes on as a character.
    default: return key <= 127 ? key : -2;
  }
}

// Keypad digits always arrive as the navigation keys; keypad 5 has none.
int special_of(int key) {
  switch (key) {
    case GLFW_KEY_KP_0: return GLFW_KEY_INSERT;
    case GLFW_KEY_KP_1: return GLFW_KEY_END;
    case GLFW_KEY_KP_2: return GLFW_KEY_DOWN;
    case GLFW_KEY_KP_3: return GLFW_KEY_PAGE_DOWN;
    case GLFW_KEY_KP_4: return GLFW_KEY_LEFT;
    case GLFW_KEY_KP_5: return 255;
    case GLFW_KEY_KP_6: return GLFW_KEY_RIGHT;
    case GLFW_KEY_KP_7: return GLFW_KEY_HOME;
    case GLFW_KEY_KP_8: return GLFW_KEY_UP;
    case GLFW_KEY_KP_9: return GLFW_KEY_PAGE_UP;
    default: return key;
  }
}

}  // namespace

translated_key_t translate_key(int key, int mods) {
  const int ch = character_of(key);
  if (ch == -2) return {true, special_of(key)};
  int c = ch;
  const bool shift = (mods & GLFW_MOD_SHIFT) != 0;
  const bool caps = (mods & GLFW_MOD_CAPS_LOCK) != 0;
  // GLFW names letter keys by their capitals. Shift or caps lock alone keeps 'A'; neither or both
  // give 'a'. Other characters do not change: shift with 1 stays '1'. The range test keeps -1 away
  // from tolower.
  if (shift == caps && c >= 0 && c <= 255) c = std::tolower(c);
  // Keeps the low five bits, as terminals do: control with c is 0x63 & 0x1F = 3, in either case.
  if (mods & GLFW_MOD_CONTROL) c &= 0x1F;
  return {false, static_cast<unsigned char>(c)};
}

bool key_action_delivered(int action, bool keyrepeat) {
  return action != GLFW_REPEAT || keyrepeat;
}

translated_button_t translate_button(int button, int action) {
  const int state = action == GLFW_RELEASE ? 1 : 0;
  switch (button) {
    case GLFW_MOUSE_BUTTON_LEFT: return {translated_button_t::mouse, 0, state};
    case GLFW_MOUSE_BUTTON_RIGHT: return {translated_button_t::mouse, 2, state};
    case GLFW_MOUSE_BUTTON_MIDDLE: return {translated_button_t::mouse, 1, state};
    default: break;
  }
  // Only the press counts, otherwise each step would arrive twice. Button 3 gives wheel 0 and +1,
  // 4 gives wheel 0 and -1, 5 gives wheel 1 and +1.
  if (button >= 3 && button <= 7 && action == GLFW_PRESS)
    return {translated_button_t::wheel, (button - 3) / 2, (button % 2) ? 1 : -1};
  return {translated_button_t::none, 0, 0};
}

int scroll_direction(double yoffset) {
  // The amount is lost: an offset of 0.1 counts as much as 1.0.
  return yoffset < 0 ? -1 : (yoffset > 0 ? 1 : 0);
}

}  // namespace gems
