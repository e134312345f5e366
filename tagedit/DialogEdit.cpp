/*
 * Edits a dialog tag's body with a list pane and a DialogView side by side in a splitter. readBody
 * fills data_, and writeBody saves it. Control rows in the list carry the control's index as user
 * data; the other rows carry kDialogRow values. selectedControl maps the list selection back to
 * data_.controls, and the view's mouse and key handlers act on that control. Each change marks the
 * editor dirty and calls refresh, which rebuilds the list but keeps the selected row.
 */
#include "tagedit/DialogEdit.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "codex/TagGroup.h"
#include "platform/CursorShape.h"
#include "platform/KeyCode.h"
#include "tagdata/DialogControlTypes.h"
#include "tagedit/DialogView.h"
#include "tagedit/EditControlDialog.h"
#include "toolkit/EventQueue.h"
#include "toolkit/ListWindow.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/SplitterWindow.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkitdata/BitmapFont.h"

namespace {

constexpr int kClientWidth = 892, kClientHeight = 528;
constexpr int kMinPane = 200;
constexpr int kListWidth = 300;
constexpr int kEdgeSlop = 4;  // pixels around an edge that grab it
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kOrange = 0xFF007FFFu;    // (255, 127, 0)
constexpr uint32_t kBoxFill = 0xC0000000u;   // black, alpha 192
constexpr uint32_t kBoxFrame = 0x7FFFFFFFu;  // white, alpha 127
constexpr int kInfoTextFlags = kTextMultiLine | 2 | kTextShadow;

// List rows carry an int in their pointer-sized user data; RowUserData reads it back.
void* AsUserData(int value) { return reinterpret_cast<void*>(intptr_t(value)); }
int RowUserData(const ListItem* item) { return int(reinterpret_cast<intptr_t>(item->userData)); }

// Formats at most two ints into a 64-byte buffer; longer output is cut off.
std::string Format(const char* format, int a, int b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// Both edges are inclusive, so a point on the right or bottom edge is inside.
bool Holds(const Rect& r, Point p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

bool InInt16(int64_t v) { return v >= INT16_MIN && v <= INT16_MAX; }
// Every coordinate must lie within int16, the range the body can store.
bool FitsBody(const Rect& r) { return InInt16(r.left) && InInt16(r.top) && InInt16(r.right) && InInt16(r.bottom); }

Rect Shifted(const Rect& r, int dx, int dy) { return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Reads exactly `count` integers separated by commas (blanks allowed around
// them) and nothing else; values outside int16 do not read.
bool ReadInt16List(const std::string& text, int count, int64_t* out) {
  // Example: "10, -5" with count 2 gives {10, -5}, while "10,-5,3", "1e3" and "- 5" do not read.
  // errno is cleared first so that an ERANGE from strtoll is not left over from an earlier call.
  const char* s = text.c_str();
  for (int i = 0; i < count; ++i) {
    while (*s == ' ' || *s == '\t') ++s;
    if (i > 0) {
      if (*s != ',') return false;
      ++s;
      while (*s == ' ' || *s == '\t') ++s;
    }
    if (*s != '-' && *s != '+' && (*s < '0' || *s > '9')) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s, &end, 10);
    if (end == s || errno == ERANGE || !InInt16(v)) return false;
    out[i] = v;
    s = end;
  }
  while (*s == ' ' || *s == '\t') ++s;
  return *s == 0;
}

}  // namespace

// The list is pane 0 and the view is pane 1, each at least kMinPane wide. List selection redraws
// the view, activation edits the row, and Delete removes the selected control.
DialogEdit::DialogEdit(Tag* tag) : TagEdit(tag) {
  splitter_ = new SplitterWindow(kWinVisible | kWinEnabled, this);
  splitter_->setOrientation(false, kSplitFree);
  list_ = new ListWindow(0, kWinVisible | kWinEnabled | kWinDarkBackground, splitter_);
  view_ = new DialogView(this, splitter_);
  splitter_->setPane(0, list_, kMinPane);
  splitter_->setPane(1, view_, kMinPane);
  list_->selectionChanged.connect(this, &DialogEdit::redraw);
  list_->itemActivated.connect(this, &DialogEdit::onControlActivated);
  list_->deleteRequested.connect(this, &DialogEdit::deleteSelectedControl);
  setClientSize(kClientWidth, kClientHeight);
  splitter_->setPosition(kListWidth);
  rebuildList();
  list_->setFocus();
}

// ---- rows, parts and cursors -----------------------------------------------------------

std::string DialogEdit::ControlRowText(const DialogControl& c) {
  std::string text = std::to_string(c.id) + " | " + DialogControlTypeName(c.type);
  if (!c.text.empty()) text += " | text:\"" + c.text + "\"";
  return text;
}

// The version, size and position rows come first and open prompts when activated. kDialogRowInfo
// rows are text only. The controls follow, each carrying its index.
std::vector<DialogListRow> DialogEdit::ListRows(const DialogData& data) {
  const Rect& r = data.rect;
  std::vector<DialogListRow> rows = {
      {kDialogRowVersion, Format("Version: %d", data.version)},
      {kDialogRowSize, Format("Size: %dx%d", r.right - r.left, r.bottom - r.top)},
      {kDialogRowPosition, Format("Position: (%d, %d)", r.left, r.top)},
      {kDialogRowInfo, "--"},
      {kDialogRowInfo, "Controls.................."},
      {kDialogRowInfo, "Ctrl+A to add under mouse"},
      {kDialogRowInfo, "Delete to remove"},
      {kDialogRowInfo, "Ctrl+Drag/Arrow to move"},
      {kDialogRowInfo, "Shift+Drag/Arrow to resize"},
      {kDialogRowInfo, "Ctrl+[+/-] to reorder"},
      {kDialogRowInfo, "--"},
  };
  for (size_t i = 0; i < data.controls.size(); ++i) rows.push_back({int(i), ControlRowText(data.controls[i])});
  return rows;
}

// A move grab shows a different cursor while the drag is under way than when the control is only
// hovered.
int DialogEdit::PartCursor(int part, bool dragging) {
  switch (part) {
    case kDialogPartMove: return dragging ? kCursorGrab : kCursorDropAccepted2;
    case kDialogPartLeft:
    case kDialogPartRight: return kCursorResizeWE;
    case kDialogPartTop:
    case kDialogPartBottom: return kCursorResizeNS;
    case kDialogPartTopLeft:
    case kDialogPartBottomRight: return kCursorResizeNWSE;
    case kDialogPartBottomLeft:
    case kDialogPartTopRight: return kCursorResizeNESW;
    default: return kCursorArrow;
  }
}

// Each part moves its edges by the mouse's travel. An edge stops at its
// opposite edge: a rectangle never turns inside out (one loaded inside out
// gets no further out).
Rect DialogEdit::DraggedRect(const Rect& start, int part, int dx, int dy) {
  // Example: start {0,0,100,50} dragged by its left edge with dx 150 gives left = min(150, 100) =
  // 100, which is a zero width. A rectangle loaded as {100,0,0,50} can only have its left edge
  // lowered.
  if (part == kDialogPartMove) return Shifted(start, dx, dy);
  const bool left = part == kDialogPartLeft || part == kDialogPartTopLeft || part == kDialogPartBottomLeft;
  const bool right = part == kDialogPartRight || part == kDialogPartBottomRight || part == kDialogPartTopRight;
  const bool top = part == kDialogPartTop || part == kDialogPartTopLeft || part == kDialogPartTopRight;
  const bool bottom = part == kDialogPartBottom || part == kDialogPartBottomRight || part == kDialogPartBottomLeft;
  Rect r = start;
  if (left) r.left = std::min(start.left + dx, std::max(start.left, start.right));
  if (right) r.right = std::max(start.right + dx, std::min(start.left, start.right));
  if (top) r.top = std::min(start.top + dy, std::max(start.top, start.bottom));
  if (bottom) r.bottom = std::max(start.bottom + dy, std::min(start.top, start.bottom));
  return r;
}

// The first control in list order wins where controls overlap.
int DialogEdit::controlAt(Point p) const {
  for (size_t i = 0; i < data_.controls.size(); ++i)
    if (Holds(data_.controls[i].rect, p)) return int(i);
  return -1;
}

// Ctrl grabs the whole control anywhere inside it and takes precedence over Shift. Shift grabs
// only within kEdgeSlop - 1 pixels of an edge. Corners are tested before edges, so a point near
// two edges takes the corner.
int DialogEdit::hitPart(Point p, int modifiers) const {
  if (!(modifiers & (kModShift | kModCtrlAlso))) return kDialogPartNone;
  const int i = controlAt(p);
  if (i < 0) return kDialogPartNone;
  if (modifiers & kModCtrlAlso) return kDialogPartMove;
  const Rect& r = data_.controls[size_t(i)].rect;
  const int dl = std::abs(p.x - r.left), dr = std::abs(p.x - r.right);
  const int dt = std::abs(p.y - r.top), db = std::abs(p.y - r.bottom);
  if (dt < kEdgeSlop && dl < kEdgeSlop) return kDialogPartTopLeft;
  if (db < kEdgeSlop && dr < kEdgeSlop) return kDialogPartBottomRight;
  if (db < kEdgeSlop && dl < kEdgeSlop) return kDialogPartBottomLeft;
  if (dt < kEdgeSlop && dr < kEdgeSlop) return kDialogPartTopRight;
  if (dl < kEdgeSlop) return kDialogPartLeft;
  if (dt < kEdgeSlop) return kDialogPartTop;
  if (dr < kEdgeSlop) return kDialogPartRight;
  if (db < kEdgeSlop) return kDialogPartBottom;
  return kDialogPartNone;
}

// Example: ids 3 and 7 give 8. An empty list gives INT16_MIN + 1, and a largest id of 32767 wraps
// to -32768 through the unsigned sum; both fall below 1 and give 1.
int16_t DialogEdit::NextControlId(const DialogData& data) {
  int16_t largest = INT16_MIN;
  for (const DialogControl& c : data.controls) largest = std::max(largest, c.id);
  const int16_t next = int16_t(uint16_t(uint16_t(largest) + 1));
  return next < 1 ? int16_t(1) : next;
}

// ---- list ------------------------------------------------------------------------------

int DialogEdit::selectedControl() const {
  // Only the first selected item counts, and only if its user data is a valid control index.
  if (!list_ || list_->selection().empty()) return -1;
  const int i = RowUserData(list_->selection().front());
  return i >= 0 && size_t(i) < data_.controls.size() ? i : -1;
}

void DialogEdit::rebuildList() {
  list_->removeAllItems();
  for (const DialogListRow& row : ListRows(data_))
    list_->addItem(nullptr, 0, kItemTextRow, AsUserData(row.userData), row.text.c_str());
  list_->updateScrollRange();
}

// Selects the first row carrying userData; false when no row has it.
bool DialogEdit::selectControlRow(int userData) {
  ListItem* item = list_->findItemByUserData(AsUserData(userData), nullptr);
  if (!item) return false;
  list_->selectItem(item, 0);
  list_->scrollToItem(item);
  return true;
}

// When rebuilding, the selected row's user data is saved first and selected again afterwards. With
// no selection, the first info row is selected.
void DialogEdit::refresh(int rebuild) {
  if (!list_) return;
  if (rebuild) {
    const int selected = list_->selection().empty() ? kDialogRowInfo : RowUserData(list_->selection().front());
    rebuildList();
    selectControlRow(selected);
  }
  view_->updateScrollRange();
  list_->setFocus();
  invalidate(false);
}

// ---- commands --------------------------------------------------------------------------

void DialogEdit::addControlAt(Point p) {
  // The body's count is 16-bit: one more could not be saved.
  if (data_.controls.size() >= 32767) {
    // The limit is checked before the rectangle and before the edit dialog opens, so a full body
    // never opens the dialog.
    ToolkitBeep();
    return;
  }
  DialogControl control;
  control.type = MakeFourCC("butt");
  control.id = NextControlId(data_);
  // The new control is a 100 by 50 button centred on the mouse.
  control.rect = Rect{p.x - 50, p.y - 25, p.x + 50, p.y + 25};
  if (!FitsBody(control.rect)) {
    ToolkitBeep();
    return;
  }
  // A cancelled edit adds nothing and leaves the editor clean.
  if (!EditDialogControl(control)) return;
  setDirty(true);
  data_.controls.push_back(control);
  refresh(1);
  // The new control is last, so its row's user data is its index, size - 1.
  selectControlRow(int(data_.controls.size() - 1));
}

void DialogEdit::moveControl(bool up) {
  const int i = selectedControl();
  if (i < 0) return;
  const int n = int(data_.controls.size());
  int target = kDialogRowInfo;
  if (up && i > 0) target = i - 1;
  if (!up && i + 1 < n) target = i + 1;
  if (target != kDialogRowInfo) std::swap(data_.controls[size_t(i)], data_.controls[size_t(target)]);
  setDirty(true);
  // Selecting before refresh(1) lets the rebuild keep the swapped-to row selected. That row's
  // index now holds the moved control.
  selectControlRow(target);
  refresh(1);
}

void DialogEdit::deleteSelectedControl() {
  const int i = selectedControl();
  if (i < 0) return;
  // A dialog body holds at least one control: the last one stays.
  if (data_.controls.size() == 1) {
    ToolkitBeep();
    return;
  }
  data_.controls.erase(data_.controls.begin() + i);
  setDirty(true);
  refresh(1);
  // refresh keeps index i selected, which is now the next control; when the last control was
  // removed, i - 1 is selected instead.
  selectControlRow(size_t(i) < data_.controls.size() ? i : i - 1);
}

bool DialogEdit::editControl(size_t i) {
  if (i >= data_.controls.size()) return false;
  // The control is edited as a copy. The index is checked again after the dialog returns, so a
  // shorter list is never written past.
  DialogControl control = data_.controls[i];
  if (!EditDialogControl(control) || i >= data_.controls.size()) return false;
  data_.controls[i] = control;
  setDirty(true);
  refresh(1);
  return true;
}

// Negative rows that are not control indexes open the version or rectangle prompts; info rows do
// nothing.
void DialogEdit::onControlActivated(ListItem* item) {
  if (!item) return;
  const int row = RowUserData(item);
  if (row >= 0) editControl(size_t(row));
  else if (row == kDialogRowVersion) promptVersion();
  else if (row == kDialogRowSize || row == kDialogRowPosition) promptPoint(row);
}

void DialogEdit::promptVersion() {
  std::string text = std::to_string(data_.version);
  // Any result other than 0 from the prompt leaves the version unchanged. The new value must read
  // as one int16.
  if (ShowPromptBox("Dialog Version:", &text, "OK", "Cancel", nullptr) != 0) return;
  int64_t value = 0;
  if (!ReadInt16List(text, 1, &value)) return;
  data_.version = int32_t(value);
  setDirty(true);
  refresh(1);
}

// Size: right = left + W, bottom = top + H (W and H not negative); position:
// the rectangle moves to (X, Y). Input that does not read, or a rectangle
// the body cannot store, changes nothing.
void DialogEdit::promptPoint(int row) {
  Rect& r = data_.rect;
  const bool size = row == kDialogRowSize;
  // Example: rect {10,20,110,70} with size input "200,30" gives right 210 and bottom 50; position
  // input "5,5" shifts the rectangle by (-5,-15).
  std::string text = size ? Format("%d,%d", r.right - r.left, r.bottom - r.top) : Format("%d,%d", r.left, r.top);
  if (ShowPromptBox(size ? "Dialog Size (W,H):" : "Dialog Position (X,Y):", &text, "OK", "Cancel", nullptr) != 0)
    return;
  int64_t v[2] = {};
  if (!ReadInt16List(text, 2, v)) return;
  Rect next = r;
  if (size) {
    if (v[0] < 0 || v[1] < 0) return;
    next.right = int(r.left + v[0]);
    next.bottom = int(r.top + v[1]);
  } else {
    next = Shifted(r, int(v[0] - r.left), int(v[1] - r.top));
  }
  if (!FitsBody(next)) return;
  r = next;
  setDirty(true);
  refresh(1);
}

// ---- view input ----------------------------------------------------------------------------

void DialogEdit::setOverlayMode(DialogOverlay mode) {
  // Repaints only when the mode actually changes.
  if (mode == overlayMode_) return;
  overlayMode_ = mode;
  invalidate(false);
}

// False for a stale index or a rectangle that does not fit the body; the control is then left as
// it was.
bool DialogEdit::applyRect(size_t i, const Rect& r) {
  if (i >= data_.controls.size() || !FitsBody(r)) return false;
  data_.controls[i].rect = r;
  return true;
}

// A press outside every control moves the selection to the first info row. A press on a control
// selects it and starts a drag only when hitPart finds a part for the current modifiers; the start
// rectangle is kept for onMouseDrag.
int DialogEdit::pressAt(Point p, int modifiers) {
  const int hit = controlAt(p);
  if (hit < 0) {
    selectControlRow(kDialogRowInfo);
    return kDialogPartNone;
  }
  selectControlRow(hit);
  dragPart_ = hitPart(p, modifiers);
  if (dragPart_ == kDialogPartNone) return kDialogPartNone;
  dragged_ = hit;
  dragStartRect_ = data_.controls[size_t(hit)].rect;
  setDragCursor(dragPart_);
  return dragPart_;
}

// The cursor is set only when the shape changes.
void DialogEdit::updateHoverCursor(Point p, int modifiers) {
  const int shape = PartCursor(hitPart(p, modifiers), false);
  if (shape != view_->cursor()) view_->setCursor(shape, true);
}

void DialogEdit::setDragCursor(int part) { view_->setCursor(PartCursor(part, true), true); }

//   drag step (begin, move, release) | effect
//   ---------------------------------+----------------------------------------------
//   any                              | dragged control = DraggedRect(start rect,
//                                    | part, travel) when it fits the body; dirty
//   release                          | cursor back to the hover cursor
void DialogEdit::onMouseDrag(Point start, Point current, CapturePhase phase) {
  // Each step applies the total travel to the start rectangle rather than adding to the current
  // one. Dragging a right edge past the left edge and back therefore resumes from where the edge
  // was clamped. Clearing dragged_ on release makes later drags without a new press do nothing.
  if (dragged_ < 0 || dragPart_ == kDialogPartNone) return;
  setOverlayMode(dragPart_ == kDialogPartMove ? DialogOverlay::kPosition : DialogOverlay::kSize);
  applyRect(size_t(dragged_), DraggedRect(dragStartRect_, dragPart_, current.x - start.x, current.y - start.y));
  setDirty(true);
  invalidate(false);
  if (phase == CapturePhase::Release) {
    dragged_ = -1;
    updateHoverCursor(current, GetModifiers());
  }
}

//   key                      | modifiers | effect
//   -------------------------+-----------+---------------------------------------------
//   any press or release     | any       | overlay: size while Shift is held, else
//                            |           | position while Ctrl is; the hover cursor
//   '-' / '='                | Ctrl      | the selected control moves up / down
//   'A'                      | Ctrl      | a control added under the mouse (in the
//                            |           | dialog; else a beep)
//   Up / Down / Left / Right | Shift     | bottom or right edge by one pixel
//   Up / Down / Left / Right | Ctrl      | the selected control by one pixel
// Only the arrows are consumed (while a control is selected).
int DialogEdit::handleKey(Event* e, Point mouse) {
  // The overlay follows the keys held at the time, so releases update it as well.
  if (IsKeyDown(kKeyShift)) setOverlayMode(DialogOverlay::kSize);
  else if (IsKeyDown(kKeyCtrl)) setOverlayMode(DialogOverlay::kPosition);
  const int mods = e->modifiers();
  updateHoverCursor(mouse, mods);
  if (!e->isPress()) return 0;
  const int key = e->keyCode();
  // The Ctrl shortcuts do not return. Their keys fall through to the arrow switch, which returns 0
  // for any key that is not an arrow.
  if (mods & kModCtrlAlso) {
    if (key == '-') moveControl(true);
    else if (key == '=') moveControl(false);
    else if (key == 'A') {
      if (Holds(data_.rect, mouse)) addControlAt(mouse);
      else ToolkitBeep();
    }
  }
  const int i = selectedControl();
  if (i < 0) return 0;
  int part = kDialogPartNone, dx = 0, dy = 0;
  switch (key) {
    case kKeyUp: dy = -1; break;
    case kKeyDown: dy = 1; break;
    case kKeyLeft: dx = -1; break;
    case kKeyRight: dx = 1; break;
    default: return 0;
  }
  // Shift with a horizontal arrow moves the right edge; with a vertical arrow it moves the bottom
  // edge.
  if (mods & kModShift) part = dx ? kDialogPartRight : kDialogPartBottom;
  else if (mods & kModCtrlAlso) part = kDialogPartMove;
  else return 0;
  const Rect before = data_.controls[size_t(i)].rect;
  const Rect after = DraggedRect(before, part, dx, dy);
  if (after != before && applyRect(size_t(i), after)) {
    invalidate(false);
    setDirty(true);
  }
  // The arrow counts as consumed even when the rectangle could not change.
  return 1;
}

// ---- drawing -------------------------------------------------------------------------------

void DialogEdit::drawDialog() {
  // Nothing is drawn headless or without a skin.
  SkinPainter* skin = GetSkinPainter();
  if (IsHeadlessRendering() || !skin) return;
  view_->beginDraw(1, false);
  // Coordinates from data_ are shifted by the view margin minus the scroll offset.
  const int ox = kDialogViewMargin - view_->scrollX(), oy = kDialogViewMargin - view_->scrollY();
  const Rect dialog = Shifted(data_.rect, ox, oy);
  skin->drawBackground(&dialog);
  skin->drawBorder(&dialog, kBorderFull);
  const int selected = selectedControl();
  const int16_t selectedId = selected >= 0 ? data_.controls[size_t(selected)].id : 0;
  auto drawControl = [&](const DialogControl& c) {
    const Rect r = Shifted(c.rect, ox, oy);
    r.drawOutline(1, false);
    const std::string label = std::to_string(c.id) + " " + c.text;
    view_->drawText(&r, 0, label.c_str(), kTextCenter | kTextVCenter);
  };
  SetDrawColor(kWhite);
  // Controls are matched to the selection by id. Unselected ones are drawn first in white, and
  // controls with the selected id are drawn afterwards in orange, on top.
  for (const DialogControl& c : data_.controls)
    if (selected < 0 || c.id != selectedId) drawControl(c);
  const int line = view_->lineHeight();
  for (const DialogControl& c : data_.controls) {
    if (selected < 0 || c.id != selectedId) continue;
    SetDrawColor(kOrange);
    drawControl(c);
    const Rect& r = c.rect;
    const std::string info = overlayMode_ == DialogOverlay::kSize
                                 ? Format("W: %d\nH: %d", r.right - r.left, r.bottom - r.top)
                                 : Format("X: %d\nY: %d", r.left, r.top);
    // The info box sits at the control's right edge, centred vertically on it and kept at 0 or
    // below. Example: top 100, bottom 150 and line height 12 give (250 - 24) / 2 = 113.
    const int top = std::max(0, (r.top + r.bottom - 2 * line) / 2);
    const Rect box = Shifted(Rect{r.right, top, r.right + view_->textWidth(0, info.c_str()) + 2, top + 2 * line}, ox, oy);
    SetDrawColor(kBoxFill);
    box.fill();
    SetDrawColor(kBoxFrame);
    box.drawOutline(1, false);
    SetDrawColor(kWhite);
    const Rect textRect = {box.left + 1, box.top, box.right, box.bottom};
    view_->drawText(&textRect, 0, info.c_str(), kInfoTextFlags);
  }
  SetDrawColor(kWhite);
  if (view_->hasFocus()) {
    const Rect client = view_->localClientRect();
    skin->drawHighlight(&client, 5);
  }
  EndDraw();
}

// ---- overridden operations ---------------------------------------------------------------

// Shift or Ctrl keys in the list edit the selected control: they go to the
// view (after the frame's own keys, such as Ctrl+W).
int DialogEdit::handleEvent(Window* target, int type, Event* e) {
  // If the frame's own handling consumes the key, or leaves the editor closing, the key stops
  // there and never reaches the view.
  if (type == kEventKey && target == list_ && (e->modifiers() & (kModShift | kModCtrlAlso))) {
    if (TagEdit::handleEvent(target, type, e) || state() == kStateClosing) return 1;
    return view_->handleEvent(view_, type, e);
  }
  return TagEdit::handleEvent(target, type, e);
}

// Guards calls made before the splitter exists. The list is not rebuilt, only the scroll range and
// focus are updated.
void DialogEdit::onResized() {
  if (!splitter_) return;
  splitter_->fillParent();
  refresh(0);
}

// A body that does not read fails the load; otherwise the list is rebuilt from the new data.
bool DialogEdit::readBody(FILE* stream, TagHeader* header) {
  if (ReadDialogBody(data_, stream, int64_t(header->size)) == 0) return false;
  refresh(1);
  return true;
}

bool DialogEdit::writeBody(FILE* stream, TagHeader*) { return WriteDialogBody(data_, stream) != 0; }
