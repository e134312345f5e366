// Text box input: keys, typed characters, caret movement, mouse selection,
// focus changes, caret blink and the clipboard.
#include <cmath>

#include "platform/KeyCode.h"
#include "toolkit/EventQueue.h"
#include "toolkit/TextBox.h"
#include "toolkit/TextBoxAction.h"
#include "toolkit/ToolkitPlatform.h"

namespace {

constexpr int kRowEnd = 0x1000000;  // column delta reaching the end of a row
// Selection step interval while the mouse is outside (single-precision 1/30).
const double kAutoScrollInterval = static_cast<double>(1.0f / 30.0f);
constexpr double kCaretSteady = 0.5;  // caret stays on after a movement

int FloorDiv(int a, int b) { return (a >= 0) ? a / b : -((-a + b - 1) / b); }

}  // namespace

// ==== [keys] =======================================================================================
//
//   key          | press                                          | release
//   -------------+------------------------------------------------+-------------------------
//   Ctrl+A/C/X/V | select all / copy / cut / paste                | -
//   Ctrl+Z/Y     | undo / redo                                    | -
//   A C X V Z Y  | consumed without Ctrl (the character follows)  | -
//   Tab          | type a tab                                     | -
//   Backspace    | delete the selection, else backwards           | -
//   Delete       | delete the selection, else forwards            | -
//   Enter        | one-line editable: enterKey(1); else a new line| one-line editable: enterKey(0)
//   Home / End   | row start / end                                | -
//   Left / Right | a character, across row ends                   | -
//   Up / Down    | multi-line: a row; else Home / End             | -
//   PgUp / PgDn  | view height - 1 rows                           | -
// Every other key goes on to the parent windows.
int TextBox::onKey(Event* e) {
  if (!isEnabled()) return 0;
  const int key = e->keyCode();
  const bool ctrl = e->ctrl();
  if (!e->isPress()) {
    if (key == kKeyEnter && editable_ && mode_ != kTextModeMultiLine) {
      enterKey.emit(0);
      return 1;
    }
    return 0;
  }
  int taken = 1;
  switch (key) {
    case 'A':
      if (ctrl) selectAll();
      break;
    case 'C':
      if (ctrl) copySelection();
      break;
    case 'X':
      if (ctrl) cut();
      break;
    case 'V':
      if (ctrl && editable_) paste();
      break;
    case 'Z':
      if (ctrl) undoHistory_.undo();
      break;
    case 'Y':
      if (ctrl) undoHistory_.redo();
      break;
    case kKeyTab:
      typeCharacter(9);
      break;
    case kKeyBackspace:
      deleteKey(true);
      break;
    case kKeyDelete:
      deleteKey(false);
      break;
    case kKeyEnter:
      if (editable_ && mode_ != kTextModeMultiLine) enterKey.emit(1);
      else typeCharacter(10);
      break;
    case kKeyHome:
      moveCaret(-kRowEnd, 0);
      break;
    case kKeyEnd:
      moveCaret(kRowEnd, 0);
      break;
    case kKeyLeft: {
      const TextRow& row = caret_.paragraph->rows[static_cast<size_t>(caret_.row)];
      if (caret_.column == row.start) moveCaret(kRowEnd, -1);
      else moveCaret(-1, 0);
      break;
    }
    case kKeyRight: {
      const TextRow& row = caret_.paragraph->rows[static_cast<size_t>(caret_.row)];
      if (caret_.column == row.end) moveCaret(-kRowEnd, 1);
      else moveCaret(1, 0);
      break;
    }
    case kKeyUp:
      if (mode_ == kTextModeMultiLine) moveCaret(0, -1);
      else moveCaret(-kRowEnd, 0);
      break;
    case kKeyDown:
      if (mode_ == kTextModeMultiLine) moveCaret(0, 1);
      else moveCaret(kRowEnd, 0);
      break;
    case kKeyPageUp:
      pageMove(-1);
      break;
    case kKeyPageDown:
      pageMove(1);
      break;
    default:
      taken = 0;
      break;
  }
  emitChangedIfPending();
  return taken;
}

void TextBox::onChar(Event* e) {
  if (!isEnabled() || !e->isPress()) return;
  const int ch = e->character() & 0xFF;
  if (ch == 0) return;  // never typed as NUL
  typeCharacter(ch);
  emitChangedIfPending();
}

// ==== [editing actions] ===========================================================================

void TextBox::typeCharacter(int ch) {
  if (!editable_) return;
  if (recordsUndo_) {
    undoHistory_.add(new TextBoxAction(this, TextBoxAction::kType, static_cast<uint8_t>(ch), nullptr), 0);
  } else {
    const char s[2] = {static_cast<char>(ch), 0};
    insertText(s);
  }
  lastCaretMoveTime_ = ToolkitTime();
}

void TextBox::deleteKey(bool backwards) {
  if (!editable_) return;
  if (hasSelection()) {
    if (recordsUndo_) undoHistory_.add(new TextBoxAction(this, TextBoxAction::kDeleteSelection, 0, nullptr), 0);
    else deleteSelection();
  } else if (recordsUndo_) {
    const TextBoxAction::Kind k = backwards ? TextBoxAction::kDeleteBackward : TextBoxAction::kDeleteForward;
    undoHistory_.add(new TextBoxAction(this, k, 0, nullptr), 0);
  } else if (backwards) {
    deleteBackward();
  } else {
    deleteForward();
  }
  lastCaretMoveTime_ = ToolkitTime();
}

// Paragraphs are joined with CR LF on the clipboard.
void TextBox::copySelection() {
  if (!hasSelection()) return;
  const std::string text = selectedText();
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '\n') out += "\r\n";
    else out.push_back(c);
  }
  ToolkitSetClipboardText(out);
}

void TextBox::cut() {
  copySelection();
  if (!editable_ || !hasSelection()) return;
  if (recordsUndo_) undoHistory_.add(new TextBoxAction(this, TextBoxAction::kDeleteSelection, 0, nullptr), 0);
  else deleteSelection();
}

void TextBox::paste() {
  std::string text;
  if (!ToolkitGetClipboardText(&text)) return;
  if (isSingleLine() && text.find_first_of("\r\n") != std::string::npos) {
    ToolkitBeep();
    return;
  }
  if (recordsUndo_) undoHistory_.add(new TextBoxAction(this, TextBoxAction::kPaste, 0, text.c_str()), 0);
  else insertText(text.c_str());
  lastCaretMoveTime_ = ToolkitTime();
}

// ==== [caret movement] ===========================================================================

bool TextBox::stepRow(TextPos* pos, int delta) const {
  TextParagraph* p = pos->paragraph;
  int row = pos->row + delta;
  if (row < 0) {
    if (!p->prev) return false;
    p = p->prev;
    row = static_cast<int>(p->rows.size()) - 1;
  } else if (row >= static_cast<int>(p->rows.size())) {
    if (!p->next) return false;
    p = p->next;
    row = 0;
  }
  pos->paragraph = p;
  pos->row = row;
  pos->column = columnAtX(p, row, pos->x);  // x is remembered, not recomputed
  return true;
}

void TextBox::collapseSelection(bool toStart) {
  TextPos a = caret_, b = anchor_;
  if (ComparePositions(a, b) > 0) std::swap(a, b);
  caret_ = toStart ? a : b;
  anchor_ = caret_;
}

bool TextBox::moveCaret(int columnDelta, int rowDelta) {
  const bool extend = (GetModifiers() & kModShift) && selectable_;
  if (hasSelection() && !extend) collapseSelection(columnDelta < 0 || rowDelta == -1);
  TextPos p = caret_;
  bool ok = true;
  if (rowDelta == 1 || rowDelta == -1) ok = stepRow(&p, rowDelta);
  if (ok && columnDelta != 0) {
    const TextRow& row = p.paragraph->rows[static_cast<size_t>(p.row)];
    const int64_t c = static_cast<int64_t>(p.column) + columnDelta;
    p.column = static_cast<int>(c < row.start ? row.start : (c > row.end ? row.end : c));
    p.x = xOfColumn(p.paragraph, p.row, p.column);
  }
  caret_ = p;
  if (!extend) anchor_ = caret_;
  invalidate(false);
  scrollCaretIntoView();
  lastCaretMoveTime_ = ToolkitTime();
  return ok;
}

void TextBox::pageMove(int direction) {
  const int steps = viewHeight() - 1;
  if (steps < 1) return;
  const bool extend = (GetModifiers() & kModShift) && selectable_;
  if (hasSelection() && !extend) collapseSelection(direction < 0);
  for (int i = 0; i < steps; ++i) {
    if (!moveCaret(0, direction)) break;
  }
}

// ==== [mouse] ====================================================================================
//
//   state    | input                          | effect
//   ---------+--------------------------------+------------------------------------------
//   idle     | press (not right), selectable  | dragging; one step; the box runs modally (11)
//   dragging | frame, mouse over the client   | selection step
//   dragging | frame, outside, 1/30 s passed  | selection step (scrolls the text)
//   dragging | release                        | the modal loop ends; idle
// The first step places the anchor at the caret unless Shift is held.
void TextBox::onMouseButton(Event* e) {
  if (!isEnabled() || !selectable_ || e->isRightButton()) return;
  if (e->buttonPressed()) {
    if (dragging_) return;
    dragging_ = true;
    dragAnchorPlaced_ = 0;
    lastAutoScrollTime_ = ToolkitTime();
    // Place the caret at once, so that a press and release drained together
    // still click.
    selectionStep();
    WindowGuard guard(this);
    runModal(kModalKeysToWindow | kModalMouseToWindow | kModalQuitEnds, nullptr);
    if (!guard.alive()) return;  // closed and deleted inside the loop
    dragging_ = false;
  } else if (dragging_ && isModal(true)) {
    endModal(0);
  }
}

void TextBox::selectionStep() {
  if (!firstParagraph_ || rowCount_ <= 0) return;
  Point m = GetMousePosition();
  screenToClientPoints(&m, 1);
  const int lh = lineHeight();
  int d = topDisplayRow() + (lh > 0 ? FloorDiv(m.y, lh) : 0);
  if (d < 0) d = 0;
  if (d > rowCount_ - 1) d = rowCount_ - 1;
  TextParagraph* p = firstParagraph_;
  while (p->next && p->firstRow + static_cast<int>(p->rows.size()) <= d) p = p->next;
  int row = d - p->firstRow;
  if (row >= static_cast<int>(p->rows.size())) row = static_cast<int>(p->rows.size()) - 1;
  int x = m.x - alignmentOffset(p->rows[static_cast<size_t>(row)]);
  if (x < 0) x = 0;
  TextPos np;
  np.paragraph = p;
  np.row = row;
  np.column = columnAtX(p, row, x);
  np.x = xOfColumn(p, row, np.column);
  if (np.paragraph != caret_.paragraph || np.row != caret_.row || np.column != caret_.column) {
    caret_ = np;
    invalidate(false);
    scrollCaretIntoView();
    lastCaretMoveTime_ = ToolkitTime();
  }
  if (!dragAnchorPlaced_) {
    if (!(GetModifiers() & kModShift)) anchor_ = caret_;
    dragAnchorPlaced_ = 1;
    invalidate(false);
  }
}

// ==== [frame: selection steps and caret blink] =====================================================

void TextBox::onFrame() {
  ScrollableWindow::onFrame();
  const double now = ToolkitTime();
  if (dragging_) {
    if (geom::ContainsInclusive(clientRect(), GetMousePosition())) {
      selectionStep();
    } else if (now - lastAutoScrollTime_ >= kAutoScrollInterval) {
      lastAutoScrollTime_ = now;
      selectionStep();
    }
  }
  // On for 0.5 s after a movement, then during odd half-seconds of the clock.
  bool on = false;
  if (hasFocus()) {
    on = now - lastCaretMoveTime_ < kCaretSteady || (static_cast<int64_t>(std::floor(now * 2.0)) & 1) != 0;
  }
  const int visible = (on && selectable_ && editable_) ? 1 : 0;
  if (visible != caretVisible_) {
    caretVisible_ = visible;
    invalidate(false);
  }
}

// ==== [focus] ======================================================================================

Window* TextBox::onFocusGained(Window*, FocusCause how) {
  if (how == FocusCause::Keyboard) selectAll();
  lastCaretMoveTime_ = ToolkitTime();
  invalidate(false);
  return nullptr;
}

// Leaving by mouse or keyboard: an empty or unreadable number field becomes
// 0, and one-line boxes show their start.
void TextBox::onFocusLost(Window*, FocusCause how) {
  invalidate(false);
  if (how == FocusCause::Program || mode_ == kTextModeMultiLine) return;
  std::string text;
  getContents(&text);
  if (mode_ == kTextModeReal) {
    float v = 0;
    if (text.empty() || !getReal(&v)) setReal(0);
  } else if (mode_ == kTextModeInteger) {
    int v = 0;
    if (text.empty() || !getInt(&v)) {
      clear();
      setInt(0);
    }
  }
  caret_ = TextPos{firstParagraph_, 0, 0, 0};
  anchor_ = caret_;
  scrollToY(0);
  invalidate(false);
}
