// ComboBox: children, entries, the dropped list and its modal loop, keys,
// mouse, focus and drawing.
//
// Keys whose target is the combo box or its field (handleEvent):
//   key             | on a press                                   | consumed
//   ----------------+----------------------------------------------+------------------------------
//   Escape, Enter   | close the list when dropped                  | press and release
//   Tab             | close; drop the field's selection; next in    | press and release
//                   | the tab ring (Shift: previous)               |
//   Up, Down        | closed: open; dropped: to the list's onKey   | press and release
//   any other       |                                              | only when the target is the
//                   |                                              | combo box itself
#include "toolkit/ComboBox.h"

#include <algorithm>
#include <string>

#include "platform/KeyCode.h"
#include "toolkit/EventQueue.h"
#include "toolkit/ListWindow.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/TextBox.h"
#include "toolkit/WindowSystem.h"

namespace {

// Width and height of the arrow button; the field and the list leave this much room at the right.
constexpr int kArrowSide = 14;
constexpr int32_t kComboFlags = kWinVisible | kWinEnabled | kWinDarkBackground | kWinFocusable;
// The list keeps its selection and behaves as a popup.
constexpr int32_t kPopupListStyle = kListKeepSelection | kListPopup;

}  // namespace

// ---- the arrow button -------------------------------------------------------------------

void ComboBox::DropdownButton::frameSizeForClient(Point* out, Point) { *out = Point{kArrowSide, kArrowSide}; }

void ComboBox::DropdownButton::draw() {
  SkinPainter* skin = GetSkinPainter();
  // Nothing is painted without a skin or when rendering is headless.
  if (!skin || IsHeadlessRendering()) return;
  beginDraw(1, false);
  skin->drawDropdownArrow(isEnabled() ? 1 : 0, state != 0 ? 1 : 0, -1, 2);
  EndDraw();
}

// Returning the parent redirects the focus from the arrow to the combo box.
Window* ComboBox::DropdownButton::onFocusGained(Window*, FocusCause) { return parent(); }

// ---- construction -----------------------------------------------------------------------

ComboBox::ComboBox(Window* parent, int32_t style) : Window(kComboFlags, parent) {
  // style_ must be stored before isEditable is consulted below.
  style_ = style;
  if (isEditable()) {
    textField_ = new TextBox(kTextStringField, this);
    // Typing in the field calls onFieldChanged, which drops the list in type-ahead mode.
    textField_->changed.connect(this, &ComboBox::onFieldChanged);
  } else {
    textField_ = CreateLabel(this, nullptr);
  }
  textField_->setText("ComboBox Textfield");
  textField_->focusLost.connect(this, &ComboBox::onFieldFocusLost);
  dropdownButton_ = new DropdownButton(this);
  dropdownButton_->setText("ComboBox Button");
  dropdownButton_->clickedId.connect(this, &ComboBox::onButton);
  list_ = new ListWindow(kPopupListStyle, 0, this);
  list_->setText("ComboBox List");
  list_->selectionChanged.connect(this, &ComboBox::onListSelection);
  list_->itemActivated.connect(this, &ComboBox::onListActivated);
  // setWidth sizes and places all three children, so it can only run after they have been created.
  setWidth(178);
  textField_->moveTo(0, 0);
  // The list never takes the focus; clicks on it hand the focus to the field or to the combo box,
  // so keys keep arriving there while the list is dropped.
  list_->clearFlags(kWinFocusable);
  if (isEditable()) {
    setFocusDelegate(textField_);
    list_->setFocusDelegate(textField_);
  } else {
    list_->setFocusDelegate(this);
  }
}

ComboBox::~ComboBox() = default;

// ---- entries ------------------------------------------------------------------------------

ListItem* ComboBox::addItem(void* userData, const char* text, int atTop) {
  // The scroll range is recomputed once, at the next opening, rather than on every addition.
  listDirty_ = true;
  return list_->addItem(nullptr, 0, kItemTextRow | (atTop ? kItemInsertFirst : 0u), userData, text);
}

void ComboBox::clear() {
  // silent_ makes onFieldChanged and onListSelection ignore the changes these calls cause, so
  // nothing opens and nothing is emitted.
  silent_ = 1;
  list_->clear();
  textField_->clear();
  silent_ = 0;
}

void ComboBox::selectItem(ListItem* item) {
  // A null item, such as a failed user-data lookup, leaves everything unchanged.
  if (!item) return;
  silent_ = 1;
  list_->selectItem(item, 0);
  list_->scrollToItem(item);
  textField_->setContents(item->text ? item->text : "");
  // The field text is selected only in an editable box that has the focus, ready to be typed over.
  if (isEditable() && (hasFocus() || fieldFocused())) textField_->selectAll();
  silent_ = 0;
}

void ComboBox::selectByUserData(void* value) { selectItem(list_->findItemByUserData(value, nullptr)); }

void* ComboBox::selectedUserData() const {
  ListItem* r = list_->selectedItem();
  return r ? r->userData : nullptr;
}

ListItem* ComboBox::topItem() const { return list_->topRow(); }

void ComboBox::sort() { list_->sort(); }

void ComboBox::setWidth(int w) {
  // The line is at least 16 px high.
  setClientSize(w, std::max(16, lineHeight()));
  const int h = clientHeight();
  textField_->setSize(w - kArrowSide, h);
  dropdownButton_->setSize(kArrowSide, h);
  list_->setWidth(w - kArrowSide);
  layoutClosed();
}

void ComboBox::layoutClosed() {
  textField_->moveTo(0, 0);
  dropdownButton_->moveTo(frameWidth() - kArrowSide, 0);
  list_->moveTo(0, textField_->frameHeight());
}

void ComboBox::setVisibleRows(int rows, int fitWidth) {
  const int lh = lineHeight();
  // Height is lineHeight times min(entry count + 1, max(rows, 1)): 16 px lines, 10 rows and 4
  // entries give 80; rows 0 gives one row.
  list_->setHeight(lh * std::min(list_->visibleItemCount() + 1, std::max(rows, 1)));
  if (fitWidth) {
    int widest = 0;
    for (ListItem* r = list_->firstItem(); r; r = r->next)
      widest = std::max(widest, textWidth(0, r->text));
    // The width is the widest entry plus 18, e.g. 100 gives 118.
    setWidth(widest + 18);
  }
}

bool ComboBox::fieldFocused() const { return textField_ && textField_->hasFocus(); }

// ---- opening and closing -----------------------------------------------------------------

void ComboBox::openPopup(int fromTyping) {
  // onFocusGained reads this to avoid selecting over text the user is typing.
  openedByTyping_ = fromTyping;
  if (fromTyping && fieldFocused()) {
    std::string text;
    textField_->getContents(&text);
    // This runs on every keystroke, even while the list is already dropped, so the list follows
    // the typed text.
    if (!text.empty()) list_->typeAheadSearch(text.c_str());
  }
  // Layout happens only on the first call; later calls from typing skip straight to the modal
  // check.
  if (!popupOpen_) {
    popupOpen_ = true;
    // Silent, so the arrow shows as pressed without emitting clickedId back into onButton.
    dropdownButton_->setState(1, 1);
    if (isEditable()) {
      textField_->setFocus();
      if (!fromTyping) textField_->selectAll();
    }
    restorePosition_ = position();
    const Rect screen = GetScreenRect();
    const int y0 = frameOrigin().y;
    const int ch = clientHeight();
    const int lh = std::max(1, lineHeight());
    const int n = list_->visibleItemCount();
    const int below = (std::max(y0 + ch, screen.bottom) - y0) / lh - 1;
    const int above = (y0 + ch) / lh - 3;
    const int cw = clientWidth();
    // The list opens upward only when the space below cannot show every entry and is under two
    // thirds of the space above; 5 rows below against 29 above, with 10 entries, opens it upward.
    if (below < n && below < (2 * above) / 3) {
      list_->setHeight(lh * std::min(n + 1, std::max(std::min(above, n), 1)));
      const int lf = list_->frameHeight();
      // Upward: the window moves up by the list's height and grows, with the list at the top and
      // the line at the bottom.
      moveTo(restorePosition_.x, restorePosition_.y - lf);
      setClientSize(cw, ch + lf);
      list_->moveTo(0, 0);
      dropdownButton_->moveTo(frameWidth() - kArrowSide, lf);
      textField_->moveTo(0, lf);
    } else {
      list_->setHeight(lh * std::min(n + 1, std::max(std::min(below, n), 1)));
      setClientSize(cw, ch + list_->frameHeight());
      layoutClosed();
    }
    if (listDirty_) {
      listDirty_ = false;
      list_->updateScrollRange();
    }
    addFlags(kWinShadow);
    list_->setVisible(true);
  }
  // A call made while the loop is already running only updates the list; the first call owns the
  // loop and closes the list when the loop ends.
  if (!isModal(false)) {
    // Owners may close the combo box from a handler while the list is down.
    WindowGuard guard(this);
    runModal(kModalKeysToWindow | kModalMouseToWindow | kModalQuitEnds, nullptr);
    // If a handler destroyed the combo box during the loop, no member may be touched.
    if (!guard.alive()) return;
    closePopup();
  }
}

void ComboBox::closePopup() {
  // Repeated calls return at once, including the one made after the modal loop when a handler has
  // already closed the list.
  if (!popupOpen_) return;
  popupOpen_ = false;
  dropdownButton_->setState(0, 1);
  list_->setVisible(false);
  setClientSize(clientWidth(), std::max(16, lineHeight()));
  clearFlags(kWinShadow);
  layoutClosed();
  moveTo(restorePosition_.x, restorePosition_.y);
  std::string text;
  textField_->getContents(&text);
  // An empty field reselects the top row; otherwise it reselects the list's selection, which
  // rewrites the field silently.
  selectItem(text.empty() ? list_->topRow() : list_->selectedItem());
  // Ends the loop run by openPopup when the closing comes from inside it, such as Escape or an
  // activated entry.
  if (isModal(false)) endModal(0);
}

// ---- child handlers ---------------------------------------------------------------------

void ComboBox::onButton(int) {
  if (popupOpen_) closePopup();
  else openPopup(0);
}

void ComboBox::onFieldChanged() {
  // Ignored while selectItem or clear rewrite the field, so their changes do not reopen the list.
  if (!silent_) openPopup(1);
}

void ComboBox::onFieldFocusLost(FocusCause) { invalidate(false); }

void ComboBox::onListSelection() {
  if (silent_) return;
  // With the field focused (while typing) the list stays dropped; any other selection in an
  // editable box closes it.
  if (isEditable() && !fieldFocused()) closePopup();
  if (ListItem* r = list_->selectedItem()) selectionChanged.emit(r, r->userData);
}

void ComboBox::onListActivated(ListItem*) { closePopup(); }

// ---- events -------------------------------------------------------------------------------

int ComboBox::handleEvent(Window* target, int type, Event* e) {
  if (type == kEventMouseButton && target == textField_ && !isEditable()) {
    setFocus(FocusCause::MousePress);  // the label takes no clicks: the combo box does
    return 1;
  }
  // Only keys aimed at the combo box itself or its field are handled here.
  if (type != kEventKey || (target != this && target != textField_)) return Window::handleEvent(target, type, e);
  const bool press = e->isPress();
  switch (e->keyCode()) {
    case kKeyEscape:
    case kKeyEnter:
      if (press && popupOpen_) closePopup();
      return 1;
    case kKeyTab:
      if (press) {
        closePopup();
        // The field's selection is dropped so it does not stay highlighted after the focus leaves.
        textField_->dropSelection();
        focusNextInTabRing(e->shift());
      }
      return 1;
    case kKeyUp:
    case kKeyDown:
      if (press) {
        if (!popupOpen_) openPopup(0);
        else list_->onKey(e);
      }
      return 1;
    default:
      return target == this ? 1 : 0;  // the combo box's own keys never reach its parents
  }
}

void ComboBox::onMouseButton(Event* e) {
  const Point p = e->position();
  const Rect& f = frameRect();
  if (p.x >= f.left && p.x < f.right && p.y >= f.top && p.y < f.bottom) return;
  if (!isModal(false)) return;
  // Outside while dropped (modal flag 2): end the loop, then the window
  // under the mouse gets the event.
  endModal(0);
  // The event is posted again so the window under the mouse receives it once the loop has ended.
  PostEvent(kEventMouseButton, e);
}

Window* ComboBox::onFocusGained(Window*, FocusCause) {
  invalidate(false);
  if (isEditable()) {
    // After typing, the text is left unselected; returning the field passes the focus on to it.
    if (!openedByTyping_) textField_->selectAll();
    return textField_;
  }
  openedByTyping_ = false;
  return nullptr;
}

void ComboBox::onFocusLost(Window*, FocusCause how) {
  // Only a keyboard-driven loss closes the list; clicks outside are handled in onMouseButton.
  if (how == FocusCause::Keyboard) {
    closePopup();
    textField_->dropSelection();
  }
}

void ComboBox::onFlagsChanged(uint32_t changed) {
  // textField_ stays null until the constructor creates it, so an earlier call updates nothing.
  if ((changed & kWinEnabled) && textField_) {
    const bool on = isEnabled();
    textField_->setEnabled(on);
    list_->setEnabled(on);
    dropdownButton_->setEnabled(on);
  }
  Window::onFlagsChanged(changed);
}

void ComboBox::onResized() {
  // Resizes that arrive before the children exist are ignored.
  if (!textField_ || !list_ || !dropdownButton_) return;
  const int w = clientWidth();
  textField_->setWidth(w - kArrowSide);
  list_->setWidth(w);
  dropdownButton_->moveTo(w - kArrowSide, 0);
}

// ---- drawing --------------------------------------------------------------------------------

void ComboBox::draw() {
  SkinPainter* skin = GetSkinPainter();
  if (!skin || IsHeadlessRendering()) return;
  beginDraw(1, false);
  // Only the line is painted, not the area taken by the dropped list.
  const Rect r = {0, 0, clientWidth(), textField_->frameHeight()};
  // A focused, closed box shows the highlight; otherwise the background is painted as disabled.
  if (!popupOpen_ && (hasFocus() || fieldFocused())) skin->drawHighlight(&r, 5);
  else skin->drawDisabledBackground(&r);
  EndDraw();
}
