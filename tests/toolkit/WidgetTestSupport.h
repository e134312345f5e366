// Set-up for widget tests on top of the headless window system: the
// synthetic test font (advance 6 in style 0, line height 10, so
// Window::lineHeight is 12), a skin painter over a hand-made pack with the
// skin's image sizes (button ends 4 x 20, check box 13 x 13, tab ends
// 6 x 20) whose drawing is recorded instead of reaching OpenGL, and a
// receiver that logs signals into the shared log.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ToolkitTestSupport.h"
#include "core/Signal.h"

class BitmapFont;
class SkinPainter;

namespace tk {

// Logs every signal it receives as "<name>:<what>" into g_log.
class SignalProbe : public has_slots<> {
 public:
  explicit SignalProbe(std::string name) : name_(std::move(name)) {}
  void onId(int id) { g_log.push_back(name_ + ":id " + std::to_string(id)); }
  void onClicked() { g_log.push_back(name_ + ":clicked"); }
  void onColor(uint8_t* c) {
    g_log.push_back(name_ + ":color " + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," +
                    std::to_string(c[2]) + "," + std::to_string(c[3]));
  }

 private:
  std::string name_;
};

class WidgetTest : public ToolkitTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Skin drawing recorded since the last take ("img <id> x,y wxh", "fill ...", "color ...").
  std::vector<std::string> takeSkin();
  // Records skin drawing while on.
  void recordSkin(bool on);

  BitmapFont* font = nullptr;
  SkinPainter* skin = nullptr;
};

}  // namespace tk
