/*
 * Builds the Window Spy, a tree list of the whole toolkit window hierarchy. Each window becomes a
 * WindowRow, which the view owns and frees on every refresh and in its destructor. The list's
 * three character columns read their text from those rows. OpenWindowSpy reuses an open spy, or
 * makes one, places it from its saved placement or a cascade position, and fills it. F5 refills it
 * later.
 */
#include "app/WindowView.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/StringUtil.h"
#include "platform/KeyCode.h"
#include "toolkit/Event.h"
#include "toolkit/ListWindow.h"
#include "toolkit/WindowPersistence.h"
#include "toolkit/WindowSystem.h"

namespace {
constexpr uint32_t kSpyStyle = kWinEditorStyle | kWinVisible;
constexpr int32_t kSpyListStyle = kListTree | kListColumns | kListMultiSelect | kListHeader;
constexpr int kSpyTextFlags = 262;
constexpr int kKeyRefresh = kKeyF1 + 4;  // F5
}  // namespace

WindowView::WindowView() : Window(kSpyStyle, nullptr) {
  list = new ListWindow(kSpyListStyle, kWinVisible | kWinEnabled, this);
  list->addColumn("Text", "%s", kColumnChars, sizeof(WindowRow::text), 256, 0, kSpyTextFlags);
  list->addColumn("Class", "%s", kColumnChars, sizeof(WindowRow::className), 192, 0, kSpyTextFlags);
  // The address width is measured with the list's font, so the list must exist before this column
  // is added.
  list->addColumn("Address", "%s", kColumnChars, sizeof(WindowRow::address), addressColumnWidth(), 0,
                  kSpyTextFlags);
  setText(kTitle);
  list->fillParent();
}

WindowView::~WindowView() { freeRows(); }

int WindowView::addressColumnWidth() const {
  // Room for "0x" and every hex digit of this build's pointers at the widest
  // digit, past the tree's 16 pixels of expander room, and a little air;
  // never narrower than the 96 pixels that suit 32-bit addresses.
  int digit = 0;
  // Takes the widest of the sixteen hex digits so that any address fits whatever digits it holds.
  for (const char* d = "0123456789abcdef"; *d; ++d) {
    const char one[2] = {*d, 0};
    digit = std::max(digit, list->textWidth(0, one));
  }
  // Two hex digits per pointer byte. For example, with 8-byte pointers, a 14-pixel "0x" and a
  // 7-pixel widest digit: 14 + 7 * 16 = 126, plus 16 and 8 gives 150. With 4-byte pointers, 14 +
  // 56 + 24 = 94, which the floor raises to 96.
  const int text = list->textWidth(0, "0x") + digit * 2 * static_cast<int>(sizeof(uintptr_t));
  return std::max(96, 16 + text + 8);
}

void WindowView::freeRows() {
  for (WindowRow* row : rows) delete row;
  rows.clear();
}

void WindowView::onClose() { SaveWindowPlacement(this, kPlacementKey); }

void WindowView::onResized() {
  if (list) list->fillParent();
}

int WindowView::onKey(Event* event) {
  // Returns 1 to mark the F5 press as handled; every other key, and F5's release, gives 0 and goes
  // on unhandled.
  if (event->keyCode() == kKeyRefresh && event->isPress()) {
    refresh();
    return 1;
  }
  return 0;
}

void WindowView::addRows(Window* window, ListItem* parent) {
  WindowRow* row = new WindowRow{};
  const char* text = window->getText();
  // An empty or missing text shows as "(unnamed)", limited to the field's size.
  CopyStringLimited(row->text, text && *text ? text : "(unnamed)", sizeof row->text);
  CopyStringLimited(row->className, window->className(), sizeof row->className);
  // Prints every bit of the pointer in hex; "0x" plus 16 digits and the ending zero fit the
  // 24-byte field.
  std::snprintf(row->address, sizeof row->address, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
  row->window = window;
  rows.push_back(row);
  uint32_t flags = 0;
  // Only windows with children get an expander. Layers start expanded so that their top-level
  // windows show at once.
  if (window->firstChild()) flags |= kItemExpandable;
  if (window->testFlags(kWinLayer)) flags |= kItemExpanded;
  ListItem* item = list->addItem(parent, 0, flags, row, nullptr);
  // Depth first: each child's row, and that child's whole subtree, goes under its parent's item in
  // sibling order.
  for (Window* child = window->firstChild(); child; child = child->nextSibling()) addRows(child, item);
}

void WindowView::refresh() {
  freeRows();
  list->removeAllItems();
  // With no root layer the list stays empty.
  if (Window* root = GetLayer(-1)) addRows(root, nullptr);
  list->updateScrollRange();
  list->invalidate(false);
}

WindowView* OpenWindowSpy() {
  // Matches both the title and the class name, so a different window titled "Window Spy" is not
  // taken for the spy.
  if (Window* open = FindWindowByText(WindowView::kTitle, "WindowView")) {
    open->bringToFront();
    return static_cast<WindowView*>(open);
  }
  WindowView* spy = new WindowView;
  if (!RestoreWindowPlacement(spy, WindowView::kPlacementKey, true)) {
    const Point at = NextCascadePosition();
    spy->setBounds(at.x, at.y, 512, 700);
    // Wider where the columns need it (those of 64-bit addresses do), so
    // that every column shows whole.
    const ListColumn* last = spy->list->column(spy->list->columnCount() - 1);
    // Measures how far the last column's right edge passes the client width. If it is at 560 with
    // a client 500 wide, missing is 60 and the window becomes 572 wide.
    const int missing = last->x + last->width - spy->list->clientWidth();
    if (missing > 0) spy->setBounds(at.x, at.y, 512 + missing, 700);
    // A later cascade position would run it off the bottom of the desktop.
    spy->clampToDesktop();
  }
  // Fills the list after placement, both for a restored window and for a new one.
  spy->refresh();
  spy->bringToFront();
  return spy;
}
