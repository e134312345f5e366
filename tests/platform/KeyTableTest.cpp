/*
 * Tests how GLFW 3 key codes, actions, typed characters and mouse buttons become the program's key
 * codes and PlatformEvents. KeyCodeFromGlfw keeps printable codes, folds layout lower-case letters
 * to upper-case and returns -1 for keys it drops. The event builders return false for dropped
 * input and leave the event untouched.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/KeyCode.h"
#include "platform/PlatformEvent.h"
#include "platform/glfw/GlfwKeys.h"

namespace {

// One row of the table: the GLFW input and the code it must map to.
struct KeyCase {
  const char* name;
  int glfwKey;  // GLFW 3 key code, or a printable character from the layout
  int expected; // KeyCode, -1 when dropped
};

// GLFW 3 codes are written as numbers, as the library defines them.
const KeyCase kKeyCases[] = {
    {"space", 32, 32},
    {"apostrophe", 39, 39},
    {"comma", 44, 44},
    {"digit 0", 48, 48},
    {"digit 9", 57, 57},
    {"semicolon", 59, 59},
    {"equal", 61, 61},
    {"letter A", 65, 65},
    {"letter Z", 90, 90},
    {"left bracket", 91, 91},
    {"backslash", 92, 92},
    {"right bracket", 93, 93},
    {"grave accent", 96, 96},
    {"lower-case a from the layout", 97, 65},
    {"lower-case z from the layout", 122, 90},
    {"left brace from the layout", 123, -1},
    {"tilde from the layout", 126, -1},
    {"escape", 256, kKeyEscape},
    {"enter", 257, kKeyEnter},
    {"tab", 258, kKeyTab},
    {"backspace", 259, kKeyBackspace},
    {"insert", 260, kKeyInsert},
    {"delete", 261, kKeyDelete},
    {"right", 262, kKeyRight},
    {"left", 263, kKeyLeft},
    {"down", 264, kKeyDown},
    {"up", 265, kKeyUp},
    {"page up", 266, kKeyPageUp},
    {"page down", 267, kKeyPageDown},
    {"home", 268, kKeyHome},
    {"end", 269, kKeyEnd},
    {"caps lock", 280, -1},
    {"scroll lock", 281, -1},
    {"num lock", 282, -1},
    {"print screen", 283, -1},
    {"pause", 284, -1},
    {"F1", 290, 98},
    {"F12", 301, 109},
    {"F15", 304, 112},
    {"F16", 305, -1},
    {"F25", 314, -1},
    {"keypad 0", 320, 146},
    {"keypad 7", 327, 153},
    {"keypad 9", 329, 155},
    {"keypad decimal", 330, 145},
    {"keypad divide", 331, 140},
    {"keypad multiply", 332, 141},
    {"keypad subtract", 333, 142},
    {"keypad add", 334, 143},
    {"keypad enter", 335, 144},
    {"keypad equal", 336, -1},
    {"left shift", 340, 115},
    {"left control", 341, 118},
    {"left alt", 342, 124},
    {"left super", 343, -1},
    {"right shift", 344, 116},
    {"right control", 345, 119},
    {"right alt", 346, 125},
    {"right super", 347, -1},
    {"menu", 348, -1},
    {"world 1", 161, -1},
    {"world 2", 162, -1},
    {"unknown", -1, -1},
    {"control character", 31, -1},
    {"delete character", 127, -1},
};

// Function keys shift by 192 (290 becomes 98, 301 becomes 109) up to F15; F16 is dropped. Keypad
// digits shift by 174 (320 becomes 146), but the keypad operators map to 140 to 145 out of that
// order.
TEST(KeyTable, TranslatesEveryGlfwKeyAsTheTableSays) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeyCodeFromGlfw(c.glfwKey), c.expected);
  }
}

TEST(KeyTable, NeverProducesTheCodesReservedForFoldedKeys) {
  // Checks every input from -1 to 400. The reserved codes sit beside the produced ones: 114 just
  // below left shift's 115, 117 between 116 and 118, 139 below keypad divide's 140, and 156 above
  // keypad 9's 155.
  for (int key = -1; key <= 400; ++key) {
    int code = KeyCodeFromGlfw(key);
    SCOPED_TRACE(key);
    for (int reserved : {114, 117, 120, 121, 122, 123, 126, 139, 156}) EXPECT_NE(code, reserved);
  }
}

// GLFW 3 actions and modifier bits, as the library defines them.
constexpr int kGlfwRelease = 0, kGlfwPress = 1, kGlfwRepeat = 2;
constexpr int kGlfwModShift = 1, kGlfwModControl = 2, kGlfwModAlt = 4;

TEST(KeyEvents, AHeldKeyRepeatsAsPressesWithoutReleases) {
  std::vector<int> actions;
  // GLFW repeats map to presses, so a held key reads as several presses and one release.
  for (int glfwAction : {kGlfwPress, kGlfwRepeat, kGlfwRepeat, kGlfwRelease}) {
    PlatformEvent e;
    ASSERT_TRUE(KeyEventFromGlfw(65, glfwAction, &e));
    EXPECT_EQ(e.type, PlatformEvent::kKey);
    EXPECT_EQ(e.a, 65);
    actions.push_back(e.b);
  }
  EXPECT_EQ(actions, (std::vector<int>{kActionPress, kActionPress, kActionPress, kActionRelease}));
}

TEST(KeyEvents, DroppedKeysGiveNoEvent) {
  for (int key : {305, 336, 343, 348, -1}) {
    SCOPED_TRACE(key);
    PlatformEvent e;
    // kRefresh serves as a sentinel, proving that a refused key leaves the event unwritten.
    e.type = PlatformEvent::kRefresh;
    EXPECT_FALSE(KeyEventFromGlfw(key, kGlfwPress, &e));
    EXPECT_FALSE(KeyEventFromGlfw(key, kGlfwRepeat, &e));
    EXPECT_EQ(e.type, PlatformEvent::kRefresh);
  }
}

TEST(KeyEvents, CharactersTypedWithCtrlAreDroppedAndWithAltKept) {
  struct Case {
    unsigned int codepoint;
    int mods;
    bool kept;
  } const cases[] = {
      {'a', 0, true},
      {'A', kGlfwModShift, true},
      {0xE9, kGlfwModAlt, true},  // an option character
      {'z', kGlfwModControl, false},
      {'z', kGlfwModControl | kGlfwModAlt, false},
  };
  // Control drops the character even together with Alt; Alt alone, or Shift, keeps it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codepoint);
    PlatformEvent e;
    ASSERT_EQ(CharEventFromGlfw(c.codepoint, c.mods, &e), c.kept);
    if (c.kept) {
      EXPECT_EQ(e.type, PlatformEvent::kChar);
      EXPECT_EQ(e.a, static_cast<int>(c.codepoint));
      EXPECT_EQ(e.b, kActionPress);
    }
  }
}

TEST(KeyEvents, MouseButtonsThreeAndUpAreDropped) {
  for (int button = -1; button <= 7; ++button) {
    SCOPED_TRACE(button);
    PlatformEvent e;
    // Buttons -1 and 3 to 7 are dropped; only 0 to 2 are kept, with their number unchanged.
    bool kept = ButtonEventFromGlfw(button, kGlfwRelease, &e);
    EXPECT_EQ(kept, button >= 0 && button <= 2);
    if (kept) {
      EXPECT_EQ(e.a, button);
      EXPECT_EQ(e.b, kActionRelease);
    }
  }
}

}  // namespace
