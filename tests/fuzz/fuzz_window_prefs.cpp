// Preference values that windows read back: a window placement and a check
// box's state, from arbitrary text, on the headless window system. The
// window must end up on the screen when asked to, with no overflow.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Prefs.h"
#include "toolkit/Button.h"
#include "toolkit/Render.h"
#include "toolkit/Window.h"
#include "toolkit/WindowPersistence.h"
#include "toolkit/WindowSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    SetHeadlessRendering(true);
    InitWindowSystem();
    ResizeScreen(1024, 768);
    return true;
  }();
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);
  SetPrefString("FuzzPlacement", text.c_str());
  for (bool keepOnScreen : {true, false}) {
    Window* w = new Window(kWinVisible | kWinEnabled | kWinTitleBar | kWinThickBorder | kWinResizable, nullptr);
    w->setBounds(1, 2, 50, 50);
    if (RestoreWindowPlacement(w, "FuzzPlacement", keepOnScreen) && keepOnScreen) {
      const Rect r = w->rect();
      if (r.left < 0 || r.top < 0 || r.left > r.right || r.top > r.bottom) std::abort();
    }
    SaveWindowPlacement(w, "FuzzSaved");
    delete w;
  }
  SetPrefString("Fuzz.Box", text.c_str());
  SetPrefInt("Fuzz.Check", static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 0)));
  Window* form = new Window(kWinVisible | kWinEnabled | kWinTitleBar | kWinThickBorder | kWinResizable, nullptr);
  CheckBox* box = new CheckBox(form, 1);
  PersistWidget("Fuzz.Check", box, false);
  if (box->state < 0 || box->state > 3) std::abort();
  PersistWidget("Fuzz.Box", box, false);
  delete form;
  return 0;
}
