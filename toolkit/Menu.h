// Menu bar and pop-up menus. A Menu is the root of a tree of MenuItem
// entries; every entry is a window, and an entry's own window is the box
// that lists its sub-entries, hidden until the submenu opens. An entry's
// text is its window text, its command id the user tag (negative: a
// separator), its sub-entries its children in the order they were added.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Signal.h"
#include "toolkit/Window.h"

class Menu;

// One entry as drawn, in the box's frame coordinates.
struct MenuEntryLook {
  Rect rect;         // hit and highlight rectangle
  std::string text;
  bool highlighted;  // filled with the active highlight (never a separator)
  bool grey;         // disabled: grey text
  Rect textRect;     // rect inset by 4 on the left, 2 at the top and bottom
  Rect arrow;        // submenu arrow, empty when none
  Rect separator;    // separator strip (edge flag 2), empty when none
};

class MenuItem : public Window {
 public:
  // A hidden entry window (style 8) in box parent.
  explicit MenuItem(Window* parent);
  const char* className() const override { return "MenuItem"; }

  // Sizes this box to its entries (the bar: the screen's width, one row).
  void layout();
  // Rectangle of one of this box's entries, frame-relative.
  Rect entryRect(const MenuItem* entry);
  // The first entry whose rectangle contains the frame-relative point.
  MenuItem* entryAt(Point p);
  // Hides every open submenu below this box and clears its highlight.
  void closeSubmenus();
  // Makes this entry its box's highlighted one (none when disabled).
  void highlight();
  // Opens or closes an entry of this box, emitting itemHighlighted.
  void setOpen(MenuItem* entry, bool open);
  // Opens the submenu of an entry of this box, placed to fit the screen.
  void openSubmenu(MenuItem* entry);
  // Chooses an entry of this box (a click or Enter).
  void activate(MenuItem* entry);
  bool isSeparator() const { return userTag() < 0; }
  // Enabled and not a separator.
  bool isSelectable() const { return isEnabled() && !isSeparator(); }
  MenuItem* firstEntry() const;
  MenuItem* nextEntry() const;
  std::vector<MenuEntryLook> look();

  Menu* menu;             // the root of the tree (a Menu points to itself)
  MenuItem* parentItem;   // the box listing this entry; a shown pop-up itself; null for a bar
  MenuItem* openItem;     // entry of this box whose submenu is open
  MenuItem* highlighted;  // highlighted entry of this box

  int handleEvent(Window* target, int type, Event* event) override;
  void draw() override;
  void drawBackground() override;
  int onKey(Event* event) override;
  void onChar(Event* event) override;
  void onMouseButton(Event* event) override;
  void onMouseMove(Event* event) override;
  void onMouseLeave(int newPart, int oldPart) override;
  void onChildAdded(Window* child) override;
  void onChildRemoved(Window* child) override;
  void setText(const char* text) override;

 protected:
  MenuItem(uint32_t flags, Window* parent);

 private:
  friend class Menu;
  void adopt(MenuItem* entry);
  bool isBar() const;
  int entryHeight() const;
  Point framePoint(const Event* e) const;
};

class Menu : public MenuItem {
 public:
  // Floating, no parent; a bar is "Menu Bar", a pop-up "Popup Menu" with
  // focus and shadow styles.
  explicit Menu(bool isMenuBar);
  ~Menu() override;

  // Adds an entry under parentItem (null: a top-level entry).
  MenuItem* addItem(const char* text, MenuItem* parentItem, int id, bool enabled);
  MenuItem* addSeparator(MenuItem* parentItem);
  // Shows the pop-up at a screen point and runs it; the chosen id or -1.
  int popup(Point screenPoint);

  // An entry chosen while the menu is not modal (the bar); null on Escape.
  Signal<MenuItem*> itemActivated;
  // An entry was activated or its submenu opened or closed.
  Signal<MenuItem*> itemHighlighted;
  int32_t isMenuBar;

 private:
  friend class MenuItem;
  // Runs the menu modally (flags 11); false when it was deleted inside the loop.
  bool runLoop(intptr_t* chosen, int* cancelled);
};
