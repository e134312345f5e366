#include "app/WindowView.h"

#include <cstdio>
#include <cstring>

#include "core/StringUtil.h"
#include "platform/KeyCode.h"
#include "toolkit/Event.h"
#include "toolkit/ListWindow.h"
#include "toolkit/WindowPersistence.h"
#include "toolkit/WindowSystem.h"

namespace {
constexpr uint32_t kSpyStyle = 0x1D6F;
constexpr int32_t kSpyListStyle = 43;
constexpr int kSpyTextFlags = 262;
constexpr int kKeyRefresh = 102;  // F5
}  // namespace

WindowView::WindowView() : Window(kSpyStyle, nullptr) {
  list = new ListWindow(kSpyListStyle, kWinVisible | kWinEnabled, this);
  list->addColumn("Text", "%s", kColumnChars, sizeof(WindowRow::text), 256, 0, kSpyTextFlags);
  list->addColumn("Class", "%s", kColumnChars, sizeof(WindowRow::className), 192, 0, kSpyTextFlags);
  list->addColumn("Address", "%s", kColumnChars, sizeof(WindowRow::address), 96, 0, kSpyTextFlags);
  setText(kTitle);
  list->fillParent();
}

WindowView::~WindowView() { freeRows(); }

void WindowView::freeRows() {
  for (WindowRow* row : rows) delete row;
  rows.clear();
}

void WindowView::onClose() { SaveWindowPlacement(this, kPlacementKey); }

void WindowView::onResized() {
  if (list) list->fillParent();
}

int WindowView::onKey(Event* event) {
  if (event->w[0] == kKeyRefresh && event->w[1] == 1) {
    refresh();
    return 1;
  }
  return 0;
}

void WindowView::addRows(Window* window, ListItem* parent) {
  WindowRow* row = new WindowRow{};
  const char* text = window->getText();
  CopyStringLimited(row->text, text && *text ? text : "(unnamed)", sizeof row->text);
  CopyStringLimited(row->className, window->className(), sizeof row->className);
  std::snprintf(row->address, sizeof row->address, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
  row->window = window;
  rows.push_back(row);
  uint32_t flags = 0;
  if (window->firstChild()) flags |= kItemExpandable;
  if (window->testFlags(kWinLayer)) flags |= kItemExpanded;
  ListItem* item = list->addItem(parent, 0, flags, row, nullptr);
  for (Window* child = window->firstChild(); child; child = child->nextSibling()) addRows(child, item);
}

void WindowView::refresh() {
  freeRows();
  list->removeAllItems();
  if (Window* root = GetLayer(-1)) addRows(root, nullptr);
  list->updateScrollRange();
  list->invalidate(false);
}

WindowView* OpenWindowSpy() {
  if (Window* open = FindWindowByText(WindowView::kTitle, "WindowView")) {
    open->bringToFront();
    return static_cast<WindowView*>(open);
  }
  WindowView* spy = new WindowView;
  if (!RestoreWindowPlacement(spy, WindowView::kPlacementKey, true)) {
    const Point at = NextCascadePosition();
    spy->setBounds(at.x, at.y, 512, 700);
  }
  spy->refresh();
  spy->bringToFront();
  return spy;
}
