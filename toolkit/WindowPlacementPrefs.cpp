/*
 * Keeps a window's placement in a String preference as five numbers: SaveWindowPlacement writes
 * whatever getPlacement gives, and RestoreWindowPlacement parses it back and hands it to
 * applyPlacement, returning false when the window is null or the key does not yield five numbers.
 */
#include "toolkit/WindowPlacementPrefs.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/Prefs.h"
#include "toolkit/Window.h"
#include "toolkit/WindowSystem.h"

bool RestoreWindowPlacement(Window* window, const char* key, bool keepOnScreen) {
  std::string text;
  if (!window || !GetPrefString(key, &text)) return false;
  int state = 0, left = 0, top = 0, right = 0, bottom = 0;
  if (std::sscanf(text.c_str(), "%d %d %d %d %d", &state, &left, &top, &right, &bottom) != 5) return false;
  if (keepOnScreen) {
    const Point screen = GetScreenSize();
    // Bottom edge first, then top: with a 600-high screen, top 0 and bottom 900 becomes top -300,
    // bottom 600, then top 0, bottom 900, so a frame taller than the screen keeps its size at 0.
    const int dy = std::max(bottom - screen.y, 0);
    top -= dy;
    bottom -= dy;
    if (top < 0) {
      bottom -= top;
      top = 0;
    }
    const int dx = std::max(right - screen.x, 0);
    left -= dx;
    right -= dx;
    if (left < 0) {
      right -= left;
      left = 0;
    }
  }
  WindowPlacement p;
  p.state = state;
  p.rect = Rect{left, top, right, bottom};
  window->applyPlacement(&p);
  return true;
}

void SaveWindowPlacement(Window* window, const char* key) {
  if (!window) return;
  WindowPlacement p;
  window->getPlacement(&p);
  char text[80];
  std::snprintf(text, sizeof text, "%d %d %d %d %d", p.state, p.rect.left, p.rect.top, p.rect.right, p.rect.bottom);
  SetPrefString(key, text);
}
