// Text box model: construction types, number-field filters and checks,
// paragraphs, rows and styles, setters and getters, undo sequences.
#include "TextBoxTestSupport.h"

#include "toolkit/TextBoxAction.h"

using namespace tk;

namespace {

// Uses the shared text box fixture unchanged.
class TextBoxModel : public TextBoxTest {};

TEST_F(TextBoxModel, EachConstructionTypeSelectsItsModeAndAbilities) {
  struct Case {
    TextBoxType type;
    int mode, maxLength;
    bool editable, selectable, undo, focusable;
    int cursor;
  };
  // Each row gives a type's mode, max length, whether it edits, selects and records undo, whether
  // it takes focus, and its cursor. A label is neither focusable nor shows the text cursor.
  const Case cases[] = {
      {kTextLabel, kTextModeMultiLine, 9999, false, false, false, false, 0},
      {kTextSelectable, kTextModeMultiLine, 9999, false, true, false, true, 5},
      {kTextIntegerField, kTextModeInteger, 11, true, true, false, true, 5},
      {kTextRealField, kTextModeReal, 8, true, true, false, true, 5},
      {kTextOneLine, kTextModeSingleLine, 9999, true, true, false, true, 5},
      {kTextStringField, kTextModeString, 255, true, true, true, true, 5},
      {kTextEditable, kTextModeMultiLine, 9999, true, true, true, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TextBox* box = new TextBox(c.type, nullptr);
    EXPECT_STREQ(box->className(), "TextBox");
    EXPECT_EQ(box->mode(), c.mode);
    EXPECT_EQ(box->maxLength(), c.maxLength);
    EXPECT_EQ(box->isEditable(), c.editable);
    EXPECT_EQ(box->isSelectable(), c.selectable);
    EXPECT_EQ(box->recordsUndo(), c.undo);
    EXPECT_EQ(box->testFlags(kWinFocusable) != 0, c.focusable);
    EXPECT_EQ(box->cursor(), c.cursor);
    // Every type starts at 128x12 with one paragraph on one row.
    EXPECT_EQ(box->frameSize(), (Point{128, 12}));
    EXPECT_EQ(box->paragraphCount(), 1);
    EXPECT_EQ(box->rowCount(), 1);
    // Disabled: neither focus nor the text cursor.
    box->setEnabled(false);
    EXPECT_EQ(box->testFlags(kWinFocusable), 0u);
    EXPECT_EQ(box->cursor(), 0);
    // Enabling again restores the focusable flag of the type, so a label stays unfocusable.
    box->setEnabled(true);
    EXPECT_EQ(box->testFlags(kWinFocusable) != 0, c.focusable);
    box->close();
  }
}

TEST_F(TextBoxModel, NumberFieldsFilterTypingAndTakeBackUnreadableText) {
  struct Case {
    const char* what;
    TextBoxType type;
    const char* typed;
    const char* expected;
    int beeps;
  };
  // Each refused character beeps once, and the rest keep typing. "12a" loses the a; a minus after
  // a digit, or a second minus, is refused; "2147483648" loses its last digit because the value is
  // past the int32 maximum 2147483647; a twelfth character passes the 11-character limit.
  const Case cases[] = {
      {"letter refused", kTextIntegerField, "12a", "12", 1},
      {"leading minus", kTextIntegerField, "-5", "-5", 0},
      {"trailing minus reads as nothing", kTextIntegerField, "5-", "5", 1},
      {"two minus signs", kTextIntegerField, "--", "-", 1},
      {"eleven characters fit", kTextIntegerField, "-2147483648", "-2147483648", 0},
      {"the twelfth is refused", kTextIntegerField, "-21474836480", "-2147483648", 1},
      {"beyond int32 is refused", kTextIntegerField, "2147483648", "214748364", 1},
      {"minus alone", kTextRealField, "-", "-", 0},
      {"point alone", kTextRealField, ".", ".", 0},
      {"negative real", kTextRealField, "-1.5", "-1.5", 0},
      {"second point", kTextRealField, "1.2.3", "1.23", 1},
      {"minus then point", kTextRealField, "-.", "-", 1},
      {"eight characters fit a real field", kTextRealField, "123456789", "12345678", 1},
      {"letters in a real field", kTextRealField, "1e5", "15", 1},
      {"string field takes anything up to 255", kTextStringField, "a-b.c d", "a-b.c d", 0},
  };
  // In real fields, "1.2.3" loses only the second point, "-." refuses the point after a lone
  // minus, "1e5" refuses the e, and a ninth digit passes the 8-character limit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextBox* box = make(c.type);
    ResetToolkitCounters();
    typeText(c.typed);
    EXPECT_EQ(text(box), c.expected);
    EXPECT_EQ(GetBeepCount(), c.beeps);
    // Each box is closed and stepped away before the next case.
    box->close();
    step();
  }
}

TEST_F(TextBoxModel, ARefusedCharacterStillRemovesTheSelection) {
  TextBox* box = make(kTextIntegerField);
  box->setContents("123");
  // The caret is at column 2 and the anchor at column 1, so the "2" is selected.
  const int32_t select2[4] = {0, 2, 0, 1};
  box->setPositions(select2);
  ResetToolkitCounters();
  TakeLog();
  // The x is refused with a beep, but the selected "2" is still removed. That leaves "13", the
  // caret at column 1, and one change signal.
  typeText("x");
  EXPECT_EQ(text(box), "13");
  EXPECT_EQ(GetBeepCount(), 1);
  EXPECT_EQ(box->caret().column, 1);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"changed"}));
}

TEST_F(TextBoxModel, ARefusedEditRestoresTextAndPositionsWithoutEmittingChanged) {
  TextBox* box = make(kTextIntegerField);
  typeText("57");
  const int32_t caretAt1[4] = {0, 1, 0, 1};
  box->setPositions(caretAt1);
  TakeLog();
  typeText("-");  // "5-7" does not read
  // Both the text and the caret and anchor return to column 1, and no change is signalled.
  EXPECT_EQ(text(box), "57");
  EXPECT_EQ(box->caret().column, 1);
  EXPECT_EQ(box->anchor().column, 1);
  EXPECT_TRUE(TakeLog().empty());
}

// A deletion that leaves an unreadable number is taken back to the text just
// before that deletion, not to the text before some earlier insertion.
TEST_F(TextBoxModel, ARefusedDeletionRestoresTheTextBeforeTheDeletion) {
  struct Case {
    const char* what;
    bool viaSetter;     // contents from setContents, else typed
    const char* start;
    int32_t positions[4];
    int key;
  };
  const Case cases[] = {
      {"backspace after typing", false, "-1.", {0, 2, 0, 2}, kKeyBackspaceCode},
      {"delete after typing", false, "-1.", {0, 1, 0, 1}, kKeyDeleteCode},
      {"selection after typing", false, "-1.", {0, 1, 0, 2}, kKeyBackspaceCode},
      {"backspace after a setter", true, "-1.", {0, 2, 0, 2}, kKeyBackspaceCode},
      {"delete after a setter", true, "-1.", {0, 1, 0, 1}, kKeyDeleteCode},
  };
  // Each deletion removes the "1" from "-1.": backspace at column 2, delete at column 1, or the
  // selection from 1 to 2. The result "-." is refused, so typed and setter-filled starts both
  // return to "-1." with their positions, one beep and no change signal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextBox* box = make(kTextRealField);
    if (c.viaSetter) box->setContents(c.start);
    else typeText(c.start);
    ASSERT_EQ(text(box), c.start);
    box->setPositions(c.positions);
    ResetToolkitCounters();
    TakeLog();
    pressKey(c.key);  // "-." does not read
    EXPECT_EQ(text(box), c.start);
    EXPECT_EQ(GetBeepCount(), 1);
    EXPECT_EQ(box->caret().column, c.positions[1]);
    EXPECT_EQ(box->anchor().column, c.positions[3]);
    EXPECT_TRUE(TakeLog().empty());
    box->close();
    step();
  }
}

TEST_F(TextBoxModel, PastingCrLfMakesTwoParagraphsReadBackWithOneLineFeed) {
  TextBox* box = make(kTextEditable, 200, 100);
  box->insertText("a\r\nb");
  std::string s;
  // getContents fills s with the paragraphs joined by one line feed; the CR LF pair makes only a
  // single break.
  EXPECT_EQ(box->getContents(&s), 2);
  EXPECT_EQ(s, "a\nb");
  EXPECT_EQ(box->paragraphCount(), 2);
  struct Case {
    const char* in;
    const char* out;
    int paragraphs;
  };
  // A lone CR also breaks. In "x\r\r\ny\n" the CR and the CR LF give two breaks, and the trailing
  // LF opens a fourth, empty paragraph. Empty text is one paragraph.
  const Case cases[] = {{"x\ry", "x\ny", 2}, {"x\n\ny", "x\n\ny", 3}, {"x\r\r\ny\n", "x\n\ny\n", 4}, {"", "", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    box->setContents(c.in);
    EXPECT_EQ(text(box), c.out);
    EXPECT_EQ(box->paragraphCount(), c.paragraphs);
  }
}

TEST_F(TextBoxModel, BackspaceAtTheStartOfAParagraphJoinsItToThePreviousOne) {
  TextBox* box = make(kTextEditable, 200, 100);
  box->setContents("abc\ndef");
  const int32_t start2[4] = {1, 0, 1, 0};
  box->setPositions(start2);
  // deleteBackward returns what it removed: 10, a line feed, for the paragraph join; a character
  // code such as 'f' otherwise; and -1 when nothing lies before the caret.
  EXPECT_EQ(box->deleteBackward(), 10);
  EXPECT_EQ(text(box), "abcdef");
  // The caret lands where the joined paragraph began, at column 3 after "abc".
  EXPECT_EQ(box->caret().column, 3);
  EXPECT_EQ(box->caret().paragraph, box->firstParagraph());
  // At the very start nothing happens.
  const int32_t origin[4] = {0, 0, 0, 0};
  box->setPositions(origin);
  EXPECT_EQ(box->deleteBackward(), -1);
  const int32_t end[4] = {0, 6, 0, 6};
  box->setPositions(end);
  // At the very end, deleteForward finds nothing and returns -1.
  EXPECT_EQ(box->deleteForward(), -1);
  EXPECT_EQ(box->deleteBackward(), 'f');
  EXPECT_EQ(text(box), "abcde");
}

TEST_F(TextBoxModel, DeletingASelectionAcrossParagraphsKeepsTheOuterParts) {
  TextBox* box = make(kTextEditable, 200, 100);
  box->setContents("one\ntwo\nthree\nfour");
  const int32_t sel[4] = {2, 2, 0, 1};  // caret in "three" after "th", anchor after "o"
  box->setPositions(sel);
  EXPECT_EQ(box->selectedText(), "ne\ntwo\nth");
  EXPECT_EQ(box->deleteSelection(), 1);
  // The "o" before the selection and the "ree" after it join into one paragraph. Four paragraphs
  // become two, with the caret at the selection's start, column 1.
  EXPECT_EQ(text(box), "oree\nfour");
  EXPECT_EQ(box->paragraphCount(), 2);
  EXPECT_EQ(box->caret().column, 1);
  EXPECT_FALSE(box->hasSelection());
}

TEST_F(TextBoxModel, UndoAndRedoStepThroughTypingOverASelection) {
  TextBox* box = make(kTextStringField);
  box->setContents("xyz");
  box->selectAll();
  // Typing "a" over the selection replaces it in one undo step, so undoing it brings back "xyz"
  // with its selection; "b" is a step of its own.
  typeText("ab");
  struct Step {
    const char* what;
    int key;  // 'Z' undo, 'Y' redo
    const char* expected;
    bool selected;
  };
  const Step steps[] = {
      {"undo b", 'Z', "a", false},   {"undo a", 'Z', "xyz", true}, {"nothing left", 'Z', "xyz", true},
      {"redo a", 'Y', "a", false},   {"redo b", 'Y', "ab", false}, {"nothing newer", 'Y', "ab", false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    pressKey(s.key, true);
    EXPECT_EQ(text(box), s.expected);
    EXPECT_EQ(box->hasSelection(), s.selected);
  }
  // After the last redo, no text is selected.
  EXPECT_EQ(box->selectedText(), "");
}

TEST_F(TextBoxModel, UndoRestoresDeletionsAndPastesInAMultiLineBox) {
  TextBox* box = make(kTextEditable, 200, 100);
  box->setContents("ab\ncd");
  g_clipboard = "X\r\nY";
  // The clipboard is marked as holding a two-paragraph text in CR LF form.
  g_clipboardHolds = true;
  const int32_t at1[4] = {0, 1, 0, 1};
  box->setPositions(at1);
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* expected;
  };
  // Pasting at 0:1 gives "aX\nYb\ncd"; backspace removes the Y; End then Delete at the end of "b"
  // joins "cd"; the undos go back in reverse order, and the redo restores the paste.
  const std::vector<Step> steps = {
      {"paste", [&] { pressKey('V', true); }, "aX\nYb\ncd"},
      {"backspace", [&] { pressKey(kKeyBackspaceCode); }, "aX\nb\ncd"},
      {"delete joins", [&] { pressKey(kKeyEndCode); pressKey(kKeyDeleteCode); }, "aX\nbcd"},
      {"undo delete", [&] { pressKey('Z', true); }, "aX\nb\ncd"},
      {"undo backspace", [&] { pressKey('Z', true); }, "aX\nYb\ncd"},
      {"undo paste", [&] { pressKey('Z', true); }, "ab\ncd"},
      {"redo paste", [&] { pressKey('Y', true); }, "aX\nYb\ncd"},
      {"cut the paste", [&] { box->selectAll(); pressKey('X', true); }, ""},
      {"undo cut", [&] { pressKey('Z', true); }, "aX\nYb\ncd"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(text(box), s.expected);
  }
  // Cutting everything copied the whole text in CR LF form.
  EXPECT_EQ(g_clipboard, "aX\r\nYb\r\ncd");
}

TEST_F(TextBoxModel, SetRealShowsAsManyDecimalsAsTheLengthAllows) {
  TextBox* box = make(kTextRealField);
  struct Case {
    float value;
    const char* shown;
  };
  const Case cases[] = {
      {3.14159f, "3.14159"}, {12.5f, "12.5"},   {0.0f, "0.0"},         {123456.0f, "123456"},
      {120000.0f, "120000"}, {-5.0f, "-5.0"},   {0.25f, "0.25"},       {-0.5f, "-0.5"},
      // Too wide for decimals: shown whole, never left empty.
      {1234567.0f, "1234567"}, {-99999.5f, "-100000"}, {12345678.0f, "12345678"}, {1e10f, "10000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ResetToolkitCounters();
    TakeLog();
    // setReal may show more characters than the 8 that typing allows (1e10 shows 11) without a
    // beep. It signals one change and leaves the caret at column 0.
    box->setReal(c.value);
    EXPECT_EQ(text(box), c.shown);
    EXPECT_EQ(GetBeepCount(), 0);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"changed"}));
    EXPECT_EQ(box->caret().column, 0);
    float back = -1;
    // Every shown text reads back through getReal.
    EXPECT_TRUE(box->getReal(&back));
  }
}

TEST_F(TextBoxModel, GettersReadOnlyTheirOwnModeAndRejectIntegersBeyond32Bits) {
  TextBox* integer = make(kTextIntegerField);
  TextBox* real = make(kTextRealField);
  int i = -1;
  float f = -1;
  // An empty integer field reads as 0, and each getter fails on the other number mode.
  EXPECT_TRUE(integer->getInt(&i));
  EXPECT_EQ(i, 0);
  EXPECT_FALSE(integer->getReal(&f));
  EXPECT_FALSE(real->getInt(&i));
  struct Case {
    const char* text;
    bool reads;
    int value;
  };
  // A lone minus reads as 0, and both int32 limits read back exactly.
  const Case cases[] = {{"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN}, {"-", true, 0},
                        {"42", true, 42}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    integer->setContents(c.text);
    EXPECT_EQ(integer->getInt(&i), c.reads);
    EXPECT_EQ(i, c.value);
  }
  // "99999999999" fits the 11 characters but not int32: refused whole.
  ResetToolkitCounters();
  integer->setContents("99999999999");
  EXPECT_EQ(text(integer), "");
  EXPECT_EQ(GetBeepCount(), 1);
  // setInt writes the value as text.
  integer->setInt(-17);
  EXPECT_EQ(text(integer), "-17");
}

TEST_F(TextBoxModel, SetContentsInASingleLineModeRefusesLineBreaksAndTabsWhole) {
  TextBox* box = make(kTextOneLine);
  ResetToolkitCounters();
  // The tab and the line break are each refused whole, with one beep each.
  box->setContents("a\tb");
  EXPECT_EQ(text(box), "");
  box->setContents("a\nb");
  EXPECT_EQ(text(box), "");
  EXPECT_EQ(GetBeepCount(), 2);
  box->setContents("fine");
  EXPECT_EQ(text(box), "fine");
  box->setMaxLength(3);  // the current text stays
  EXPECT_EQ(text(box), "fine");
}

TEST_F(TextBoxModel, ReadOnlyBoxesTakeNoTypingButTheSettersStillFillThem) {
  TextBox* box = make(kTextSelectable, 200, 100);
  box->setContents("log line");
  // Typing, Enter, Tab and Backspace all leave the read-only text alone, while appendText still
  // adds a paragraph.
  typeText("xy");
  pressKey(kKeyEnterCode);
  pressKey(kKeyTabCode);
  pressKey(kKeyBackspaceCode);
  EXPECT_EQ(text(box), "log line");
  box->appendText("\nmore");
  EXPECT_EQ(text(box), "log line\nmore");
  // insertText returns 0 on the read-only box.
  EXPECT_EQ(box->insertText("z"), 0);
}

TEST_F(TextBoxModel, AppendTextGoesToTheEndOfTheCaretRowDroppingTheSelection) {
  TextBox* box = make(kTextSelectable, 200, 100);
  box->setContents("first\nsecond");
  const int32_t sel[4] = {0, 2, 1, 3};
  // The caret is at 0:2 and the anchor at 1:3.
  box->setPositions(sel);
  TakeLog();
  box->appendText("!");
  // The text lands after "second", the end of the last paragraph; the selection is dropped and one
  // change is signalled.
  EXPECT_EQ(text(box), "first\nsecond!");
  EXPECT_FALSE(box->hasSelection());
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"changed"}));
}

TEST_F(TextBoxModel, RowsWrapAtTheClientWidthAndCarryStylesAcrossParagraphs) {
  // Type 6: 200 wide, 100 high: a vertical bar of 14, so rows wrap at 186 px.
  TextBox* box = make(kTextEditable, 200, 100);
  EXPECT_EQ(box->clientWidth(), 186);
  // 31 characters of 6 px = 186 px fit; the 32nd wraps after the last blank.
  box->setContents("aaaaaaaaaa bbbbbbbbbb cccccccccc dddd");
  const TextParagraph* p = box->firstParagraph();
  ASSERT_EQ(p->rows.size(), 2u);
  EXPECT_EQ(p->rows[0].start, 0);
  // Row 0 holds 22 characters, including the blank it breaks after, but its width of 126 counts
  // only 21 of them. Row 1 holds the remaining 15 characters at 90 px.
  EXPECT_EQ(p->rows[0].end, 22);
  EXPECT_EQ(p->rows[0].width, 126);
  EXPECT_EQ(p->rows[1].start, 22);
  EXPECT_EQ(p->rows[1].end, 37);
  EXPECT_EQ(p->rows[1].width, 90);
  EXPECT_EQ(box->rowCount(), 2);
  // Bold (style 1, 7 px) set in the first paragraph carries into the next.
  box->setContents("x|by\nzz\n|pw");
  const TextParagraph* a = box->firstParagraph();
  ASSERT_NE(a->next, nullptr);
  EXPECT_EQ(a->rows[0].endStyle, 1);
  EXPECT_EQ(a->next->rows[0].startStyle, 1);
  // "zz" in bold is 2 × 7 = 14 px.
  EXPECT_EQ(a->next->rows[0].width, 14);
  EXPECT_EQ(a->next->next->rows[0].startStyle, 1);
  // The escape before "pw" ends bold inside the third paragraph.
  EXPECT_EQ(a->next->next->rows[0].endStyle, 0);
  // Removing the escape re-wraps the following paragraphs in plain style.
  const int32_t afterX[4] = {0, 1, 0, 3};
  box->setPositions(afterX);
  box->deleteSelection();
  EXPECT_EQ(a->next->rows[0].startStyle, 0);
  // Plain "zz" is 2 × 6 = 12 px.
  EXPECT_EQ(a->next->rows[0].width, 12);
  // A narrower box re-wraps and keeps the caret on its column.
  box->setContents("aaaa bbbb cccc");
  const int32_t endPos[4] = {0, 14, 0, 14};
  box->setPositions(endPos);
  // A 60-px client width fits ten characters, so "aaaa bbbb cccc" wraps before "cccc". The caret
  // at column 14 lands on row 1 at x 4 × 6 = 24.
  box->setSize(14 + 60, 100);
  EXPECT_EQ(box->firstParagraph()->rows.size(), 2u);
  EXPECT_EQ(box->caret().row, 1);
  EXPECT_EQ(box->caret().x, 24);
}

TEST_F(TextBoxModel, ScrollingToARowAtAParagraphBoundaryShowsThatParagraphFirst) {
  TextBox* box = make(kTextEditable, 200, 12 * 3 + 6);  // three rows in view
  box->setContents("p0\np1\np2\np3\np4\np5");
  // 42 px gives three 12-px rows in view, against six rows of content.
  EXPECT_EQ(box->viewHeight(), 3);
  EXPECT_EQ(box->contentHeight(), 6);
  box->scrollToY(1);
  ASSERT_NE(box->topParagraph(), nullptr);
  // Scroll row 1 is the first row of paragraph 1.
  EXPECT_EQ(box->topParagraph()->index, 1);
  EXPECT_EQ(box->topRow(), 0);
  TextBoxDrawList list;
  box->buildDrawList(&list);
  ASSERT_EQ(list.runs.size(), 4u);  // rows start at 0, 12, 24 and 36 of 42 px
  EXPECT_EQ(list.runs[0].text, "p1");
  EXPECT_EQ(list.runs[3].text, "p4");
  box->scrollToY(99);
  // Scrolling is clamped to 6 - 3 = 3.
  EXPECT_EQ(box->scrollY(), 3);
  EXPECT_EQ(box->topParagraph()->index, 3);
  // Deleting the paragraphs under the top keeps a valid top.
  box->selectAll();
  box->deleteSelection();
  // After everything is deleted, the top paragraph is the first again, at scroll 0.
  EXPECT_EQ(box->topParagraph(), box->firstParagraph());
  EXPECT_EQ(box->scrollY(), 0);
}

TEST_F(TextBoxModel, SettersEmitChangedOnceAndClearTheUndoHistory) {
  TextBox* box = make(kTextStringField);
  typeText("ab");
  // The typing recorded undo steps.
  EXPECT_NE(box->undoHistory().current(), box->undoHistory().first());
  TakeLog();
  box->setContents("new");
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"changed"}));
  // The setter signals once and leaves nothing to undo.
  EXPECT_EQ(box->undoHistory().undo(), 0);
  box->clear();
  // clear() empties the text without a change signal.
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_EQ(text(box), "");
  box->setContentsF("%d-%s", 7, "x");
  EXPECT_EQ(text(box), "7-x");
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"changed"}));
}

TEST_F(TextBoxModel, ALabelSizesItselfToItsText) {
  TextBox* label = CreateLabel(nullptr, "two\nlines!");
  // The 36-px width is the six 6-px characters of "lines!".
  EXPECT_EQ(label->frameSize(), (Point{36, 12}));
  EXPECT_EQ(text(label), "two\nlines!");
  // A label has no view rows and does not take the focus.
  EXPECT_EQ(label->viewHeight(), 0);
  EXPECT_EQ(label->testFlags(kWinFocusable), 0u);
}

}  // namespace
