// A container that shows one of its child windows at a time under a row of
// overlapping tabs. Every child added becomes a page titled with its text
// (read when the tabs are laid out); a click on a tab or Ctrl with the
// arrow or Tab keys switches pages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/DynArray.h"
#include "toolkit/Window.h"

struct TabEntry {
  Rect tab;      // the tab's outline, client coordinates
  Rect label;    // where its title is drawn
  Window* page;
};

// One tab as drawn, in drawing order (the selected one last).
struct TabLook {
  Rect tab;
  Rect label;
  bool selected;
  std::string title;
};

class TabWindow : public Window {
 public:
  // No tabs, nothing selected; style as for any window.
  TabWindow(uint32_t style, Window* parent);
  const char* className() const override { return "TabWindow"; }

  // Shows page index; an index at or past the number of tabs is ignored.
  void selectTab(unsigned index);
  // Recomputes every tab's rectangles from the pages' texts.
  void layoutTabs();
  uint32_t tabCount() const { return tabs_.length; }
  const TabEntry& tab(uint32_t i) const { return tabs_[i]; }
  // Index of the selected tab; -1 while there is none.
  int selected() const { return selected_; }
  // The client area below the tabs (top = first tab's bottom + 4).
  Rect pageRect() const;
  // The tabs in drawing order, and the page's top line (empty without a selection).
  std::vector<TabLook> look(Rect* topLine) const;

  int handleEvent(Window* target, int type, Event* event) override;
  void onResized() override;
  void draw() override;
  void onMouseButton(Event* event) override;
  void onChildAdded(Window* child) override;
  void onChildRemoved(Window* child) override;

 private:
  DynArrayOf<TabEntry> tabs_;
  int selected_;
};
