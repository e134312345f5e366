#include "toolkit/WindowPersistence.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>

#include "core/Prefs.h"
#include "core/StringUtil.h"
#include "toolkit/Button.h"
#include "toolkit/TextBox.h"
#include "toolkit/Window.h"
#include "toolkit/WindowSystem.h"

namespace {

std::map<std::string, WidgetPersister>& Persisters() {
  static std::map<std::string, WidgetPersister> persisters;
  return persisters;
}

// Coordinates read back from the preferences are clamped to this, so that
// no later sum or difference of two of them can overflow an int.
constexpr long long kPlacementLimit = 1 << 20;

int32_t ClampCoordinate(long long v) {
  return static_cast<int32_t>(std::max(-kPlacementLimit, std::min(kPlacementLimit, v)));
}

// Moves [low, high] by the overshoot past limit, then up to 0; the length stays.
void KeepInside(int32_t* low, int32_t* high, int32_t limit) {
  int64_t lo = *low, hi = *high;
  const int64_t over = hi - limit;
  if (over > 0) {
    lo -= over;
    hi -= over;
  }
  if (lo < 0) {
    hi -= lo;
    lo = 0;
  }
  *low = ClampCoordinate(lo);
  *high = ClampCoordinate(hi);
}

}  // namespace

bool RestoreWindowPlacement(Window* window, const char* key, bool keepOnScreen) {
  std::string text;
  if (!window || !key || !GetPrefString(key, &text)) return false;
  WindowPlacement p = {};
  Rect& r = p.rect;
  long long v[5];
  if (std::sscanf(text.c_str(), "%lld %lld %lld %lld %lld", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5) return false;
  if (v[0] < kStateNormal || v[0] > kStateZoomed) return false;
  p.state = static_cast<int32_t>(v[0]);
  r.left = ClampCoordinate(v[1]);
  r.top = ClampCoordinate(v[2]);
  r.right = ClampCoordinate(v[3]);
  r.bottom = ClampCoordinate(v[4]);
  if (r.right < r.left || r.bottom < r.top) return false;
  if (keepOnScreen) {
    Point screen = GetScreenSize();
    KeepInside(&r.top, &r.bottom, screen.y);
    KeepInside(&r.left, &r.right, screen.x);
  }
  window->applyPlacement(&p);
  return true;
}

void SaveWindowPlacement(Window* window, const char* key) {
  if (!window || !key) return;
  WindowPlacement p;
  window->getPlacement(&p);
  std::string text = FormatString("%d %d %d %d %d", p.state, p.rect.left, p.rect.top, p.rect.right, p.rect.bottom);
  SetPrefString(key, text.c_str());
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
  while (const char* field = va_arg(args, const char*)) {
    Window* widget = va_arg(args, Window*);
    std::string key = FormatString("%s.%s", group ? group : "", field);
    PersistWidget(key.c_str(), widget, save != 0);
  }
  va_end(args);
}

void SetWidgetPersister(const char* className, WidgetPersister persister) {
  if (!className) return;
  if (persister)
    Persisters()[className] = persister;
  else
    Persisters().erase(className);
}

std::string TagIdPrefText(uint32_t tagId) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((tagId >> shift) & 0xFF);
  return text;
}
