/*
 * Saves and restores window placements and widget values as preference entries. Widgets are
 * handled by className: a check box stores its state as an integer and a text box its contents.
 * Any other class goes to a persister registered with SetWidgetPersister, or is ignored when none
 * is registered.
 */
#include "toolkit/WindowPersistence.h"

#include <cstdarg>
#include <cstring>
#include <map>

#include "core/Prefs.h"
#include "core/StringUtil.h"
#include "toolkit/Button.h"
#include "toolkit/TextBox.h"
#include "toolkit/Window.h"
#include "toolkit/WindowSystem.h"

namespace {

// Built on first use, so a registration made from another file's static initializer finds it
// already constructed.
std::map<std::string, WidgetPersister>& Persisters() {
  static std::map<std::string, WidgetPersister> persisters;
  return persisters;
}

}  // namespace

bool RestoreWindowPlacement(Window* window, const char* key, bool keepOnScreen) {
  std::string text;
  if (!window || !key || !GetPrefString(key, &text)) return false;
  WindowPlacement p = {};
  if (!ParsePlacementText(text, &p)) return false;
  if (keepOnScreen) {
    const Point screen = GetScreenSize();
    KeepPlacementOnScreen(&p.rect, screen.x, screen.y);
  }
  window->applyPlacement(&p);
  return true;
}

void SaveWindowPlacement(Window* window, const char* key) {
  if (!window || !key) return;
  WindowPlacement p;
  window->getPlacement(&p);
  SetPrefString(key, PlacementText(p).c_str());
}

void PersistWidget(const char* key, Window* widget, bool save) {
  if (!key || !widget) return;
  const char* name = widget->className();
  if (std::strcmp(name, "CheckBox") == 0) {
    Button* box = static_cast<Button*>(widget);
    if (save) {
      SetPrefInt(key, box->state);
    } else {
      int32_t value = 0;
      // Only stored states 0 to 3 are restored; any other number is ignored.
      if (GetPrefInt(key, &value) && value >= 0 && value <= 3) box->setState(value, 1);
    }
  } else if (std::strcmp(name, "TextBox") == 0) {
    TextBox* box = static_cast<TextBox*>(widget);
    if (save) {
      std::string text;
      box->getContents(&text);
      SetPrefString(key, text.c_str());
    } else {
      std::string text;
      if (GetPrefString(key, &text)) box->setContents(text.c_str());
    }
  } else {
    auto found = Persisters().find(name);
    if (found != Persisters().end()) found->second(key, widget, save);
  }
}

void PersistWidgets(const char* group, int save, ...) {
  va_list args;
  va_start(args, save);
  // The arguments are field and widget pairs, ended by a null field. For example, group "Find"
  // with field "text" gives the key Find.text, and a null group gives .text.
  while (const char* field = va_arg(args, const char*)) {
    Window* widget = va_arg(args, Window*);
    std::string key = FormatString("%s.%s", group ? group : "", field);
    PersistWidget(key.c_str(), widget, save != 0);
  }
  va_end(args);
}

void SetWidgetPersister(const char* className, WidgetPersister persister) {
  if (!className) return;
  // A null persister unregisters the class.
  if (persister)
    Persisters()[className] = persister;
  else
    Persisters().erase(className);
}

std::string TagIdPrefText(uint32_t tagId) {
  std::string text;
  // Packs the four bytes high byte first, so 0x41424344 gives "ABCD". A zero byte stays in the
  // string as a NUL character.
  for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((tagId >> shift) & 0xFF);
  return text;
}
