// Text-box test fixture: the headless window system with the synthetic font
// as the default font (advance 6 px in style 0, line height 10, so one row
// is 12 px), a fake clipboard and a recorder of the box's signals.
#pragma once

#include <string>
#include <vector>

#include "../toolkitdata/FontBytes.h"
#include "ToolkitTestSupport.h"
#include "toolkit/TextBox.h"
#include "toolkitdata/BitmapFont.h"

namespace tk {

// Clipboard of the fake platform table.
extern std::string g_clipboard;
extern bool g_clipboardHolds;

// Records changed / enterKey emissions into g_log.
struct SignalRecorder : has_slots<> {
  void onChanged() { g_log.push_back("changed"); }
  void onEnter(int v) { g_log.push_back("enter " + std::to_string(v)); }
  void watch(TextBox* box) {
    box->changed.connect(this, &SignalRecorder::onChanged);
    box->enterKey.connect(this, &SignalRecorder::onEnter);
  }
};

class TextBoxTest : public ToolkitTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A box at screen (100, 100), w x h (h 0: its own height), focused.
  TextBox* make(TextBoxType type, int w = 200, int h = 0);
  std::string text(TextBox* box) const {
    std::string s;
    box->getContents(&s);
    return s;
  }
  // Posts the characters and drains them.
  void typeText(const char* s);
  // A key press (with Ctrl / Shift held when asked) and its release, drained.
  void pressKey(int code, bool ctrl = false, bool shift = false);

  BitmapFont* font = nullptr;
  SignalRecorder recorder;
};

// Key codes as the platform sends them (the left Shift and Ctrl keys).
constexpr int kKeyShiftCode = kKeyLeftShift, kKeyCtrlCode = kKeyLeftCtrl, kKeyTabCode = kKeyTab,
              kKeyBackspaceCode = kKeyBackspace, kKeyEnterCode = kKeyEnter, kKeyHomeCode = kKeyHome,
              kKeyPageUpCode = kKeyPageUp, kKeyPageDownCode = kKeyPageDown, kKeyEndCode = kKeyEnd,
              kKeyDeleteCode = kKeyDelete, kKeyUpCode = kKeyUp, kKeyDownCode = kKeyDown, kKeyLeftCode = kKeyLeft,
              kKeyRightCode = kKeyRight;

}  // namespace tk
