#include "toolkit/Menu.h"

#include <algorithm>

#include "platform/KeyCode.h"
#include "toolkit/EventQueue.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/WindowSystem.h"

namespace {

constexpr int kEntryInset = 4;  // entries start 4 px from the box's top-left corner
constexpr int kBarGap = 8;      // space after a bar entry, part of its hit area
constexpr uint32_t kEntryStyle = kWinShadow;

int BorderWidth() { return TheWindowSystem().metrics.borderWidth; }

int Area(const Rect& a, const Rect& bounds) {
  const Rect i = geom::Intersect(a, bounds);
  return geom::IsEmpty(i) ? 0 : geom::Width(i) * geom::Height(i);
}

// Index of the candidate with the largest area inside bounds; the first on ties.
int BestCandidate(const Rect* c, int n, const Rect& bounds) {
  int best = 0, bestArea = -1;
  for (int i = 0; i < n; ++i) {
    const int a = Area(c[i], bounds);
    if (a > bestArea) best = i, bestArea = a;
  }
  return best;
}

int Lower(int c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

// Where keys act: the deepest open box; its highlighted entry, or with none
// the box itself; and the box the entry is listed in.
struct KeyFocus {
  MenuItem* deepest;
  MenuItem* current;
  MenuItem* box;
};

KeyFocus FindKeyFocus(MenuItem* root) {
  MenuItem* deepest = root;
  while (deepest->openItem) deepest = deepest->openItem;
  if (deepest->highlighted) return {deepest, deepest->highlighted, deepest};
  return {deepest, deepest, deepest->parentItem};
}


}  // namespace

// ==== MenuItem: tree ====================================================================

MenuItem::MenuItem(Window* parent) : MenuItem(kEntryStyle, parent) {}

MenuItem::MenuItem(uint32_t flags, Window* parent) : Window(flags, parent) {
  // The box's onChildAdded ran while this was still a plain Window.
  if (MenuItem* box = dynamic_cast<MenuItem*>(parent)) box->adopt(this);
}

void MenuItem::onChildAdded(Window* child) {
  if (MenuItem* entry = dynamic_cast<MenuItem*>(child)) adopt(entry);
}

void MenuItem::adopt(MenuItem* entry) {
  entry->parentItem = this;
  entry->menu = menu;
  entry->sendToBack();  // children stay in the order of adding
  entry->setVisible(false);
  entry->layout();
  layout();
  if (parentItem && parentItem != this) parentItem->layout();
}

void MenuItem::onChildRemoved(Window* child) {
  if (child == openItem) closeSubmenus();
  if (child == highlighted) highlighted = nullptr;
  layout();
  invalidate(false);
}

void MenuItem::setText(const char* text) {
  Window::setText(text);
  layout();
  if (parentItem && parentItem != this) parentItem->layout();
}

MenuItem* MenuItem::firstEntry() const { return static_cast<MenuItem*>(firstChild()); }
MenuItem* MenuItem::nextEntry() const { return static_cast<MenuItem*>(nextSibling()); }

bool MenuItem::isBar() const { return menu == this && static_cast<const Menu*>(this)->isMenuBar; }

int MenuItem::entryHeight() const { return isSeparator() ? 4 : lineHeight() + 4; }

// ==== MenuItem: geometry ==================================================================

void MenuItem::layout() {
  const int b = BorderWidth();
  if (isBar()) {
    setSize(parent() ? parent()->frameWidth() : 0, 2 * b + lineHeight() + 4);
    return;
  }
  int w = 0, h = 0;
  for (MenuItem* e = firstEntry(); e; e = e->nextEntry()) {
    w = std::max(w, std::max(64, textWidth(0, e->getText()) + 36));
    h += e->entryHeight();
  }
  setSize(w, 2 * b + h);
}

Rect MenuItem::entryRect(const MenuItem* entry) {
  if (isBar()) {
    const int h = lineHeight() + 4;
    int x = kEntryInset;
    for (MenuItem* e = firstEntry(); e; e = e->nextEntry()) {
      const int w = textWidth(0, e->getText()) + 4 + kBarGap;
      if (e == entry) return Rect{x, kEntryInset, x + w, kEntryInset + h};
      x += w;
    }
    return Rect{0, 0, 0, 0};
  }
  int y = kEntryInset;
  const int w = frameWidth() - 8;
  for (MenuItem* e = firstEntry(); e; e = e->nextEntry()) {
    const int h = e->entryHeight();
    if (e == entry) return Rect{kEntryInset, y, kEntryInset + w, y + h};
    y += h;
  }
  return Rect{0, 0, 0, 0};
}

MenuItem* MenuItem::entryAt(Point p) {
  for (MenuItem* e = firstEntry(); e; e = e->nextEntry()) {
    if (geom::ContainsInclusive(entryRect(e), p)) return e;
  }
  return nullptr;
}

Point MenuItem::framePoint(const Event* e) const {
  Point p = e->position();
  screenToFramePoints(&p, 1);
  return p;
}

// ==== MenuItem: submenus ====================================================================

void MenuItem::closeSubmenus() {
  if (openItem || highlighted) invalidate(false);
  if (MenuItem* open = openItem) {
    open->closeSubmenus();
    open->setVisible(false);
    openItem = nullptr;
  }
  highlighted = nullptr;
}

void MenuItem::highlight() {
  MenuItem* box = parentItem;
  if (!box || box == this || box->highlighted == this) return;
  box->closeSubmenus();
  box->highlighted = isEnabled() ? this : nullptr;
  box->invalidate(false);
}

void MenuItem::setOpen(MenuItem* entry, bool open) {
  if (!menu || !entry || (openItem == entry) == open) return;
  menu->itemHighlighted.emit(entry);
  if (entry->childCount() > 0) {
    closeSubmenus();
    if (open) {
      entry->highlight();
      openSubmenu(entry);
    }
  } else {
    entry->highlight();
  }
}

void MenuItem::openSubmenu(MenuItem* entry) {
  if (!entry || openItem == entry || !entry->isEnabled() || entry->childCount() == 0) return;
  openItem = entry;
  const Rect r = entryRect(entry);
  if (isBar()) {
    entry->moveTo(r.left, frameHeight() - 4);
  } else {
    entry->layout();
    const int w = entry->frameWidth(), h = entry->frameHeight(), boxW = frameWidth();
    const int right = r.right;
    const Rect c[4] = {
        {right - 8, r.top, right - 8 + w, r.top + h},
        {right - 8, r.top + 16 - h, right - 8 + w, r.top + 16},
        {right + 8 - boxW - w, r.top, right + 8 - boxW, r.top + h},
        {right + 8 - boxW - w, r.top + 16 - h, right + 8 - boxW, r.top + 16},
    };
    Rect screen = GetScreenRect();
    screenToClientRects(&screen, 1);
    const Rect& best = c[BestCandidate(c, 4, screen)];
    entry->moveTo(best.left, best.top);
  }
  entry->layout();
  entry->setVisible(true);
  invalidate(false);
}

// Choosing an entry of this box:
//
//   entry                     | state                  | effect
//   --------------------------+------------------------+------------------------------------
//   with sub-entries, open    | box is the bar         | close it; end the bar's loop with null
//   with sub-entries, open    | other box              | nothing
//   with sub-entries, closed  | box is the bar, idle   | open it; run the bar (flags 11);
//                             |                        | afterwards close, emit the result
//   with sub-entries, closed  | otherwise              | open it
//   leaf or none              | root modal             | end the root's loop with the entry
//   leaf or none              | root idle              | itemActivated(entry)
void MenuItem::activate(MenuItem* entry) {
  Menu* root = menu;
  if (!root) return;  // an entry outside any menu
  if (entry) root->itemHighlighted.emit(entry);
  if (entry && entry->childCount() > 0) {
    if (openItem == entry) {
      if (isBar()) {
        closeSubmenus();
        if (root->isModal(false)) root->endModal(0);
      }
      return;
    }
    setOpen(entry, true);
    // A bar that already runs (a click without a move onto the entry)
    // keeps its one loop instead of nesting a second.
    if (isBar() && !root->isModal(false)) {
      int cancelled = 0;
      intptr_t chosen = 0;
      if (!root->runLoop(&chosen, &cancelled)) return;  // the bar went away
      root->closeSubmenus();
      if (chosen && !cancelled) root->itemActivated.emit(reinterpret_cast<MenuItem*>(chosen));
    }
    return;
  }
  if (root->isModal(false)) root->endModal(reinterpret_cast<intptr_t>(entry));
  else root->itemActivated.emit(entry);
}

// ==== MenuItem: input ========================================================================

int MenuItem::handleEvent(Window* target, int type, Event* e) {
  if (type == kEventScreenResized && target == this && isBar()) layout();
  return Window::handleEvent(target, type, e);
}

void MenuItem::onMouseButton(Event* e) {
  if (!e->buttonPressed()) return;
  MenuItem* entry = entryAt(framePoint(e));
  if (entry) {
    if (entry->isSelectable()) activate(entry);
    return;
  }
  if (isModal(false)) {
    endModal(0);
    PostEvent(kEventMouseButton, e);  // the press goes on to the window beneath
  }
}

void MenuItem::onMouseMove(Event* e) {
  if (!menu) return;
  MenuItem* entry = entryAt(framePoint(e));
  if (!menu->isModal(false)) {
    if (entry) {
      entry->highlight();
    } else {
      menu->closeSubmenus();
    }
    return;
  }
  if (entry) setOpen(entry, true);
}

void MenuItem::onMouseLeave(int, int) {
  if (menu && !menu->isModal(false)) menu->closeSubmenus();
}

// Keys (all consumed; presses act). The place: follow openItem from the
// root to the deepest open box D; the current entry is D's highlight and
// the searched box S is D. Without a highlight, the current entry is D
// itself and S is D's box.
//
//   key    | on the bar itself | in a vertical box
//   -------+-------------------+------------------
//   next   | Right             | Down
//   prev   | Left              | Up
//   open   | Down              | Right
//   back   | Up                | Left
//
// A freshly shown pop-up with nothing highlighted: any key only highlights
// its first selectable entry (when it has none, the key acts normally, so
// Escape still ends the menu).
int MenuItem::onKey(Event* e) {
  Menu* root = menu;
  if (!root) return 0;
  if (!e->isPress()) return 1;
  const int key = e->keyCode();
  const KeyFocus focus = FindKeyFocus(root);
  MenuItem* deepest = focus.deepest;
  MenuItem* current = focus.current;
  MenuItem* box = focus.box;
  if (!root->isMenuBar && deepest == root && !root->highlighted) {
    for (MenuItem* f = root->firstEntry(); f; f = f->nextEntry()) {
      if (f->isSelectable()) {
        f->highlight();
        return 1;
      }
    }
  }
  if (current == root) current = nullptr;  // a pop-up's own box is no entry
  if (key == kKeyEnter) {
    if (current && current->parentItem) current->parentItem->activate(current);
    else root->activate(nullptr);
    return 1;
  }
  if (key == kKeyEscape) {
    if (root->isModal(false)) root->endModal(0);
    else root->itemActivated.emit(nullptr);
    return 1;
  }
  if (!box) return 1;
  const bool onBar = box->isBar();
  enum { kNone, kNext, kPrev, kOpen, kBack } role = kNone;
  if (key == (onBar ? kKeyRight : kKeyDown)) role = kNext;
  else if (key == (onBar ? kKeyLeft : kKeyUp)) role = kPrev;
  else if (key == (onBar ? kKeyDown : kKeyRight)) role = kOpen;
  else if (key == (onBar ? kKeyUp : kKeyLeft)) role = kBack;
  if (role == kNone) return 1;

  auto firstSelectable = [](MenuItem* b) -> MenuItem* {
    for (MenuItem* f = b->firstEntry(); f; f = f->nextEntry())
      if (f->isSelectable()) return f;
    return nullptr;
  };
  auto openAndHighlightFirst = [&](MenuItem* b, MenuItem* entry) {
    b->setOpen(entry, true);
    if (MenuItem* f = firstSelectable(entry)) f->highlight();
  };
  const bool currentInBox = current && current->parentItem == box;
  switch (role) {
    case kNext: {
      MenuItem* t = nullptr;
      if (currentInBox)
        for (MenuItem* f = current->nextEntry(); f && !t; f = f->nextEntry())
          if (f->isSelectable()) t = f;
      if (!t) t = firstSelectable(box);
      if (t) t->highlight();
      break;
    }
    case kPrev: {
      MenuItem* t = nullptr;
      if (currentInBox)
        for (Window* f = current->prevSibling(); f && !t; f = f->prevSibling())
          if (static_cast<MenuItem*>(f)->isSelectable()) t = static_cast<MenuItem*>(f);
      if (!t)
        for (Window* f = box->lastChild(); f && !t; f = f->prevSibling())
          if (static_cast<MenuItem*>(f)->isSelectable()) t = static_cast<MenuItem*>(f);
      if (t) t->highlight();
      break;
    }
    case kOpen:
      if (current && current->childCount() > 0 && current->parentItem) {
        openAndHighlightFirst(current->parentItem, current);
      } else if (root->isMenuBar && root->firstEntry()) {
        MenuItem* next = root->openItem ? root->openItem->nextEntry() : nullptr;
        if (!next) next = root->firstEntry();
        openAndHighlightFirst(root, next);
      }
      break;
    case kBack:
      if (root->isMenuBar && box->parentItem == root) {
        MenuItem* prev = box->prevSibling() ? static_cast<MenuItem*>(box->prevSibling()) : nullptr;
        if (!prev) prev = static_cast<MenuItem*>(root->lastChild());
        openAndHighlightFirst(root, prev);
      } else if (current && box->openItem == current) {
        root->itemHighlighted.emit(current);
        box->closeSubmenus();
      } else if (current && box->parentItem && box->parentItem != box && box->parentItem->openItem == box) {
        MenuItem* outer = box->parentItem;
        root->itemHighlighted.emit(box);
        outer->closeSubmenus();
        outer->highlighted = box;
      }
      break;
    default:
      break;
  }
  return 1;
}

// Mnemonics: the first entry of the searched box after the current one
// (wrapping, the current one last) whose text starts with the typed letter.
void MenuItem::onChar(Event* e) {
  if (!e->isPress() || !menu) return;
  const int c = Lower(e->character() & 0xFF);
  const KeyFocus focus = FindKeyFocus(menu);
  MenuItem* const current = focus.current;
  MenuItem* const box = focus.box;
  if (c < 'a' || c > 'z' || !box) {
    ToolkitBeep();
    return;
  }
  auto starts = [c](MenuItem* f) {
    const char* t = f->getText();
    return t && Lower(static_cast<unsigned char>(t[0])) == c;
  };
  MenuItem* found = nullptr;
  const bool currentInBox = current && current->parentItem == box && current != box;
  if (currentInBox)
    for (MenuItem* f = current->nextEntry(); f && !found; f = f->nextEntry())
      if (starts(f)) found = f;
  for (MenuItem* f = box->firstEntry(); f && !found; f = f->nextEntry()) {
    if (starts(f)) found = f;
    if (f == current) break;
  }
  if (!found) {
    ToolkitBeep();
    return;
  }
  box->setOpen(found, true);
  found->highlight();
}

// ==== MenuItem: drawing ========================================================================

std::vector<MenuEntryLook> MenuItem::look() {
  std::vector<MenuEntryLook> out;
  const bool vertical = !isBar();
  Point arrow = {0, 0};
  if (SkinPainter* skin = GetSkinPainter()) skin->submenuArrowSize(&arrow);
  for (MenuItem* e = firstEntry(); e; e = e->nextEntry()) {
    MenuEntryLook k = {};
    k.rect = entryRect(e);
    k.text = e->getText() ? e->getText() : "";
    k.highlighted = e == highlighted && !e->isSeparator();
    k.grey = !e->isEnabled();
    k.textRect = Rect{k.rect.left + 4, k.rect.top + 2, k.rect.right, k.rect.bottom - 2};
    if (vertical && e->childCount() > 0 && !e->isSeparator()) {
      const int x = k.rect.right - 2 - arrow.x;
      const int y = k.rect.top + (geom::Height(k.rect) - arrow.y) / 2;
      k.arrow = Rect{x, y, x + arrow.x, y + arrow.y};
    }
    if (e->isSeparator()) k.separator = Rect{k.rect.left - 1, k.rect.top, k.rect.right + 1, k.rect.top + 4};
    out.push_back(k);
  }
  return out;
}

void MenuItem::drawBackground() {
  SkinPainter* skin = GetSkinPainter();
  if (!skin) return;
  beginDraw(0, false);
  const Rect r = localFrameRect();
  skin->drawMenuBackground(&r);
  skin->drawBorder(&r, kBorderFull);
  EndDraw();
}

void MenuItem::draw() {
  SkinPainter* skin = GetSkinPainter();
  const std::vector<MenuEntryLook> entries = look();
  beginDraw(1, false);
  for (const MenuEntryLook& k : entries) {
    if (!geom::IsEmpty(k.separator)) {
      if (skin) skin->drawBorder(&k.separator, kBorderTop);
      continue;
    }
    if (k.highlighted && skin) skin->drawHighlight(&k.rect, 3);
    SetDrawColor(k.grey ? 0xFF808080u : 0xFFFFFFFFu);
    drawText(&k.textRect, 0, k.text.c_str(), 0x106);
    SetDrawColor(0xFFFFFFFFu);
    if (!geom::IsEmpty(k.arrow) && skin) skin->drawSubmenuArrow(&k.arrow);
  }
  EndDraw();
}

// ==== Menu ======================================================================================

Menu::Menu(bool bar) : MenuItem(kWinFloating, nullptr) {
  menu = this;
  isMenuBar = bar ? 1 : 0;
  if (bar) {
    setText("Menu Bar");
  } else {
    setText("Popup Menu");
    addFlags(kWinFocusable | kWinShadow);
  }
  layout();
}

Menu::~Menu() = default;

bool Menu::runLoop(intptr_t* chosen, int* cancelled) {
  WindowGuard guard(this);
  *chosen = runModal(kModalKeysToWindow | kModalMouseToWindow | kModalQuitEnds, cancelled);
  return guard.alive();
}

MenuItem* Menu::addItem(const char* text, MenuItem* parentItem, int id, bool enabled) {
  MenuItem* e = new MenuItem(parentItem ? parentItem : this);
  e->setText(text);
  e->setEnabled(enabled);
  e->setUserTag(id);
  layout();
  return e;
}

MenuItem* Menu::addSeparator(MenuItem* parentItem) { return addItem("<---separator--->", parentItem, -1, true); }

int Menu::popup(Point p) {
  parentItem = this;
  closeSubmenus();
  layout();
  const int w = frameWidth(), h = frameHeight();
  const Rect c[4] = {
      {p.x, p.y, p.x + w, p.y + h},
      {p.x, p.y - h, p.x + w, p.y},
      {p.x - w, p.y, p.x, p.y + h},
      {p.x - w, p.y - h, p.x, p.y},
  };
  const Rect& best = c[BestCandidate(c, 4, GetScreenRect())];
  Point at = {best.left, best.top};
  if (parent()) parent()->screenToClientPoints(&at, 1);
  moveTo(at.x, at.y);
  setVisible(true);
  int cancelled = 0;
  intptr_t chosen = 0;
  if (!runLoop(&chosen, &cancelled)) return -1;  // closed by someone else meanwhile
  closeSubmenus();
  setVisible(false);
  if (!chosen || cancelled) return -1;
  return reinterpret_cast<MenuItem*>(chosen)->userTag();
}
