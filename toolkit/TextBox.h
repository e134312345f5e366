// TextBox: the toolkit's one text widget. A read-only label, a one-line
// entry field (free text, string, integer or real number) or a multi-line
// editor with word wrap, selection, clipboard and undo. The text is a list of
// paragraphs (bytes in the game character set, line breaks not stored), each
// broken into display rows by the window font; the box scrolls by rows.
// Number fields filter what may be typed and take back any edit after which
// the whole text no longer reads as a number.
//
// Files: TextBox.cpp (model, setters, insertion and deletion), TextBoxInput.cpp
// (keys, caret, mouse, focus, blink, clipboard), TextBoxDraw.cpp (drawing).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Signal.h"
#include "core/UndoHistory.h"
#include "toolkit/ScrollableWindow.h"

// Behaviour classes of a box.
enum TextBoxMode : int {
  kTextModeInteger = 0,
  kTextModeReal = 1,
  kTextModeString = 2,
  kTextModeMultiLine = 3,
  kTextModeSingleLine = 4,
};

// Construction types; the string field and the editable text keep undo.
enum TextBoxType : int {
  kTextLabel = 0,
  kTextSelectable = 1,
  kTextIntegerField = 2,
  kTextRealField = 3,
  kTextOneLine = 4,
  kTextStringField = 5,
  kTextEditable = 6,
};

// Where each row of a box stands between its edges.
enum class TextAlign : int32_t { Left, Centre, Right };

// One display row of a paragraph.
struct TextRow {
  int32_t start;       // offset of the first character
  int32_t end;         // offset just past the last character
  uint16_t width;      // pixels
  uint16_t indent;     // always 0
  uint16_t startStyle; // font style in force at start
  uint16_t endStyle;   // font style in force at end
};

// One line of text as entered (between line breaks).
struct TextParagraph {
  TextParagraph* prev = nullptr;
  TextParagraph* next = nullptr;
  int32_t firstRow = 0;  // display row of rows[0] over the whole text
  int32_t index = 0;     // 0 for the first paragraph
  std::string text;      // c_str() gives the terminating 0
  std::vector<TextRow> rows;  // at least one
};

// A position in the text.
struct TextPos {
  TextParagraph* paragraph = nullptr;
  int32_t row = 0;     // within the paragraph
  int32_t column = 0;  // byte offset within the paragraph
  int32_t x = 0;       // pixels from the row's start (the caret's remembered x)
};

// What draw() submits, computed without GL (client coordinates).
struct TextBoxDrawList {
  struct Highlight {
    Rect rect;
    int flags;  // SkinPainter::drawHighlight flags
  };
  struct Run {
    Rect rect;   // left/top at the pen, right = clip edge
    int style;   // font style at the start
    std::string text;
  };
  std::vector<Highlight> highlights;
  std::vector<Run> runs;
  uint32_t textColor = 0;  // 0xAABBGGRR
  bool caretShown = false;
  Rect caret;
};

class TextBox : public ScrollableWindow {
 public:
  // ---- construction -----------------------------------------------------------
  // A box of the given type, 128 pixels by lineHeight.
  TextBox(TextBoxType type, Window* parent);
  ~TextBox() override;

  // ---- contents -----------------------------------------------------------------
  // Replaces the text; in single-line modes a text the filter refuses leaves
  // the box empty (with a beep). Clears the undo history.
  void setContents(const char* text);
  void setContentsF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // One empty paragraph; clears the undo history.
  void clear();
  // The text with paragraphs joined by LF; returns the count without the LFs.
  int getContents(std::string* out) const;
  // Inserts at the end of the caret's row, dropping any selection.
  void appendText(const char* text);
  void setInt(int v);
  // Mode 0 only: an empty text or "-" reads as 0; values outside int32 fail.
  bool getInt(int* out) const;
  // Shown with as many decimals as the maximum length allows, trailing zeros cut.
  void setReal(float value);
  // Mode 1 only: empty, "-" and "." read as 0.
  bool getReal(float* out) const;
  void setMaxLength(int n) { maxLength_ = n; }
  int maxLength() const { return maxLength_; }
  void setAlignment(TextAlign a);
  TextAlign alignment() const { return alignment_; }
  bool isEditable() const { return editable_ != 0; }
  bool isSelectable() const { return selectable_ != 0; }
  bool recordsUndo() const { return recordsUndo_ != 0; }
  int mode() const { return mode_; }
  void selectAll();
  void dropSelection();
  bool hasSelection() const;
  // The selected text, paragraphs joined by LF.
  std::string selectedText() const;

  // ---- editing paths (typing, pasting, undo and the setters go through these) ----
  // Inserts at the caret after deleting the selection; 0 when refused.
  int insertText(const char* text);
  // Returns 1 when a selection was deleted.
  int deleteSelection();
  // The byte removed (10 for a joined paragraph), -1 at the start.
  int deleteBackward();
  // The byte removed (10 for a joined paragraph), -1 at the end.
  int deleteForward();
  UndoHistory& undoHistory() { return undoHistory_; }
  // Positions as paragraph index and column: caret then anchor.
  void getPositions(int32_t out[4]) const;
  void setPositions(const int32_t in[4]);

  // ---- caret and model queries -----------------------------------------------------
  // Moves the caret by columns and rows (0x1000000: to the row's end); Shift
  // extends the selection. False when a row move ran off the text.
  bool moveCaret(int columnDelta, int rowDelta);
  const TextPos& caret() const { return caret_; }
  const TextPos& anchor() const { return anchor_; }
  int rowCount() const { return rowCount_; }
  int paragraphCount() const { return paragraphCount_; }
  TextParagraph* firstParagraph() const { return firstParagraph_; }
  TextParagraph* topParagraph() const { return topParagraph_; }
  int topRow() const { return topRow_; }
  // Display row shown at the top.
  int topDisplayRow() const;
  bool caretVisible() const { return caretVisible_; }
  bool isDragging() const { return dragging_; }
  // Pixel offset of a row for the alignment.
  int alignmentOffset(const TextRow& row) const;
  void buildDrawList(TextBoxDrawList* out) const;

  // ---- signals -------------------------------------------------------------------------
  // The text changed (also for setters and no-op edits).
  Signal<> changed;
  // Enter pressed (1) or released (0) in an editable one-line box.
  Signal<int> enterKey;

  // ---- overridden operations -------------------------------------------------------------
  const char* className() const override { return "TextBox"; }
  void onFrame() override;
  void onResized() override;
  void draw() override;
  int onKey(Event* event) override;
  void onChar(Event* event) override;
  void onMouseButton(Event* event) override;
  void onFocusLost(Window* newFocus, FocusCause how) override;
  Window* onFocusGained(Window* oldFocus, FocusCause how) override;
  void onFlagsChanged(uint32_t changedBits) override;
  void onScrollY(int y) override;

 private:
  friend class TextBoxAction;

  // model (TextBox.cpp)
  TextParagraph* newParagraph(TextParagraph* after);
  void freeParagraph(TextParagraph* p);
  void freeAllParagraphs();
  void wrapParagraph(TextParagraph* p);
  void rewrapFrom(TextParagraph* p);
  void rewrapAll();
  void renumber();
  void showFromRow(int y);
  void refreshScrollRange();
  void placePosition(TextPos* pos) const;
  int xOfColumn(const TextParagraph* p, int row, int column) const;
  int columnAtX(const TextParagraph* p, int row, int x) const;
  TextParagraph* paragraphAt(int index) const;
  void scrollCaretIntoView();
  void relayoutFrom(TextParagraph* p);
  int endCharacterDelete(TextParagraph* p, int column, int removed);
  void editCheck();
  // Number fields: remembers the text and positions the edit check restores.
  void rememberForEditCheck();
  void emitChangedIfPending();
  void refreshFocusAndCursor();
  void resetPositionsToStart();
  int textLength() const;
  int insertUnchecked(const char* text);
  void setRealText(float value);
  // input (TextBoxInput.cpp)
  void typeCharacter(int ch);
  void copySelection();
  void paste();
  void cut();
  void deleteKey(bool backwards);
  void pageMove(int direction);
  void collapseSelection(bool toStart);
  bool stepRow(TextPos* pos, int delta) const;
  void selectionStep();
  bool isSingleLine() const { return mode_ != kTextModeMultiLine; }
  static int ComparePositions(const TextPos& a, const TextPos& b);

  UndoHistory undoHistory_;
  int32_t maxLength_ = 0;
  int32_t wrapWidth_ = 0;
  TextAlign alignment_ = TextAlign::Left;
  int32_t wraps_ = 0;
  int32_t editable_ = 0;
  int32_t selectable_ = 0;
  int32_t recordsUndo_ = 0;
  bool hasVerticalBar_ = false;
  int32_t mode_ = 0;
  bool caretVisible_ = false;
  double lastCaretMoveTime_ = 0;
  int32_t rowCount_ = 0;
  TextPos caret_;
  TextPos anchor_;
  TextParagraph* firstParagraph_ = nullptr;
  TextParagraph* lastParagraph_ = nullptr;
  int32_t paragraphCount_ = 0;
  TextParagraph* topParagraph_ = nullptr;
  int32_t topRow_ = 0;
  bool changePending_ = false;
  int32_t inserting_ = 0;
  bool dragging_ = false;
  int32_t dragAnchorPlaced_ = 1;
  double lastAutoScrollTime_ = 0;
  int32_t restoring_ = 0;
  int32_t ignoreMaxLength_ = 0;  // setReal's wide values
  TextPos savedCaret_;
  TextPos savedAnchor_;
  std::string savedText_;
};

// A type-0 label; with text, sized to the text's widest line by lineHeight.
TextBox* CreateLabel(Window* parent, const char* text);
// The box's text, paragraphs joined by LF ("" for a null box).
std::string FieldText(const TextBox* box);
