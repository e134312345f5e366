// Text box model: construction, rows, positions, setters and getters, the
// insertion and deletion paths with the number-field checks, real-number
// formatting.
#include "toolkit/TextBox.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/CursorShape.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkitdata/BitmapFont.h"

namespace {

// Per construction type: mode, maximum length, editable, selectable, wraps,
// vertical scroll bar, records undo.
struct TypeRow {
  int mode, maxLength, editable, selectable, wraps, verticalBar, undo;
};
const TypeRow kTypes[7] = {
    {kTextModeMultiLine, 9999, 0, 0, 1, 0, 0},  // label
    {kTextModeMultiLine, 9999, 0, 1, 1, 1, 0},  // selectable text
    {kTextModeInteger, 11, 1, 1, 0, 0, 0},      // integer field
    {kTextModeReal, 8, 1, 1, 0, 0, 0},          // real-number field
    {kTextModeSingleLine, 9999, 1, 1, 0, 0, 0}, // one-line text
    {kTextModeString, 255, 1, 1, 0, 0, 1},      // string field
    {kTextModeMultiLine, 9999, 1, 1, 1, 1, 1},  // editable text
};

uint16_t ClampU16(int v) { return static_cast<uint16_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v)); }

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

// ==== [construction] ==================================================================

TextBox::TextBox(TextBoxType type, Window* parent) : ScrollableWindow(kWinVisible | kWinEnabled, parent) {
  if (type < 0 || type > 6) type = kTextLabel;
  const TypeRow& t = kTypes[type];
  mode_ = t.mode;
  maxLength_ = t.maxLength;
  editable_ = t.editable;
  selectable_ = t.selectable;
  wraps_ = t.wraps;
  hasVerticalBar_ = t.verticalBar;
  recordsUndo_ = t.undo;
  alignment_ = TextAlign::Left;
  dragAnchorPlaced_ = 1;
  firstParagraph_ = lastParagraph_ = newParagraph(nullptr);
  wrapParagraph(firstParagraph_);
  renumber();
  resetPositionsToStart();
  refreshFocusAndCursor();
  setSize(128, lineHeight());
}

TextBox::~TextBox() {
  freeAllParagraphs();
}

TextBox* CreateLabel(Window* parent, const char* text) {
  TextBox* box = new TextBox(kTextLabel, parent);
  if (text) {
    box->setContents(text);
    box->setSize(box->textWidth(0, text), box->lineHeight());
  }
  return box;
}

std::string FieldText(const TextBox* box) {
  std::string text;
  if (box) box->getContents(&text);
  return text;
}

void TextBox::refreshFocusAndCursor() {
  const bool enabled = isEnabled();
  const bool focusable = enabled && (editable_ || selectable_);
  if (focusable != (testFlags(kWinFocusable) != 0)) {
    if (focusable) addFlags(kWinFocusable);
    else clearFlags(kWinFocusable);
  }
  setCursor(enabled && selectable_ ? kCursorText : kCursorArrow, false);
}

void TextBox::onFlagsChanged(uint32_t changedBits) {
  ScrollableWindow::onFlagsChanged(changedBits);
  if (changedBits & kWinEnabled) refreshFocusAndCursor();
}

// ==== [paragraphs and rows] =============================================================

TextParagraph* TextBox::newParagraph(TextParagraph* after) {
  TextParagraph* p = new TextParagraph;
  if (after) {
    p->prev = after;
    p->next = after->next;
    if (after->next) after->next->prev = p;
    else lastParagraph_ = p;
    after->next = p;
  } else {
    p->next = firstParagraph_;
    if (firstParagraph_) firstParagraph_->prev = p;
    else lastParagraph_ = p;
    firstParagraph_ = p;
  }
  ++paragraphCount_;
  return p;
}

void TextBox::freeParagraph(TextParagraph* p) {
  if (p->prev) p->prev->next = p->next;
  else firstParagraph_ = p->next;
  if (p->next) p->next->prev = p->prev;
  else lastParagraph_ = p->prev;
  if (topParagraph_ == p) topParagraph_ = p->prev ? p->prev : p->next;
  --paragraphCount_;
  delete p;
}

void TextBox::freeAllParagraphs() {
  TextParagraph* p = firstParagraph_;
  while (p) {
    TextParagraph* next = p->next;
    delete p;
    p = next;
  }
  firstParagraph_ = lastParagraph_ = topParagraph_ = nullptr;
  caret_ = anchor_ = TextPos{};
  paragraphCount_ = 0;
}

// Rows start in the style where the previous row ended; the first row of a
// paragraph in the end style of the previous paragraph.
void TextBox::wrapParagraph(TextParagraph* p) {
  const int startStyle = p->prev && !p->prev->rows.empty() ? p->prev->rows.back().endStyle : 0;
  p->rows.clear();
  BitmapFont* f = font();
  const int length = static_cast<int>(p->text.size());
  if (!f) {
    p->rows.push_back(TextRow{0, length, 0, 0, ClampU16(startStyle), ClampU16(startStyle)});
    return;
  }
  const int flags = wraps_ ? kTextWrap : 0;
  const int width = wraps_ ? wrapWidth_ : INT_MAX;
  const char* text = p->text.c_str();
  int pos = 0, style = startStyle;
  for (;;) {
    int lineWidth = 0, end = 0, endStyle = 0;
    const int more = BitmapFont::findLineBreak(f, text, flags, width, pos, style, &lineWidth, &end, &endStyle);
    if (end < pos) end = pos;
    if (end > length) end = length;
    p->rows.push_back(TextRow{pos, end, ClampU16(lineWidth), 0, ClampU16(style), ClampU16(endStyle)});
    if (!more || end <= pos || end >= length) break;  // no empty row after a full last row
    pos = end;
    style = endStyle;
  }
}

// Wraps p, then every following paragraph that is new or now starts in
// another style.
void TextBox::rewrapFrom(TextParagraph* p) {
  for (TextParagraph* q = p; q; q = q->next) {
    const int start = q->prev && !q->prev->rows.empty() ? q->prev->rows.back().endStyle : 0;
    if (q != p && !q->rows.empty() && q->rows[0].startStyle == start) break;
    wrapParagraph(q);
  }
}

// After an edit from paragraph p on: rows rewrapped and renumbered, the
// scroll range, caret and anchor brought up to date, the caret kept in view.
void TextBox::relayoutFrom(TextParagraph* p) {
  rewrapFrom(p);
  renumber();
  refreshScrollRange();
  placePosition(&caret_);
  placePosition(&anchor_);
  scrollCaretIntoView();
}

void TextBox::rewrapAll() {
  for (TextParagraph* p = firstParagraph_; p; p = p->next) wrapParagraph(p);
  renumber();
}

void TextBox::renumber() {
  int index = 0, row = 0;
  for (TextParagraph* p = firstParagraph_; p; p = p->next) {
    p->index = index++;
    p->firstRow = row;
    row += static_cast<int>(p->rows.size());
  }
  rowCount_ = row;
  paragraphCount_ = index;
  // The top follows the scroll position (paragraphs may have gone).
  showFromRow(scrollY() < rowCount_ ? scrollY() : rowCount_ - 1);
}

void TextBox::refreshScrollRange() {
  if (mode_ != kTextModeMultiLine) return;
  int content = 0, view = 0;
  if (hasVerticalBar_) {
    const int lh = lineHeight();
    content = rowCount_;
    view = lh > 0 ? (clientHeight() - lh / 2) / lh : 0;
  }
  setScroll(kScrollContentHeight | kScrollViewHeight, content, 0, view, 0, 0, 0);
}

void TextBox::onScrollY(int y) { showFromRow(y); }

// The top of the view at display row y: the paragraph holding it (its rows
// run firstRow .. firstRow + count - 1) and the row within it.
void TextBox::showFromRow(int y) {
  topParagraph_ = nullptr;
  topRow_ = 0;
  for (TextParagraph* p = firstParagraph_; p; p = p->next) {
    if (p->firstRow + static_cast<int>(p->rows.size()) > y) {
      topParagraph_ = p;
      topRow_ = y - p->firstRow;
      break;
    }
  }
  invalidate(false);
}

void TextBox::onResized() {
  const int width = clientWidth();
  if (width != wrapWidth_) {
    wrapWidth_ = width;
    if (wraps_ && firstParagraph_) {
      rewrapAll();
      if (caret_.paragraph) placePosition(&caret_);
      if (anchor_.paragraph) placePosition(&anchor_);
    }
  }
  refreshScrollRange();
}

int TextBox::topDisplayRow() const { return topParagraph_ ? topParagraph_->firstRow + topRow_ : 0; }

// ==== [positions] ==========================================================================

int TextBox::xOfColumn(const TextParagraph* p, int row, int column) const {
  BitmapFont* f = font();
  if (!f || row < 0 || row >= static_cast<int>(p->rows.size())) return 0;
  const TextRow& r = p->rows[static_cast<size_t>(row)];
  if (column <= r.start) return 0;
  const std::string part = p->text.substr(static_cast<size_t>(r.start), static_cast<size_t>(column - r.start));
  return BitmapFont::textWidth(f, part.c_str(), r.startStyle);
}

int TextBox::columnAtX(const TextParagraph* p, int row, int x) const {
  const TextRow& r = p->rows[static_cast<size_t>(row)];
  BitmapFont* f = font();
  if (!f) return r.start;
  const std::string part = p->text.substr(static_cast<size_t>(r.start), static_cast<size_t>(r.end - r.start));
  int i = BitmapFont::charIndexAt(f, part.c_str(), r.startStyle, x);
  if (i < 0) i = 0;
  if (i > r.end - r.start) i = r.end - r.start;
  return r.start + i;
}

// The row is the last one whose start .. end holds the column.
void TextBox::placePosition(TextPos* pos) const {
  TextParagraph* p = pos->paragraph;
  const int length = static_cast<int>(p->text.size());
  if (pos->column < 0) pos->column = 0;
  if (pos->column > length) pos->column = length;
  int row = 0;
  for (size_t i = 0; i < p->rows.size(); ++i) {
    if (p->rows[i].start <= pos->column && pos->column <= p->rows[i].end) row = static_cast<int>(i);
  }
  pos->row = row;
  pos->x = xOfColumn(p, row, pos->column);
}

TextParagraph* TextBox::paragraphAt(int index) const {
  TextParagraph* p = firstParagraph_;
  for (int i = 0; i < index && p && p->next; ++i) p = p->next;
  return p;
}

void TextBox::getPositions(int32_t out[4]) const {
  out[0] = caret_.paragraph ? caret_.paragraph->index : 0;
  out[1] = caret_.column;
  out[2] = anchor_.paragraph ? anchor_.paragraph->index : 0;
  out[3] = anchor_.column;
}

void TextBox::setPositions(const int32_t in[4]) {
  caret_.paragraph = paragraphAt(in[0]);
  caret_.column = in[1];
  anchor_.paragraph = paragraphAt(in[2]);
  anchor_.column = in[3];
  placePosition(&caret_);
  placePosition(&anchor_);
  scrollCaretIntoView();
  invalidate(false);
}

void TextBox::resetPositionsToStart() {
  caret_ = TextPos{firstParagraph_, 0, 0, 0};
  anchor_ = caret_;
  scrollToY(0);
  onScrollY(0);
}

int TextBox::ComparePositions(const TextPos& a, const TextPos& b) {
  const int ra = a.paragraph->firstRow + a.row, rb = b.paragraph->firstRow + b.row;
  if (ra != rb) return ra < rb ? -1 : 1;
  if (a.paragraph != b.paragraph) return a.paragraph->index < b.paragraph->index ? -1 : 1;
  if (a.column != b.column) return a.column < b.column ? -1 : 1;
  return 0;
}

bool TextBox::hasSelection() const {
  return caret_.paragraph != anchor_.paragraph || caret_.column != anchor_.column;
}

// With v rows in view, rows top .. top + v - 1 are shown.
void TextBox::scrollCaretIntoView() {
  if (!caret_.paragraph) return;
  const int v = viewHeight();
  const int top = topDisplayRow();
  const int c = caret_.paragraph->firstRow + caret_.row;
  if (top >= c || v <= 0) {
    if (top != c) scrollToY(c);
  } else if (top + v <= c) {
    scrollToY(c - v + 1);
  }
}

int TextBox::alignmentOffset(const TextRow& row) const {
  if (alignment_ == TextAlign::Centre) return (clientWidth() - row.width) / 2;
  if (alignment_ == TextAlign::Right) return clientWidth() - row.width - 1;
  return 0;
}

// ==== [contents] =============================================================================

int TextBox::textLength() const {
  int n = 0;
  for (TextParagraph* p = firstParagraph_; p; p = p->next) n += static_cast<int>(p->text.size());
  return n;
}

int TextBox::getContents(std::string* out) const {
  out->clear();
  int count = 0;
  for (TextParagraph* p = firstParagraph_; p; p = p->next) {
    if (p != firstParagraph_) out->push_back('\n');
    out->append(p->text);
    count += static_cast<int>(p->text.size());
  }
  return count;
}

std::string TextBox::selectedText() const {
  std::string out;
  if (!hasSelection()) return out;
  TextPos a = caret_, b = anchor_;
  if (ComparePositions(a, b) > 0) std::swap(a, b);
  if (a.paragraph == b.paragraph) {
    return a.paragraph->text.substr(static_cast<size_t>(a.column), static_cast<size_t>(b.column - a.column));
  }
  out = a.paragraph->text.substr(static_cast<size_t>(a.column));
  for (TextParagraph* p = a.paragraph->next; p && p != b.paragraph; p = p->next) {
    out.push_back('\n');
    out.append(p->text);
  }
  out.push_back('\n');
  out.append(b.paragraph->text.substr(0, static_cast<size_t>(b.column)));
  return out;
}

void TextBox::clear() {
  freeAllParagraphs();
  firstParagraph_ = lastParagraph_ = newParagraph(nullptr);
  wrapParagraph(firstParagraph_);
  caret_ = TextPos{firstParagraph_, 0, 0, 0};
  anchor_ = caret_;
  renumber();
  refreshScrollRange();
  resetPositionsToStart();
  undoHistory_.clear();
  emitChangedIfPending();
  invalidate(false);
}

void TextBox::setContents(const char* text) {
  clear();
  const int wasEditable = editable_;
  editable_ = 1;
  insertText(text);
  editable_ = wasEditable;
  resetPositionsToStart();
  undoHistory_.clear();
  emitChangedIfPending();
}

void TextBox::setContentsF(const char* format, ...) {
  char buffer[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buffer, sizeof buffer, format, ap);
  va_end(ap);
  setContents(buffer);
}

void TextBox::appendText(const char* text) {
  if (hasSelection() && ComparePositions(caret_, anchor_) < 0) caret_ = anchor_;
  const TextRow& row = caret_.paragraph->rows[static_cast<size_t>(caret_.row)];
  caret_.column = row.end;
  caret_.x = xOfColumn(caret_.paragraph, caret_.row, caret_.column);
  anchor_ = caret_;
  const int wasEditable = editable_;
  editable_ = 1;
  insertText(text);
  editable_ = wasEditable;
  emitChangedIfPending();
}

void TextBox::setInt(int v) {
  clear();
  setContentsF("%d", v);
}

bool TextBox::getInt(int* out) const {
  if (mode_ != kTextModeInteger) return false;
  std::string text;
  getContents(&text);
  if (text.empty() || text == "-") {
    *out = 0;
    return true;
  }
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // The whole text, and a value that fits: a longer number is not silently cut.
  if (end == text.c_str() || *end != 0 || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

bool TextBox::getReal(float* out) const {
  if (mode_ != kTextModeReal) return false;
  std::string text;
  getContents(&text);
  if (text.empty()) {
    *out = 0;
    return true;
  }
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() && *end == 0) {
    *out = static_cast<float>(v);
    return true;
  }
  if (end == text.c_str() && (text == "-" || text == ".")) {
    *out = 0;
    return true;
  }
  return false;
}

// As many decimals as the maximum length leaves (two characters kept in
// reserve), trailing zeros cut to one. A value too wide for any decimals is
// shown without them, even beyond the maximum length, so the box never ends
// up empty (an empty field would read as 0).
void TextBox::setRealText(float value) {
  clear();
  const double v = value;
  const int d = std::snprintf(nullptr, 0, "%.0f", v);
  int c = maxLength_ - d - 2;
  char text[64];
  if (c >= 0) {
    if (c > 40) c = 40;
    std::snprintf(text, sizeof text, "%.*f", c, v);
  } else {
    std::snprintf(text, sizeof text, "%.0f", v);
  }
  if (std::strchr(text, '.')) {
    size_t n = std::strlen(text);
    while (n >= 2 && text[n - 1] == '0' && text[n - 2] != '.') text[--n] = 0;
  }
  const int wasEditable = editable_;
  editable_ = 1;
  ignoreMaxLength_ = c < 0 ? 1 : 0;
  insertText(text);
  ignoreMaxLength_ = 0;
  editable_ = wasEditable;
  resetPositionsToStart();
  undoHistory_.clear();
  emitChangedIfPending();
}

void TextBox::setReal(float value) { setRealText(value); }

void TextBox::setAlignment(TextAlign a) {
  const bool changedValue = a != alignment_;
  alignment_ = a;
  refreshFocusAndCursor();
  if (changedValue) {
    invalidate(false);
    refreshScrollRange();
  }
}

void TextBox::selectAll() {
  caret_ = TextPos{firstParagraph_, 0, 0, 0};
  anchor_.paragraph = lastParagraph_;
  anchor_.column = static_cast<int>(lastParagraph_->text.size());
  placePosition(&anchor_);
  scrollCaretIntoView();
  invalidate(false);
}

void TextBox::dropSelection() {
  anchor_ = caret_;
  invalidate(false);
}

// ==== [insertion] ==============================================================================

// Inserting (the path of typing, pasting, undo and every setter):
//   1. number modes remember text and positions for the edit check;
//   2. the selection is deleted (before the checks);
//   3. single-line modes check every character first: no CR, LF or tab;
//      integer "0-9" and '-' as the first inserted character; real "0-9-.";
//      fewer than maxLength characters in all. A refusal beeps and inserts nothing;
//   4. runs are inserted, CR, CRLF and LF split the paragraph;
//   5. rows, scroll range and positions are refreshed, then the edit check.
// A box that is not editable takes nothing (the setters open it for the call).
int TextBox::insertText(const char* text) {
  if (!text || !editable_ || !caret_.paragraph) return 0;
  inserting_ = 1;
  rememberForEditCheck();
  deleteSelection();
  if (mode_ != kTextModeMultiLine) {
    const int n = textLength();
    for (int i = 0; text[i]; ++i) {
      const unsigned char ch = static_cast<unsigned char>(text[i]);
      bool ok = ch != 10 && ch != 13 && ch != 9;
      if (mode_ == kTextModeInteger) ok = ok && (IsDigit(ch) || (ch == '-' && i == 0));
      if (mode_ == kTextModeReal) ok = ok && (IsDigit(ch) || ch == '-' || ch == '.');
      if (!ignoreMaxLength_ && !restoring_ && static_cast<int64_t>(n) + i >= maxLength_) ok = false;
      if (!ok) {
        ToolkitBeep();
        inserting_ = 0;
        editCheck();
        return 0;
      }
    }
  }
  TextParagraph* start = caret_.paragraph;
  insertUnchecked(text);
  inserting_ = 0;
  relayoutFrom(start);
  editCheck();
  return 1;
}

// Inserts runs at the caret and splits paragraphs at line breaks; the caret
// and anchor end after the text. Rows are left to the caller.
int TextBox::insertUnchecked(const char* text) {
  TextParagraph* p = caret_.paragraph;
  size_t column = static_cast<size_t>(caret_.column);
  const char* s = text;
  for (;;) {
    const char* e = s;
    while (*e && *e != 10 && *e != 13) ++e;
    p->text.insert(column, s, static_cast<size_t>(e - s));
    column += static_cast<size_t>(e - s);
    if (!*e) break;
    e += (e[0] == 13 && e[1] == 10) ? 2 : 1;
    TextParagraph* q = newParagraph(p);
    q->text = p->text.substr(column);
    p->text.resize(column);
    p = q;
    column = 0;
    s = e;
  }
  caret_.paragraph = anchor_.paragraph = p;
  caret_.column = anchor_.column = static_cast<int>(column);
  return 1;
}

// ==== [deletion] ================================================================================

// The end of a one-character delete: where one was removed (removed >= 0),
// the caret, with no selection, goes to the column of p. Returns removed.
int TextBox::endCharacterDelete(TextParagraph* p, int column, int removed) {
  if (removed >= 0) {
    caret_ = TextPos{p, 0, column, 0};
    anchor_ = caret_;
    relayoutFrom(p);
    invalidate(false);
  }
  if (!inserting_) editCheck();
  return removed;
}

int TextBox::deleteSelection() {
  if (!hasSelection()) return 0;
  if (!inserting_) rememberForEditCheck();
  TextPos a = caret_, b = anchor_;
  if (ComparePositions(a, b) > 0) std::swap(a, b);
  TextParagraph* first = a.paragraph;
  if (a.paragraph == b.paragraph) {
    first->text.erase(static_cast<size_t>(a.column), static_cast<size_t>(b.column - a.column));
  } else {
    first->text.resize(static_cast<size_t>(a.column));
    TextParagraph* q = first->next;
    while (q && q != b.paragraph) {
      TextParagraph* next = q->next;
      freeParagraph(q);
      q = next;
    }
    first->text.append(b.paragraph->text.substr(static_cast<size_t>(b.column)));
    freeParagraph(b.paragraph);
  }
  caret_ = TextPos{first, 0, a.column, 0};
  anchor_ = caret_;
  relayoutFrom(first);
  if (!inserting_) editCheck();
  invalidate(false);
  if (!inserting_) emitChangedIfPending();
  return 1;
}

int TextBox::deleteBackward() {
  if (!inserting_) rememberForEditCheck();
  TextParagraph* p = caret_.paragraph;
  int column = caret_.column;
  int removed = -1;
  if (column > 0) {
    removed = static_cast<unsigned char>(p->text[static_cast<size_t>(column - 1)]);
    p->text.erase(static_cast<size_t>(column - 1), 1);
    --column;
  } else if (p->prev) {
    TextParagraph* prev = p->prev;
    column = static_cast<int>(prev->text.size());
    prev->text.append(p->text);
    freeParagraph(p);
    p = prev;
    removed = 10;
  }
  return endCharacterDelete(p, column, removed);
}

int TextBox::deleteForward() {
  if (!inserting_) rememberForEditCheck();
  TextParagraph* p = caret_.paragraph;
  const int column = caret_.column;
  int removed = -1;
  if (column < static_cast<int>(p->text.size())) {
    removed = static_cast<unsigned char>(p->text[static_cast<size_t>(column)]);
    p->text.erase(static_cast<size_t>(column), 1);
  } else if (p->next) {
    TextParagraph* next = p->next;
    p->text.append(next->text);
    freeParagraph(next);
    removed = 10;
  }
  return endCharacterDelete(p, column, removed);
}

// ==== [edit check] ================================================================================

// A deletion is checked against the text just before it, like an insertion:
// what an earlier insertion remembered would take back more than the edit.
void TextBox::rememberForEditCheck() {
  if ((mode_ != kTextModeInteger && mode_ != kTextModeReal) || restoring_) return;
  getContents(&savedText_);
  savedCaret_ = caret_;
  savedAnchor_ = anchor_;
}

// A number field takes back any edit after which the text no longer reads.
void TextBox::editCheck() {
  if (restoring_) return;
  bool reads = true;
  if (mode_ == kTextModeInteger) {
    int v = 0;
    reads = getInt(&v);
  } else if (mode_ == kTextModeReal) {
    float v = 0;
    reads = getReal(&v);
  }
  if (reads) {
    changePending_ = true;
    return;
  }
  ToolkitBeep();
  restoring_ = 1;
  const int caretColumn = savedCaret_.column, anchorColumn = savedAnchor_.column;
  const std::string text = savedText_;
  const bool pending = changePending_;
  changePending_ = false;
  setContents(text.c_str());
  changePending_ = pending;
  restoring_ = 0;
  caret_ = TextPos{firstParagraph_, 0, caretColumn, 0};
  anchor_ = TextPos{firstParagraph_, 0, anchorColumn, 0};
  placePosition(&caret_);
  placePosition(&anchor_);
  invalidate(false);
}

void TextBox::emitChangedIfPending() {
  if (!changePending_) return;
  changePending_ = false;
  changed.emit();
}
