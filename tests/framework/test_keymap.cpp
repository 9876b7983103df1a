// Key, button and scroll translation of the window manager.
#include <gtest/gtest.h>

#include "gems/keymap.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace {

// One row of the key table: a GLFW key with its modifier bits, and the result expected for it.
// "special" tells a function or navigation key from a character, and "code" is read accordingly.
// "what" is printed when a row fails, since the loop below has no other way to name it.
struct key_case {
  const char* what;
  int key;
  int mods;
  bool special;
  int code;
};

constexpr int shift = GLFW_MOD_SHIFT;
constexpr int ctrl = GLFW_MOD_CONTROL;
constexpr int caps = GLFW_MOD_CAPS_LOCK;

// Shift and Caps Lock cancel each other for letters: either one alone gives 'A' (65), both give
// 'a' (97). Control wins over Shift, so Control+Shift+A is 1 just like Control+A. Digits ignore
// Shift. Keypad digits come out as the navigation keys printed on them, whatever the modifiers,
// while keypad 5 has no such key and gives 255. GLFW_KEY_UNKNOWN is -1, whose low 8 bits are 255
// as well, so only the special flag separates these two rows.
const key_case key_cases[] = {
    {"A alone", GLFW_KEY_A, 0, false, 'a'},
    {"Shift+A", GLFW_KEY_A, shift, false, 'A'},
    {"Caps Lock alone upper-cases", GLFW_KEY_A, caps, false, 'A'},
    {"Shift with Caps Lock lower-cases", GLFW_KEY_A, shift | caps, false, 'a'},
    {"Control+A", GLFW_KEY_A, ctrl, false, 1},
    {"Control+Shift+A", GLFW_KEY_A, ctrl | shift, false, 1},
    {"Shift+1 stays a digit", GLFW_KEY_1, shift, false, '1'},
    {"space", GLFW_KEY_SPACE, 0, false, ' '},
    {"Q", GLFW_KEY_Q, 0, false, 'q'},
    {"F is a character", GLFW_KEY_F, 0, false, 'f'},
    {"Escape", GLFW_KEY_ESCAPE, 0, false, 27},
    {"Enter", GLFW_KEY_ENTER, 0, false, 13},
    {"keypad Enter", GLFW_KEY_KP_ENTER, 0, false, 13},
    {"Tab", GLFW_KEY_TAB, 0, false, 9},
    {"Backspace", GLFW_KEY_BACKSPACE, 0, false, 8},
    {"keypad +", GLFW_KEY_KP_ADD, 0, false, '+'},
    {"keypad -", GLFW_KEY_KP_SUBTRACT, 0, false, '-'},
    {"keypad *", GLFW_KEY_KP_MULTIPLY, 0, false, '*'},
    {"keypad /", GLFW_KEY_KP_DIVIDE, 0, false, '/'},
    {"keypad .", GLFW_KEY_KP_DECIMAL, 0, false, '.'},
    {"keypad =", GLFW_KEY_KP_EQUAL, 0, false, '='},
    {"unknown key cut to 8 bits", GLFW_KEY_UNKNOWN, 0, false, 255},
    {"keypad 5", GLFW_KEY_KP_5, 0, true, 255},
    {"keypad 0 is Insert", GLFW_KEY_KP_0, 0, true, GLFW_KEY_INSERT},
    {"keypad 1 is End", GLFW_KEY_KP_1, 0, true, GLFW_KEY_END},
    {"keypad 2 is Down", GLFW_KEY_KP_2, 0, true, GLFW_KEY_DOWN},
    {"keypad 3 is Page Down", GLFW_KEY_KP_3, 0, true, GLFW_KEY_PAGE_DOWN},
    {"keypad 4 is Left", GLFW_KEY_KP_4, shift, true, GLFW_KEY_LEFT},
    {"keypad 6 is Right", GLFW_KEY_KP_6, 0, true, GLFW_KEY_RIGHT},
    {"keypad 7 is Home", GLFW_KEY_KP_7, 0, true, GLFW_KEY_HOME},
    {"keypad 8 is Up", GLFW_KEY_KP_8, 0, true, GLFW_KEY_UP},
    {"keypad 9 is Page Up", GLFW_KEY_KP_9, ctrl, true, GLFW_KEY_PAGE_UP},
    {"Left arrow", GLFW_KEY_LEFT, 0, true, 263},
    {"Right arrow", GLFW_KEY_RIGHT, 0, true, 262},
    {"F1", GLFW_KEY_F1, 0, true, 290},
    {"left Shift", GLFW_KEY_LEFT_SHIFT, shift, true, 340},
    {"right Shift", GLFW_KEY_RIGHT_SHIFT, 0, true, 344},
    {"World 1", GLFW_KEY_WORLD_1, 0, true, 161},
    {"Menu", GLFW_KEY_MENU, 0, true, 348},
};

TEST(KeyTranslation, EveryClassOfKey) {
  for (const key_case& c : key_cases) {
    const gems::translated_key_t k = gems::translate_key(c.key, c.mods);
    EXPECT_EQ(k.special, c.special) << c.what;
    EXPECT_EQ(k.code, c.code) << c.what;
  }
}

// A repeat is the one action that depends on the flag; a release must pass in both settings, or a
// key would look held down forever.
TEST(KeyTranslation, RepeatsOnlyWithKeyRepeat) {
  EXPECT_TRUE(gems::key_action_delivered(GLFW_PRESS, false));
  EXPECT_TRUE(gems::key_action_delivered(GLFW_RELEASE, false));
  EXPECT_FALSE(gems::key_action_delivered(GLFW_REPEAT, false));
  EXPECT_TRUE(gems::key_action_delivered(GLFW_REPEAT, true));
  EXPECT_TRUE(gems::key_action_delivered(GLFW_RELEASE, true));
}

TEST(ButtonTranslation, ButtonsAndWheels) {
  using b = gems::translated_button_t;
  // "number" and "state" change meaning with "kind": button and press state (0 down, 1 up) for the
  // mouse, wheel index and direction for a wheel.
  struct button_case {
    int button, action;
    b::kind_t kind;
    int number, state;
  } cases[] = {
      {0, GLFW_PRESS, b::mouse, 0, 0},   {0, GLFW_RELEASE, b::mouse, 0, 1},
      {1, GLFW_PRESS, b::mouse, 2, 0},   {1, GLFW_RELEASE, b::mouse, 2, 1},
      {2, GLFW_PRESS, b::mouse, 1, 0},   {2, GLFW_RELEASE, b::mouse, 1, 1},
      {3, GLFW_PRESS, b::wheel, 0, 1},   {4, GLFW_PRESS, b::wheel, 0, -1},
      {5, GLFW_PRESS, b::wheel, 1, 1},   {6, GLFW_PRESS, b::wheel, 1, -1},
      {7, GLFW_PRESS, b::wheel, 2, 1},   {3, GLFW_RELEASE, b::none, 0, 0},
      {7, GLFW_RELEASE, b::none, 0, 0},
  };
  // GLFW counts right as 1 and middle as 2, and the translation swaps them. From button 3 on,
  // pairs stand for wheels: button 6 is wheel (6 - 3) / 2 = 1, direction -1. A wheel step has no
  // release, so that gives "none".
  for (const button_case& c : cases) {
    const b t = gems::translate_button(c.button, c.action);
    EXPECT_EQ(t.kind, c.kind) << "button " << c.button << " action " << c.action;
    // With "none" the other two fields carry no meaning and are left unchecked.
    if (c.kind == b::none) continue;
    EXPECT_EQ(t.button, c.number) << "button " << c.button;
    EXPECT_EQ(t.state, c.state) << "button " << c.button;
  }
}

// The size of the offset is dropped: -0.5 and -3 would both be one step of -1.
TEST(ScrollTranslation, SignOfVerticalOffsetOnly) {
  EXPECT_EQ(gems::scroll_direction(-0.5), -1);
  EXPECT_EQ(gems::scroll_direction(2.0), 1);
  EXPECT_EQ(gems::scroll_direction(0.0), 0);
}

}  // namespace
