/*
 * Keeps one TabEntry per child window, in the order the children were added. onChildAdded and
 * onChildRemoved keep that list, the tab rectangles and the selection in step. selectTab is the
 * single path that hides the old page and sizes, shows and focuses the new one; clicks, keys and
 * resizes all go through it. look orders the tabs for drawing, and draw paints them with the skin.
 */
#include "toolkit/TabWindow.h"

#include "platform/KeyCode.h"
#include "toolkit/EventQueue.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"

namespace {
// Left edge of the first tab. Each later tab starts at the previous tab's width minus the overlap:
// with 60-pixel tabs and an overlap of 8, tabs start at 8, 60 and 112.
constexpr int kFirstTabX = 8;
}  // namespace

TabWindow::TabWindow(uint32_t style, Window* parent) : Window(style, parent) { selected_ = -1; }

Rect TabWindow::pageRect() const {
  Rect r = localClientRect();
  // With no tabs, the page fills the whole client area.
  if (tabs_.length > 0) r.top = tabs_[0].tab.bottom + 4;
  return r;
}

void TabWindow::layoutTabs() {
  SkinPainter* skin = GetSkinPainter();
  const int overlap = skin ? skin->tabOverlap() : 8;
  int x = kFirstTabX;
  for (TabEntry& t : tabs_) {
    Rect tab = {}, label = {};
    // Without a skin, both rectangles stay empty and are only shifted to x.
    if (skin) skin->tabMetrics(textWidth(0, t.page->getText()), &tab, &label);
    t.tab = geom::Offset(tab, x, 0);
    t.label = geom::Offset(label, x, 0);
    x += geom::Width(tab) - overlap;
  }
}

void TabWindow::selectTab(unsigned index) {
  if (index >= tabs_.length) return;
  // selected_ may be -1, or may not yet be updated after a removal, so it is range-checked before
  // its page is hidden.
  if (selected_ >= 0 && static_cast<uint32_t>(selected_) < tabs_.length) tabs_[selected_].page->setVisible(false);
  Window* page = tabs_[index].page;
  const Rect r = pageRect();
  page->setRect(&r);
  page->setVisible(true);
  page->setFocus();
  // Selecting the tab that is already selected still re-sizes and refocuses its page, but does not
  // redraw.
  if (static_cast<int>(index) != selected_) {
    selected_ = static_cast<int>(index);
    invalidate(false);
  }
}

void TabWindow::onChildAdded(Window* child) {
  TabEntry entry = {};
  entry.page = child;
  // When the append fails, the child is not a page and its visibility is left alone.
  if (!tabs_.append(entry)) return;
  layoutTabs();
  child->setVisible(false);
  const Rect r = pageRect();
  child->setRect(&r);
  if (selected_ < 0) selectTab(0);
}

// Removing a page keeps the selection on a page that is still there: an
// earlier removal shifts it down; removing the selected page selects the
// one before it (or the new first one); removing the last leaves none.
void TabWindow::onChildRemoved(Window* child) {
  uint32_t i = 0;
  while (i < tabs_.length && tabs_[i].page != child) ++i;
  if (i == tabs_.length) return;
  tabs_.removeRange(i, 1);
  const int removed = static_cast<int>(i);
  if (removed < selected_) {
    --selected_;
  } else if (removed == selected_) {
    // Cleared first so that selectTab does not hide whatever page has shifted into the removed
    // slot. For example, removing selected tab 2 of 4 selects tab 1.
    selected_ = -1;
    layoutTabs();
    if (tabs_.length > 0) selectTab(removed > 0 ? static_cast<unsigned>(removed - 1) : 0u);
    invalidate(false);
    return;
  }
  layoutTabs();
  invalidate(false);
}

void TabWindow::onResized() {
  if (selected_ >= 0) selectTab(static_cast<unsigned>(selected_));
}

// Ctrl+Left or Ctrl+Shift+Tab: previous tab; Ctrl+Right or Ctrl+Tab: next;
// both wrap. As an ancestor the tab window sees these before any page.
int TabWindow::handleEvent(Window* target, int type, Event* e) {
  if (tabs_.length > 0 && type == kEventKey && e->isPress() && e->ctrl()) {
    const int key = e->keyCode();
    int step = 0;
    if (key == kKeyLeft || (key == kKeyTab && e->shift())) step = -1;
    else if (key == kKeyRight || key == kKeyTab) step = 1;
    if (step) {
      const int n = static_cast<int>(tabs_.length);
      const int from = selected_ >= 0 ? selected_ : 0;
      // Adding n keeps the index positive before the modulo: with n = 3, going back from 0 gives
      // (0 + 3 - 1) % 3 = 2.
      selectTab(static_cast<unsigned>((from + n + step) % n));
      return 1;
    }
  }
  return Window::handleEvent(target, type, e);
}

void TabWindow::onMouseButton(Event* e) {
  if (!e->buttonPressed()) return;
  Point p = e->position();
  screenToClientPoints(&p, 1);
  // Tabs overlap and the selected one is drawn on top, so it is tested first and wins a click in
  // the overlap.
  if (selected_ >= 0 && geom::ContainsInclusive(tabs_[selected_].tab, p)) {
    selectTab(static_cast<unsigned>(selected_));
    return;
  }
  for (uint32_t i = 0; i < tabs_.length; ++i) {
    if (static_cast<int>(i) != selected_ && geom::ContainsInclusive(tabs_[i].tab, p)) {
      selectTab(i);
      return;
    }
  }
}

std::vector<TabLook> TabWindow::look(Rect* topLine) const {
  std::vector<TabLook> out;
  auto add = [&](uint32_t i, bool sel) {
    const TabEntry& t = tabs_[i];
    out.push_back(TabLook{t.tab, t.label, sel, t.page->getText() ? t.page->getText() : ""});
  };
  // Unselected tabs are drawn from last to first, so each earlier tab covers the one after it.
  for (uint32_t i = tabs_.length; i-- > 0;)
    if (static_cast<int>(i) != selected_) add(i, false);
  const bool hasSelection = selected_ >= 0 && static_cast<uint32_t>(selected_) < tabs_.length;
  if (hasSelection) add(static_cast<uint32_t>(selected_), true);
  if (topLine) {
    *topLine = Rect{0, 0, 0, 0};
    if (hasSelection) {
      *topLine = localClientRect();
      topLine->top = tabs_[selected_].tab.bottom;
    }
  }
  return out;
}

void TabWindow::draw() {
  SkinPainter* skin = GetSkinPainter();
  Rect line;
  const std::vector<TabLook> tabs = look(&line);
  beginDraw(1, false);
  for (const TabLook& t : tabs) {
    if (skin) skin->drawTab(&t.tab, t.selected ? 1 : 0);
    drawText(&t.label, 0, t.title.c_str(), 0x106);
  }
  // The line runs from the selected tab's bottom across the client width, under the whole row of
  // tabs.
  if (skin && !geom::IsEmpty(line)) skin->drawBorder(&line, kBorderTop);
  EndDraw();
}
