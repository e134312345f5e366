// Text box input through the event queue: caret keys, Enter, focus changes,
// the clipboard, mouse selection with the modal drag loop, caret blink, and
// the draw data.
#include "TextBoxTestSupport.h"

#include <algorithm>

using namespace tk;

namespace {

// Tests here drive text boxes through posted key and mouse events. The helpers read and set the
// caret and the anchor.
class TextBoxInput : public TextBoxTest {
 protected:
  // Caret and anchor as "p:c/p:c".
  static std::string where(TextBox* box) {
    // The caret comes first and the anchor second; equal halves mean there is no selection.
    const TextPos& c = box->caret();
    const TextPos& a = box->anchor();
    return std::to_string(c.paragraph->index) + ":" + std::to_string(c.column) + "/" +
           std::to_string(a.paragraph->index) + ":" + std::to_string(a.column);
  }
  static void place(TextBox* box, int p, int c) {
    // setPositions takes caret paragraph, caret column, anchor paragraph, anchor column. Repeating
    // the pair collapses any selection at p:c.
    const int32_t pos[4] = {p, c, p, c};
    box->setPositions(pos);
  }
};

TEST_F(TextBoxInput, CaretKeysFollowTheMovementRules) {
  // The table below is replayed in order, and each step starts where the previous one left the
  // caret.
  TextBox* box = make(kTextEditable, 200, 126);
  box->setContents("hello world\nab\nsecond line");
  place(box, 0, 8);
  struct Step {
    const char* what;
    int key;
    bool shift;
    const char* expected;
  };
  // From 0:8, Down lands at column 2 because "ab" is shorter. The remembered x brings the next
  // Down back to column 8 on "second line", and Up or Down on an edge row leaves the caret where
  // it is.
  const Step steps[] = {
      {"down keeps x past a short row", kKeyDownCode, false, "1:2/1:2"},
      {"down again returns to x", kKeyDownCode, false, "2:8/2:8"},
      {"down at the last row fails", kKeyDownCode, false, "2:8/2:8"},
      {"up", kKeyUpCode, false, "1:2/1:2"},
      {"up", kKeyUpCode, false, "0:8/0:8"},
      {"up at the top fails", kKeyUpCode, false, "0:8/0:8"},
      {"home", kKeyHomeCode, false, "0:0/0:0"},
      {"end", kKeyEndCode, false, "0:11/0:11"},
      {"right at a row end goes to the next row", kKeyRightCode, false, "1:0/1:0"},
      {"left at a row start goes to the previous end", kKeyLeftCode, false, "0:11/0:11"},
      {"left", kKeyLeftCode, false, "0:10/0:10"},
      {"shift+left extends", kKeyLeftCode, true, "0:9/0:10"},
      {"shift+left extends more", kKeyLeftCode, true, "0:8/0:10"},
      {"left collapses to the start and moves on", kKeyLeftCode, false, "0:7/0:7"},
      {"shift+right", kKeyRightCode, true, "0:8/0:7"},
      {"right collapses to the end and moves on", kKeyRightCode, false, "0:9/0:9"},
      {"shift+end", kKeyEndCode, true, "0:11/0:9"},
      {"home collapses to the start first", kKeyHomeCode, false, "0:0/0:0"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    pressKey(s.key, false, s.shift);
    EXPECT_EQ(where(box), s.expected);
  }
}

TEST_F(TextBoxInput, UpAndDownActAsHomeAndEndInOneLineBoxes) {
  TextBox* box = make(kTextOneLine);
  box->setContents("abcdef");
  place(box, 0, 3);
  // In a one-line box Down jumps to the end, column 6, and Up jumps to the start.
  pressKey(kKeyDownCode);
  EXPECT_EQ(where(box), "0:6/0:6");
  pressKey(kKeyUpCode);
  EXPECT_EQ(where(box), "0:0/0:0");
  pressKey(kKeyPageDownCode);  // no view: nothing
  EXPECT_EQ(where(box), "0:0/0:0");
}

TEST_F(TextBoxInput, PageDownInATenRowViewMovesNineRows) {
  TextBox* box = make(kTextEditable, 200, 126);
  // 126 px gives ten 12-px rows of view.
  ASSERT_EQ(box->viewHeight(), 10);
  std::string lines;
  // Thirty short paragraphs, r0 to r29, one row each.
  for (int i = 0; i < 30; ++i) lines += (i ? "\nr" : "r") + std::to_string(i);
  box->setContents(lines.c_str());
  struct Step {
    int key;
    int paragraph, scrollY;
  };
  // Each Page key moves the caret nine rows, one fewer than the view. 0→9 needs no scroll; 9→18
  // scrolls the view to 9; 18→9 leaves the scroll at 9 because row 9 is already the top row; 9→0
  // scrolls back to 0; a further Page Up stays at 0.
  const Step steps[] = {{kKeyPageDownCode, 9, 0}, {kKeyPageDownCode, 18, 9}, {kKeyPageUpCode, 9, 9},
                        {kKeyPageUpCode, 0, 0},   {kKeyPageUpCode, 0, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.paragraph);
    pressKey(s.key);
    EXPECT_EQ(box->caret().paragraph->index, s.paragraph);
    EXPECT_EQ(box->scrollY(), s.scrollY);
  }
  // The caret row stays in view when walking down the last visible row.
  place(box, 9, 0);
  // Row 9 is the bottom row of a view scrolled to 0, so stepping down to row 10 scrolls by exactly
  // one row.
  box->scrollToY(0);
  pressKey(kKeyDownCode);
  EXPECT_EQ(box->scrollY(), 1);
}

TEST_F(TextBoxInput, EnterSignalsInOneLineEditableBoxesAndStartsAParagraphInEditors) {
  TextBox* field = make(kTextStringField);
  field->setContents("keep");
  TakeLog();
  // Enter's down and up each reach the log as separate signals, and the single-line text is not
  // touched.
  key(kKeyEnterCode, 1);
  step();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"enter 1"}));
  key(kKeyEnterCode, 0);
  step();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"enter 0"}));
  EXPECT_EQ(text(field), "keep");

  TextBox* editor = make(kTextEditable, 200, 100);
  editor->setContents("ab");
  place(editor, 0, 1);
  TakeLog();
  // Enter splits "ab" at column 1 into two paragraphs, puts the caret at the start of the second,
  // and signals one change.
  pressKey(kKeyEnterCode);
  EXPECT_EQ(text(editor), "a\nb");
  EXPECT_EQ(where(editor), "1:0/1:0");
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"changed"}));
}

TEST_F(TextBoxInput, KeysOutsideTheTableReachTheParentAndLettersAreConsumed) {
  ProbeWindow* editor = new ProbeWindow(kWinVisible, nullptr, "editor");
  editor->setBounds(50, 50, 400, 300);
  // The box is a child of the probe, so keys the box does not keep reach the probe's log.
  TextBox* box = new TextBox(kTextOneLine, editor);
  box->setBounds(10, 10, 200, 12);
  box->setFocus();
  step();
  TakeLog();
  pressKey('S', true);  // Ctrl+S goes on to the editor
  pressKey('A');        // a bare A is consumed
  pressKey(98);         // F1 goes on
  // The Ctrl+S pair arrives nested inside the 120 pair. For A, only the up event arrives because
  // the box takes the down. F1 arrives whole.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"editor:key 120 down", "editor:key 83 down", "editor:key 83 up",
                                                 "editor:key 120 up", "editor:key 65 up", "editor:key 98 down",
                                                 "editor:key 98 up"}));
}

TEST_F(TextBoxInput, LosingTheFocusByMouseOrKeyboardNormalisesNumberFields) {
  ProbeWindow* other = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "other");
  // other lies well away from the boxes, at 500,0.
  other->setBounds(500, 0, 50, 50);
  struct Case {
    const char* what;
    TextBoxType type;
    const char* content;
    FocusCause how;
    const char* expected;
  };
  // Empty number fields are filled with a zero when the focus leaves by mouse or keyboard, but not
  // when code moves it. A lone minus, a real value and a string field's text are left as they are.
  const Case cases[] = {
      {"empty real by mouse", kTextRealField, "", FocusCause::MousePress, "0.0"},
      {"empty integer by keyboard", kTextIntegerField, "", FocusCause::Keyboard, "0"},
      {"empty real by code", kTextRealField, "", FocusCause::Program, ""},
      {"a minus reads", kTextIntegerField, "-", FocusCause::MousePress, "-"},
      {"a value stays", kTextRealField, "2.5", FocusCause::Keyboard, "2.5"},
      {"a string stays", kTextStringField, "", FocusCause::MousePress, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextBox* box = make(c.type);
    box->setContents(c.content);
    box->setFocus();
    other->setFocus(c.how);
    EXPECT_EQ(text(box), c.expected);
    // Each case closes its box and steps before the next case makes a new one.
    box->close();
    step();
  }
  // One-line boxes show their start again.
  TextBox* box = make(kTextStringField);
  box->setContents("abcdef");
  // The caret is placed inside the text, at column 4, to show that it returns to 0:0 when the
  // focus leaves by mouse.
  place(box, 0, 4);
  other->setFocus(FocusCause::MousePress);
  EXPECT_EQ(where(box), "0:0/0:0");
}

TEST_F(TextBoxInput, GainingTheFocusByKeyboardSelectsAll) {
  ProbeWindow* other = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "other");
  TextBox* box = make(kTextStringField);
  box->setContents("abc");
  // The focus is moved away first each time, so the box really gains the focus again.
  other->setFocus();
  box->setFocus(FocusCause::MousePress);
  EXPECT_FALSE(box->hasSelection());
  other->setFocus();
  box->setFocus(FocusCause::Keyboard);
  EXPECT_EQ(box->selectedText(), "abc");
}

TEST_F(TextBoxInput, CopyJoinsParagraphsWithCrLfAndPasteRespectsSingleLineModes) {
  TextBox* box = make(kTextSelectable, 200, 100);
  box->setContents("a\nb");
  box->selectAll();
  // The box is read-only, but copying still works and puts CR LF between paragraphs.
  pressKey('C', true);
  EXPECT_EQ(g_clipboard, "a\r\nb");
  pressKey('X', true);  // read-only: copied, not cut
  EXPECT_EQ(text(box), "a\nb");

  TextBox* field = make(kTextOneLine);
  field->setContents("xy");
  ResetToolkitCounters();
  // The clipboard still holds the two-paragraph copy. A line break pasted into a one-line field is
  // refused with one beep.
  pressKey('V', true);
  EXPECT_EQ(text(field), "xy");
  EXPECT_EQ(GetBeepCount(), 1);
  g_clipboard = "pasted";
  field->selectAll();
  TakeLog();
  // With the whole text selected, the paste replaces it and signals one change.
  pressKey('V', true);
  EXPECT_EQ(text(field), "pasted");
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"changed"}));
}

TEST_F(TextBoxInput, ADragSelectsFromThePressToTheRelease) {
  TextBox* box = make(kTextEditable, 200, 126);
  box->setContents("hello world");
  const Point origin = box->clientOrigin();
  // The script entries run inside the modal loop that the press starts: first a move to 48 px in,
  // then a log of the positions mid-drag, then the release.
  script.push_back([&] { move(origin.x + 48, origin.y + 5); });
  script.push_back([&] { g_log.push_back("during " + where(box)); });
  script.push_back([&] { release(); });
  move(origin.x + 13, origin.y + 5);
  // The press at 13 px in sets the anchor at column 2. The move to 48 px puts the caret at column
  // 8, which selects "llo wo".
  press();
  step();  // the press runs the box modally until the release
  EXPECT_FALSE(box->isDragging());
  EXPECT_EQ(where(box), "0:8/0:2");
  EXPECT_EQ(box->selectedText(), "llo wo");
  EXPECT_EQ(TopModalEntry().window, nullptr);
  const std::vector<std::string> log = TakeLog();
  // The mid-drag log shows that the selection is updated while dragging, not only at the release.
  EXPECT_NE(std::find(log.begin(), log.end(), "during 0:8/0:2"), log.end());
}

TEST_F(TextBoxInput, ShiftClickExtendsTheSelectionFromTheAnchor) {
  TextBox* box = make(kTextSelectable, 200, 126);
  box->setContents("hello world");
  place(box, 0, 2);
  const Point origin = box->clientOrigin();
  // Shift is held through the click, so the click extends from the anchor placed at column 2.
  key(kKeyShiftCode, 1);
  click(origin.x + 48, origin.y + 5);
  key(kKeyShiftCode, 0);
  step();
  EXPECT_EQ(where(box), "0:8/0:2");
  // A plain click collapses at the click.
  click(origin.x + 30, origin.y + 5);
  EXPECT_EQ(where(box), "0:5/0:5");
}

TEST_F(TextBoxInput, DraggingBelowTheBoxScrollsEveryThirtiethOfASecond) {
  TextBox* box = make(kTextEditable, 200, 126);
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += (i ? "\nr" : "r") + std::to_string(i);
  box->setContents(lines.c_str());
  const Point origin = box->clientOrigin();
  std::vector<int> scrolls;
  auto record = [&] { scrolls.push_back(box->scrollY()); };
  // Each record runs before the next clock step, so the values are the scroll after the move (0),
  // after 0.01 s, less than a thirtieth (0), and after each of the two 0.05-s steps (3, then 6).
  script.push_back([&] { move(origin.x + 5, origin.y + 126 + 20); });  // 146 px: 12 rows down
  script.push_back([&] { record(); g_now += 0.01; });
  script.push_back([&] { record(); g_now += 0.05; });
  script.push_back([&] { record(); g_now += 0.05; });
  script.push_back([&] { record(); release(); });
  move(origin.x + 5, origin.y + 5);
  press();
  step();
  EXPECT_EQ(scrolls, (std::vector<int>{0, 0, 3, 6}));
  // The anchor stays in the paragraph of the press, while the caret follows the pointer through
  // the scrolled rows.
  EXPECT_EQ(box->anchor().paragraph->index, 0);
  EXPECT_EQ(box->caret().paragraph->index, 15);
}

TEST_F(TextBoxInput, TheCaretBlinksInHalfSecondsAfterStayingOnForHalfASecond) {
  TextBox* box = make(kTextStringField);
  g_now = 100.0;
  // The key at 100.0 counts as a caret movement, which restarts the blink with the caret shown.
  pressKey(kKeyEndCode);  // a movement at 100.0
  struct Case {
    double now;
    bool visible;
  };
  // After the movement the caret is shown until 101.0, hidden until 101.5, shown until 102.0 and
  // hidden after that, so at 102.1 it is off.
  const Case cases[] = {{100.2, true}, {100.6, true}, {101.0, false}, {101.49, false}, {101.5, true}, {102.1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    g_now = c.now;
    step();
    EXPECT_EQ(box->caretVisible(), c.visible);
  }
  pressKey(kKeyHomeCode);  // moved at 102.1: on again
  EXPECT_TRUE(box->caretVisible());
  g_now = 102.3;
  step();
  // 102.3 is still within half a second of the move at 102.1.
  EXPECT_TRUE(box->caretVisible());
  ProbeWindow* other = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "other");
  // Once the focus leaves the box, its caret is no longer shown.
  other->setFocus();
  g_now = 103.5;
  step();
  EXPECT_FALSE(box->caretVisible());
}

TEST_F(TextBoxInput, TheDrawListHighlightsTheSelectionAndPlacesTheCaret) {
  TextBox* box = make(kTextEditable, 200, 126);
  box->setContents("abc\n\ndef");
  const int32_t sel[4] = {2, 2, 0, 1};  // caret after "de", anchor after "a"
  box->setPositions(sel);
  step();
  TextBoxDrawList list;
  box->buildDrawList(&list);
  // There is one highlight for each paragraph the selection touches.
  ASSERT_EQ(list.highlights.size(), 3u);
  EXPECT_EQ(list.highlights[0].rect, (Rect{6, 0, 26, 12}));  // to the row's end + 8
  EXPECT_EQ(list.highlights[1].rect, (Rect{0, 12, 8, 24}));  // the empty paragraph's line break
  EXPECT_EQ(list.highlights[2].rect, (Rect{0, 24, 12, 36}));
  // Flags 3 mark a selection in a focused box; the unfocused case further on gets 2.
  EXPECT_EQ(list.highlights[0].flags, 3);
  // The empty middle paragraph gives no run, so there are two runs.
  ASSERT_EQ(list.runs.size(), 2u);
  EXPECT_EQ(list.runs[1].text, "def");
  EXPECT_EQ(list.runs[1].rect, (Rect{0, 24, 18, 36}));
  // Enabled text is white; disabling the box turns it grey below.
  EXPECT_EQ(list.textColor, 0xFFFFFFFFu);
  EXPECT_TRUE(list.caretShown);
  // A 1-px caret sits after "de", at 2 × 6 = 12, on the third row from y 24 to 36.
  EXPECT_EQ(list.caret, (Rect{12, 24, 13, 36}));

  // A selection ending at the start of a row away from the caret marks its line break.
  const int32_t toStart[4] = {0, 3, 2, 0};
  box->setPositions(toStart);
  box->buildDrawList(&list);
  ASSERT_EQ(list.highlights.size(), 3u);
  // With the caret at 0:3 and the anchor at 2:0, the last highlight is only the 8-px line-break
  // mark at the start of "def".
  EXPECT_EQ(list.highlights[2].rect, (Rect{0, 24, 8, 36}));

  box->setAlignment(TextAlign::Centre);  // (186 - 18) / 2
  box->dropSelection();
  box->buildDrawList(&list);
  EXPECT_TRUE(list.highlights.empty());
  // "abc" is 18 px wide in the 186-px client area, so centred text starts at 84 and right-aligned
  // text at 167.
  EXPECT_EQ(list.runs[0].rect.left, 84);
  box->setAlignment(TextAlign::Right);  // 186 - 18 - 1
  box->buildDrawList(&list);
  EXPECT_EQ(list.runs[0].rect.left, 167);

  box->setEnabled(false);
  // A disabled box draws grey text and no caret.
  box->buildDrawList(&list);
  EXPECT_EQ(list.textColor, 0xFF808080u);
  EXPECT_FALSE(list.caretShown);
}

TEST_F(TextBoxInput, UnfocusedSelectionsAreGreyAndLabelsNeverTakeTheFocus) {
  ProbeWindow* other = new ProbeWindow(kWinVisible | kWinFocusable, nullptr, "other");
  other->setBounds(500, 0, 50, 50);
  TextBox* box = make(kTextSelectable, 200, 60);
  box->setContents("abc");
  box->selectAll();
  other->setFocus();
  TextBoxDrawList list;
  box->buildDrawList(&list);
  ASSERT_EQ(list.highlights.size(), 1u);
  EXPECT_EQ(list.highlights[0].flags, 2);

  TextBox* label = CreateLabel(nullptr, "label");
  label->setBounds(300, 300, 60, 12);
  step();
  // The label never takes the focus, so a click on it leaves the focus with other and starts no
  // drag and no modal loop.
  click(310, 305);
  EXPECT_EQ(TheWindowSystem().focus, other);
  EXPECT_FALSE(label->isDragging());
  EXPECT_EQ(TopModalEntry().window, nullptr);
}

TEST_F(TextBoxInput, ABoxClosedDuringItsDragLoopEndsTheLoopSafely) {
  TextBox* box = make(kTextEditable, 200, 126);
  box->setContents("hello");
  const Point origin = box->clientOrigin();
  // The first script entry closes the box inside its own drag loop; the second must never run,
  // which the log check confirms.
  script.push_back([&] { box->close(); });
  script.push_back([&] { g_log.push_back("still dragging"); });
  move(origin.x + 5, origin.y + 5);
  press();
  step();
  const std::vector<std::string> log = TakeLog();
  EXPECT_EQ(std::find(log.begin(), log.end(), "still dragging"), log.end());
  EXPECT_EQ(TopModalEntry().window, nullptr);
  // The release and the step after the loop run with the box already gone.
  release();
  step();
}

TEST_F(TextBoxInput, ATabIsTypedInEditorsAndRefusedInOneLineFields) {
  TextBox* field = make(kTextStringField);
  ResetToolkitCounters();
  // The one-line string field refuses the tab with one beep.
  pressKey(kKeyTabCode);
  EXPECT_EQ(text(field), "");
  EXPECT_EQ(GetBeepCount(), 1);
  TextBox* editor = make(kTextEditable, 200, 60);
  pressKey(kKeyTabCode);
  EXPECT_EQ(text(editor), "\t");
  // Ctrl+Z takes back the typed tab.
  pressKey('Z', true);
  EXPECT_EQ(text(editor), "");
}

TEST_F(TextBoxInput, ABoxWithANegativeClientAreaStillEditsAndSelects) {
  TextBox* box = make(kTextEditable, 6, 30);  // two rows in view; the 14-px bar leaves -8 px
  // The box is 6 px wide and the bar takes 14, so 6 - 14 = -8.
  EXPECT_EQ(box->clientWidth(), -8);
  typeText("abc def");
  EXPECT_EQ(text(box), "abc def");
  // "abc def" has seven characters, and each sits on its own row.
  EXPECT_EQ(box->rowCount(), 7);  // every character alone on its row
  EXPECT_EQ(box->viewHeight(), 2);
  // The caret keys, the page key, the shift selection and the click below must all complete on
  // this box.
  pressKey(kKeyHomeCode);
  pressKey(kKeyPageDownCode);
  pressKey(kKeyUpCode);
  pressKey(kKeyEndCode, false, true);
  click(box->frameRect().left + 1, box->frameRect().top + 1);
  TextBoxDrawList list;
  box->buildDrawList(&list);
  // Every run ends at or before its start.
  for (const TextBoxDrawList::Run& run : list.runs) EXPECT_LE(run.rect.right, run.rect.left);  // clipped away
}

TEST_F(TextBoxInput, CharactersWithoutAGameByteAreDroppedNotTypedAsNul) {
  TextBox* box = make(kTextEditable, 200, 60);
  PostCharEvent(0x4E00, 1);  // no game byte
  step();
  // A typed character of value 0 handed straight to onChar is dropped as well, so getContents
  // reports 0 for the still-empty box.
  Event e = Event::typedChar(0, 1);
  box->onChar(&e);
  std::string s;
  EXPECT_EQ(box->getContents(&s), 0);
  // Typing still works after the dropped characters.
  typeText("ok");
  EXPECT_EQ(text(box), "ok");
}

}  // namespace
