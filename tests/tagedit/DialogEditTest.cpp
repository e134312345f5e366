// The interface dialog editor on the headless window system: its list rows,
// hit parts and cursors, the mouse and the keys, adding, deleting and
// reordering controls, the "Edit Control Data" dialog, the prompts, and what
// a save writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../tagdata/DialogFixture.h"
#include "EditorTestSupport.h"
#include "codex/CodexIndex.h"
#include "codex/LocalFolder.h"
#include "platform/CursorShape.h"
#include "platform/KeyCode.h"
#include "tagedit/BuiltInEditors.h"
#include "tagedit/DialogEdit.h"
#include "tagedit/DialogView.h"
#include "tagedit/EditControlDialog.h"
#include "tagedit/TagEditorRegistry.h"
#include "toolkit/ComboBox.h"
#include "toolkit/ListItem.h"
#include "toolkit/ListWindow.h"
#include "toolkit/SplitterWindow.h"
#include "toolkit/TextBox.h"

namespace {

using dialogfixture::Body;
using dialogfixture::Control;
using fixture::Bytes;

// kDialogId is the tag id of every dialog file that open() writes.
constexpr uint32_t kBina = MakeFourCC("bina");
constexpr uint32_t kDialogId = MakeFourCC("dlg1");

// Dialog (0, 0)-(320, 240), version 2: three controls.
std::vector<Control> Controls() {
  // Fixture controls list type, id, then top, left, bottom, right, then text; the first is the
  // rectangle (left 30, top 20, right 130, bottom 60).
  return {{"butt", 3, 20, 30, 60, 130, "OK"}, {"stat", 7, 100, 40, 130, 240, "Title"}, {"edit", 5, 160, 200, 200, 300, ""}};
}
// Body takes the version, then top, left, bottom and right in the same order, so this dialog spans
// (0, 0) to (320, 240).
Bytes StandardBody(const std::vector<Control>& controls = Controls()) { return Body(2, 0, 0, 240, 320, controls); }

// ---- rows, parts, cursors and drags without a window ------------------------------------

TEST(DialogEditRows, HeaderHelpAndOneRowPerControl) {
  DialogData data;
  data.version = 3;
  data.rect = Rect{20, 10, 340, 210};
  data.controls.resize(3);
  data.controls[0] = {MakeFourCC("butt"), 7, Rect{}, "OK"};
  data.controls[1] = {MakeFourCC("STAT"), -2, Rect{}, ""};
  data.controls[2] = {MakeFourCC("zzzz"), 0, Rect{}, "two\nlines"};
  // Header rows carry -2, -3 and -4 so Enter can prompt for version, size and position. Help and
  // separator rows carry -1. Control rows carry their index. Type codes are case sensitive: "STAT"
  // reads as Monster Status, not Static Text. Empty text drops the text part, and a newline is
  // shown as it is.
  const std::vector<DialogListRow> expected = {
      {-2, "Version: 3"},
      {-3, "Size: 320x200"},
      {-4, "Position: (20, 10)"},
      {-1, "--"},
      {-1, "Controls.................."},
      {-1, "Ctrl+A to add under mouse"},
      {-1, "Delete to remove"},
      {-1, "Ctrl+Drag/Arrow to move"},
      {-1, "Shift+Drag/Arrow to resize"},
      {-1, "Ctrl+[+/-] to reorder"},
      {-1, "--"},
      {0, "7 | Button | text:\"OK\""},
      {1, "-2 | Monster Status"},
      {2, "0 | Unknown(zzzz) | text:\"two\nlines\""},
  };
  const std::vector<DialogListRow> rows = DialogEdit::ListRows(data);
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].userData, expected[i].userData);
    EXPECT_EQ(rows[i].text, expected[i].text);
  }
}

TEST(DialogEditRows, InsideOutDialogSizesAreListedAsTheyAre) {
  DialogData data;
  data.rect = Rect{50, 40, 10, 20};
  // Size is right minus left by bottom minus top: 10 - 50 = -40 and 20 - 40 = -20.
  EXPECT_EQ(DialogEdit::ListRows(data)[1].text, "Size: -40x-20");
}

TEST(DialogEditParts, CursorOfEachPartHoveringAndDragging) {
  struct Case {
    // Parts are 1 move, 2 left, 3 right, 4 top, 5 bottom, 6 top-left, 7 bottom-right, 8
    // bottom-left and 9 top-right. Part 1 alone changes cursor between hovering and dragging; 0
    // and the out-of-range 10 give the arrow.
    int part, hover, drag;
  } cases[] = {
      {0, kCursorArrow, kCursorArrow},
      {1, 10, 11},
      {2, kCursorResizeWE, kCursorResizeWE},
      {3, kCursorResizeWE, kCursorResizeWE},
      {4, kCursorResizeNS, kCursorResizeNS},
      {5, kCursorResizeNS, kCursorResizeNS},
      {6, kCursorResizeNWSE, kCursorResizeNWSE},
      {7, kCursorResizeNWSE, kCursorResizeNWSE},
      {8, kCursorResizeNESW, kCursorResizeNESW},
      {9, kCursorResizeNESW, kCursorResizeNESW},
      {10, kCursorArrow, kCursorArrow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    EXPECT_EQ(DialogEdit::PartCursor(c.part, false), c.hover);
    EXPECT_EQ(DialogEdit::PartCursor(c.part, true), c.drag);
  }
}

TEST(DialogEditParts, DraggedRectanglesMoveTheirEdgesAndNeverTurnInsideOut) {
  // Worked case: part 6 by (-3, -4) moves only the left and top edges, giving left 97 and top 46.
  // Part 2 by +150 would put left at 250, past right 200, so it stops at 200.
  const Rect start = {100, 50, 200, 90};
  struct Case {
    int part, dx, dy;
    Rect expected;
  } cases[] = {
      {1, 15, -7, {115, 43, 215, 83}},
      {2, -10, 99, {90, 50, 200, 90}},
      {3, 12, 99, {100, 50, 212, 90}},
      {4, 99, -5, {100, 45, 200, 90}},
      {5, 99, 6, {100, 50, 200, 96}},
      {6, -3, -4, {97, 46, 200, 90}},
      {7, 3, 4, {100, 50, 203, 94}},
      {8, -3, 4, {97, 50, 200, 94}},
      {9, 3, -4, {100, 46, 203, 90}},
      {0, 30, 30, start},
      // Past the opposite edge: the edge stops there (width or height 0).
      {2, 150, 0, {200, 50, 200, 90}},
      {3, -150, 0, {100, 50, 100, 90}},
      {4, 0, 60, {100, 90, 200, 90}},
      {5, 0, -60, {100, 50, 200, 50}},
      {7, -500, -500, {100, 50, 100, 50}},
      // The whole rectangle moves anywhere.
      {1, -500, -500, {-400, -450, -300, -410}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "part " << c.part << " by " << c.dx << "," << c.dy);
    EXPECT_EQ(DialogEdit::DraggedRect(start, c.part, c.dx, c.dy), c.expected);
  }
  // A rectangle read inside out may come back, but goes no further out.
  const Rect inverted = {200, 50, 100, 90};
  EXPECT_EQ(DialogEdit::DraggedRect(inverted, 3, -5, 0), inverted);
  EXPECT_EQ(DialogEdit::DraggedRect(inverted, 3, 40, 0), (Rect{200, 50, 140, 90}));
  EXPECT_EQ(DialogEdit::DraggedRect(inverted, 2, 5, 0), inverted);
  EXPECT_EQ(DialogEdit::DraggedRect(inverted, 2, -150, 0), (Rect{50, 50, 100, 90}));
}

TEST(DialogEditParts, NewControlsTakeTheLargestIdPlusOneAndAtLeastOne) {
  struct Case {
    std::vector<int16_t> ids;
    int16_t expected;
  } cases[] = {
      {{3, 7}, 8}, {{7, 3}, 8}, {{-4, -9}, 1}, {{0}, 1}, {{32767}, 1}, {{-32768, 12}, 13}, {{}, 1},
  };
  for (const Case& c : cases) {
    DialogData data;
    for (int16_t id : c.ids) data.controls.push_back({MakeFourCC("butt"), id, Rect{}, ""});
    EXPECT_EQ(DialogEdit::NextControlId(data), c.expected) << testing::PrintToString(c.ids);
  }
}

// ---- the editor ---------------------------------------------------------------------------

class DialogEditTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // With the built-ins registered, OpenTagEditor on a "bina" tag yields a DialogEdit.
    RegisterTagEditors();
  }

  // Writes the body as the "Panel" dialog file and polls the folder so the index finds the tag.
  // Returns null when the tag is missing or when no DialogEdit opened, as after a load error.
  DialogEdit* open(const Bytes& body = StandardBody()) {
    path = writeLocal("dialogs", "Panel", kBina, kDialogId, body);
    PollLocalFolder(1);
    Tag* tag = FindTag(kBina, kDialogId);
    EXPECT_NE(tag, nullptr);
    TagEdit* editor = tag ? OpenTagEditor(tag) : nullptr;
    return dynamic_cast<DialogEdit*>(editor);
  }
  std::vector<std::string> rowTexts(DialogEdit* e) {
    std::vector<std::string> out;
    for (ListItem* i = e->list()->firstItem(); i; i = i->next) out.push_back(i->text);
    return out;
  }
  // The user data of the selected row ("none" when none).
  static std::string selectedRow(DialogEdit* e) {
    if (e->list()->selection().empty()) return "none";
    // A row's user data is its integer stored as a pointer, so rows print as -4 to -1 or as a
    // control index.
    return std::to_string(reinterpret_cast<intptr_t>(e->list()->selection().front()->userData));
  }
  Bytes savedBody() {
    Bytes file = readFile(path);
    // The first 64 bytes of the file are skipped as its header, so only the tag body is compared.
    // A shorter file gives an empty body.
    return file.size() < 64 ? Bytes() : Bytes(file.begin() + 64, file.end());
  }
  Point screen(DialogEdit* e, Point dialog) { return e->view()->screenPoint(dialog); }
  // A press, moves and a release with a modifier key held.
  void drag(DialogEdit* e, int modifierKey, Point from, Point to) {
    // The modifier is held from before the press until after the release, because the hit part is
    // chosen at the press.
    if (modifierKey) key(modifierKey, 1);
    const Point a = screen(e, from), b = screen(e, to);
    move(a.x, a.y);
    press();
    step();
    move((a.x + b.x) / 2, (a.y + b.y) / 2);
    step();
    // Sampled between the two moves, while the drag is still under way.
    dragCursor = e->view()->cursor();
    move(b.x, b.y);
    release();
    if (modifierKey) key(modifierKey, 0);
    step();
    // Without advancing the clock, two drags in a row would count as a double click and open the
    // control dialog.
    tk::g_now += 1.0;  // the next press is no double click
  }
  void ctrlKey(int code) {
    key(kKeyLeftCtrl, 1);
    tap(code);
    key(kKeyLeftCtrl, 0);
    step();
  }
  void shiftKey(int code) {
    key(kKeyLeftShift, 1);
    tap(code);
    key(kKeyLeftShift, 0);
    step();
  }
  // The control dialog runs modally, so it is found as the top modal window. The cast gives null
  // for any other window.
  static EditControlDialog* ControlDialog() { return dynamic_cast<EditControlDialog*>(TopModalEntry().window); }

  std::string path;
  int dragCursor = -1;  // the view's cursor in the middle of the last drag
};

TEST_F(DialogEditTest, OpensWithTheRowsSelectedNothingAndSavesTheSameBytes) {
  DialogEdit* fresh = new DialogEdit(nullptr);
  // The default client size before the desktop fits the window.
  EXPECT_EQ(fresh->clientSize(), (Point{892, 528})) << "before the desktop fits it";
  fresh->close();
  flush();
  DialogEdit* e = open();
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->className(), "TagEdit");
  EXPECT_STREQ(e->view()->className(), "ScrollableWindow");
  EXPECT_FALSE(e->isDirty());
  EXPECT_EQ(e->splitter()->pane(0), e->list());
  EXPECT_EQ(e->splitter()->pane(1), e->view());
  EXPECT_EQ(e->splitter()->minSize(0), 200);
  EXPECT_EQ(e->splitter()->minSize(1), 200);
  EXPECT_TRUE(e->list()->hasFocus());
  EXPECT_EQ(e->overlayMode(), DialogOverlay::kPosition);
  const std::vector<std::string> rows = rowTexts(e);
  ASSERT_EQ(rows.size(), 14u);
  EXPECT_EQ(rows[0], "Version: 2");
  EXPECT_EQ(rows[1], "Size: 320x240");
  EXPECT_EQ(rows[2], "Position: (0, 0)");
  EXPECT_EQ(rows[11], "3 | Button | text:\"OK\"");
  EXPECT_EQ(rows[12], "7 | Static Text | text:\"Title\"");
  EXPECT_EQ(rows[13], "5 | Editable Text");
  // Nothing was selected, so the first help row is.
  EXPECT_EQ(selectedRow(e), "-1");
  // The fourth row, the first one carrying -1, is where the selection starts.
  EXPECT_EQ(e->list()->selection().front(), e->list()->firstItem()->next->next->next);
  EXPECT_EQ(e->selectedControl(), -1);
  // The view's scroll range is the dialog and its margins.
  EXPECT_EQ(e->view()->contentWidth(), 352);
  EXPECT_EQ(e->view()->contentHeight(), 272);
  ASSERT_TRUE(e->saveChanges());
  // Saving an unchanged editor must reproduce the loaded body byte for byte.
  EXPECT_EQ(savedBody(), StandardBody());
}

TEST_F(DialogEditTest, ReservedBytesAreWrittenAsZero) {
  std::vector<Control> controls = Controls();
  // Reserved bytes are read past and written back as zero, so the save equals the standard body.
  for (Control& c : controls) c.reservedFill = 0xAB;
  DialogEdit* e = open(StandardBody(controls));
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->saveChanges());
  EXPECT_EQ(savedBody(), StandardBody());
}

TEST_F(DialogEditTest, AnUnreadableBodyGivesTheLoadErrorAndLeavesTheFile) {
  struct Case {
    const char* what;
    Bytes body;
  } cases[] = {
      {"no controls", dialogfixture::Head(1, 0, 0, 0, 10, 10, {})},
      {"no text area", dialogfixture::Head(1, 1, 0, 0, 10, 10, {{"butt", 1, 0, 0, 5, 5, ""}})},
      {"short records", Bytes(dialogfixture::Head(1, 3, 0, 0, 10, 10, {{"butt", 1, 0, 0, 5, 5, ""}}))},
      {"short header", Bytes{0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Button 0 dismisses the error box that the failed load raises.
    answers.push_back({0});
    EXPECT_EQ(open(c.body), nullptr);
    flush();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Error|The tag could not be loaded.|OK"}));
    boxes.clear();
    EXPECT_EQ(savedBody(), c.body) << "the file on disk is untouched";
    // A failed open must release its tag reference.
    EXPECT_EQ(CountTagReferences(), 0u);
    // Removing the file and polling again lets the next case write a fresh one.
    std::filesystem::remove(path);
    PollLocalFolder(1);
  }
}

TEST_F(DialogEditTest, AHitPartTableOverTheEdgesCornersAndModifiers) {
  // Rectangles (100, 50)-(200, 90) and (150, 70)-(250, 150), overlapping in (150, 70)-(200, 90).
  DialogEdit* e = open(StandardBody({{"butt", 3, 50, 100, 90, 200, ""}, {"stat", 4, 70, 150, 150, 250, ""}}));
  ASSERT_NE(e, nullptr);
  // Ctrl is sent as both of its modifier bits.
  constexpr int kShift = kModShift, kCtrl = kModCtrl | kModCtrlAlso, kAlt = kModAlt;
  struct Case {
    Point p;
    // Ctrl makes any point of a control part 1 and wins over Shift. Shift picks edges and corners
    // within 3 pixels inside them, with the right and bottom edges included: x 103 is still the
    // left edge and 104 is not. Where controls overlap, the earlier one decides.
    int mods, part;
  } cases[] = {
      {{150, 60}, 0, 0},            // no modifier: only selects
      {{101, 51}, kAlt, 0},         // Alt is no modifier here
      {{150, 60}, kCtrl, 1},        // Ctrl anywhere on it: move
      {{100, 50}, kCtrl, 1},
      {{101, 51}, kCtrl | kShift, 1},
      {{101, 52}, kShift, 6},       // top-left
      {{198, 88}, kShift, 7},       // bottom-right
      {{103, 87}, kShift, 8},       // bottom-left
      {{197, 53}, kShift, 9},       // top-right
      {{102, 70}, kShift, 2},       // left
      {{150, 53}, kShift, 4},       // top
      {{200, 60}, kShift, 3},       // right, on the edge itself
      {{150, 90}, kShift, 5},       // bottom, on the edge itself
      {{104, 70}, kShift, 0},       // 4 pixels in is no edge
      {{150, 70}, kShift, 0},       // the middle
      {{99, 70}, kShift, 0},        // outside every control
      {{150, 91}, kCtrl, 1},        // only the second control holds it
      {{160, 80}, kShift, 0},       // both hold it: the first decides (its middle)
      {{199, 80}, kShift, 3},       // the first's right edge, inside the second
      {{248, 149}, kShift, 7},      // the second's corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << " mods " << c.mods);
    EXPECT_EQ(e->hitPart(c.p, c.mods), c.part);
  }
}

TEST_F(DialogEditTest, HoveringSetsTheCursorOfThePartUnderTheMouse) {
  DialogEdit* e = open();
  ASSERT_NE(e, nullptr);
  struct Case {
    int modifierKey;
    Point p;
    int cursor;
  } cases[] = {
      {0, {80, 40}, kCursorArrow},
      {kKeyLeftCtrl, {80, 40}, 10},
      {kKeyLeftShift, {30, 40}, kCursorResizeWE},
      {kKeyLeftShift, {80, 20}, kCursorResizeNS},
      {kKeyLeftShift, {130, 60}, kCursorResizeNWSE},
      {kKeyLeftShift, {130, 20}, kCursorResizeNESW},
      {kKeyLeftShift, {10, 10}, kCursorArrow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
    if (c.modifierKey) key(c.modifierKey, 1);
    const Point s = screen(e, c.p);
    move(s.x, s.y);
    // A step after each move lets the view recompute its cursor with the current modifiers.
    step();
    EXPECT_EQ(e->view()->cursor(), c.cursor);
    if (c.modifierKey) key(c.modifierKey, 0);
    step();
  }
}

TEST_F(DialogEditTest, APressSelectsTheControlOrNothingAndOnlySelects) {
  DialogEdit* e = open();
  ASSERT_NE(e, nullptr);
  // Pressing and releasing in place on control 0 selects its row.
  drag(e, 0, Point{80, 40}, Point{80, 40});
  EXPECT_EQ(selectedRow(e), "0");
  EXPECT_EQ(e->selectedControl(), 0);
  // Inside control 1 without a modifier: the press selects it, and the moves change nothing.
  drag(e, 0, Point{100, 110}, Point{140, 150});  // no modifier: no drag
  EXPECT_EQ(selectedRow(e), "1");
  EXPECT_EQ(e->data().controls[1].rect, (Rect{40, 100, 240, 130}));
  EXPECT_FALSE(e->isDirty());
  // Below every control, so the selection returns to the -1 row.
  drag(e, 0, Point{5, 230}, Point{5, 230});  // on no control
  EXPECT_EQ(selectedRow(e), "-1");
  EXPECT_EQ(e->selectedControl(), -1);
  EXPECT_FALSE(e->isDirty());
}

TEST_F(DialogEditTest, CtrlDragMovesShiftDragResizesByEdgeAndCorner) {
  DialogEdit* e = open();
  ASSERT_NE(e, nullptr);
  // The move (+15, -10) shifts control 0 from (30, 20)-(130, 60) to (45, 10)-(145, 50).
  drag(e, kKeyLeftCtrl, Point{80, 40}, Point{95, 30});
  EXPECT_EQ(e->data().controls[0].rect, (Rect{45, 10, 145, 50}));
  EXPECT_EQ(dragCursor, kCursorGrab);
  EXPECT_EQ(selectedRow(e), "0");
  EXPECT_TRUE(e->isDirty());
  EXPECT_EQ(e->overlayMode(), DialogOverlay::kPosition);
  // A dirty editor shows an asterisk after the tag name.
  EXPECT_EQ(e->getText(), std::string("Panel*"));
  // The right edge of the second control, then its bottom-left corner.
  drag(e, kKeyLeftShift, Point{240, 115}, Point{260, 115});
  EXPECT_EQ(e->data().controls[1].rect, (Rect{40, 100, 260, 130}));
  EXPECT_EQ(e->overlayMode(), DialogOverlay::kSize);
  EXPECT_EQ(dragCursor, kCursorResizeWE);
  // (41, 129) is within 3 pixels of the left and bottom edges, so this is the bottom-left corner.
  // (-10, +10) gives left 30 and bottom 140.
  drag(e, kKeyLeftShift, Point{41, 129}, Point{31, 139});
  EXPECT_EQ(e->data().controls[1].rect, (Rect{30, 100, 260, 140}));
  EXPECT_EQ(dragCursor, kCursorResizeNESW);
  // A left edge dragged past the right edge stops there.
  drag(e, kKeyLeftShift, Point{30, 120}, Point{400, 120});
  EXPECT_EQ(e->data().controls[1].rect, (Rect{260, 100, 260, 140}));
  EXPECT_EQ(e->view()->cursor(), kCursorArrow) << "Shift was let go";
  ASSERT_TRUE(e->saveChanges());
  std::vector<Control> expected = Controls();
  // Fixture order again: top, left, bottom, right.
  expected[0] = {"butt", 3, 10, 45, 50, 145, "OK"};
  expected[1] = {"stat", 7, 100, 260, 140, 260, "Title"};
  EXPECT_EQ(savedBody(), StandardBody(expected));
}

TEST_F(DialogEditTest, CtrlAndShiftArrowsMoveAndResizeFromTheListToo) {
  DialogEdit* e = open();
  ASSERT_NE(e, nullptr);
  // Without a selected control the arrows move the list's selection.
  shiftKey(kKeyRight);
  EXPECT_FALSE(e->isDirty());
  ASSERT_TRUE(e->selectControlRow(2));
  ASSERT_TRUE(e->list()->hasFocus());
  struct Step {
    bool shift;
    int key;
    Rect expected;
  } steps[] = {
      {false, kKeyRight, {201, 160, 301, 200}}, {false, kKeyDown, {201, 161, 301, 201}},
      {false, kKeyLeft, {200, 161, 300, 201}},  {false, kKeyUp, {200, 160, 300, 200}},
      {true, kKeyRight, {200, 160, 301, 200}},  {true, kKeyDown, {200, 160, 301, 201}},
      {true, kKeyLeft, {200, 160, 300, 201}},   {true, kKeyUp, {200, 160, 300, 200}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << (s.shift ? "Shift " : "Ctrl ") << s.key);
    s.shift ? shiftKey(s.key) : ctrlKey(s.key);
    EXPECT_EQ(e->data().controls[2].rect, s.expected);
    EXPECT_EQ(e->overlayMode(), s.shift ? DialogOverlay::kSize : DialogOverlay::kPosition);
  }
  EXPECT_EQ(selectedRow(e), "2") << "the list kept its row";
  EXPECT_TRUE(e->isDirty());
}

TEST_F(DialogEditTest, ShiftLeftStopsAtWidthZero) {
  // The rectangle is (10, 10)-(11, 20): width 1, height 10.
  DialogEdit* e = open(StandardBody({{"butt", 1, 10, 10, 20, 11, ""}}));
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->selectControlRow(0));
  shiftKey(kKeyLeft);
  EXPECT_EQ(e->data().controls[0].rect, (Rect{10, 10, 10, 20}));
  EXPECT_TRUE(e->isDirty());
  ASSERT_TRUE(e->saveChanges());
  // At width 0, Shift+Left does nothing. Each Shift+Up still takes the bottom from 20 down to 18.
  shiftKey(kKeyLeft);
  shiftKey(kKeyUp);
  shiftKey(kKeyUp);
  EXPECT_EQ(e->data().controls[0].rect, (Rect{10, 10, 10, 18}));
  shiftKey(kKeyLeft);
  EXPECT_EQ(e->data().controls[0].rect, (Rect{10, 10, 10, 18}));
}

TEST_F(DialogEditTest, EditsThatWouldLeaveTheSixteenBitRangeAreRefused) {
  // The right edge is at 32767, so any step right would leave the signed 16-bit range. Both edits
  // are refused and the editor stays clean.
  DialogEdit* e = open(Body(1, 0, 0, 240, 320, {{"butt", 1, 10, 32760, 20, 32767, ""}}));
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->selectControlRow(0));
  ctrlKey(kKeyRight);
  shiftKey(kKeyRight);
  EXPECT_EQ(e->data().controls[0].rect, (Rect{32760, 10, 32767, 20}));
  EXPECT_FALSE(e->isDirty());
  ctrlKey(kKeyLeft);
  EXPECT_EQ(e->data().controls[0].rect, (Rect{32759, 10, 32766, 20}));
}

TEST_F(DialogEditTest, CtrlAAddsAButtonUnderTheMouseThroughTheControlDialog) {
  DialogEdit* e = open();
  ASSERT_NE(e, nullptr);
  // (160, 215) lies inside the dialog but on no control. The new control is 100 by 50 centred
  // there: (110, 190)-(210, 240).
  const Point s = screen(e, Point{160, 215});
  move(s.x, s.y);
  step();
  std::string shownId, shownTag, chosenType;
  // The script runs while the modal control dialog is up; it reads the presets, fills the fields
  // and presses OK.
  script.push_back([&] {
    EditControlDialog* d = ControlDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->getText(), "Edit Control Data");
    EXPECT_STREQ(d->className(), "DialogWindow");
    d->idField()->getContents(&shownId);
    d->tagField()->getContents(&shownTag);
    EXPECT_EQ(d->typeBox()->selectedUserData(), reinterpret_cast<void*>(uintptr_t(MakeFourCC("butt"))));
    EXPECT_TRUE(d->idField()->hasFocus());
    EXPECT_TRUE(d->idField()->hasSelection());
    d->idField()->setContents("12");
    d->textField()->setContents("Go\nnow");
    d->tagField()->setContents("chek");
    d->dismiss(0);
  });
  ctrlKey('A');
  EXPECT_TRUE(script.empty());
  EXPECT_EQ(shownId, "8");
  // The preset id is 8, the largest id 7 plus one. The new control starts as a button.
  EXPECT_EQ(shownTag, "butt");
  ASSERT_EQ(e->data().controls.size(), 4u);
  const DialogControl& c = e->data().controls[3];
  // The Tag field decides the type, so "chek" makes a Checkbox although the type box showed
  // Button.
  EXPECT_EQ(c.type, MakeFourCC("chek"));
  EXPECT_EQ(c.id, 12);
  EXPECT_EQ(c.rect, (Rect{110, 190, 210, 240}));
  EXPECT_EQ(c.text, "Go\nnow");
  EXPECT_EQ(selectedRow(e), "3");
  EXPECT_EQ(rowTexts(e).back(), "12 | Checkbox | text:\"Go\nnow\"");
  EXPECT_TRUE(e->isDirty());
  EXPECT_TRUE(e->list()->hasFocus());
}

TEST_F(DialogEditTest, CtrlAOutsideTheDialogBeepsAndCancelAddsNothing) {
  DialogEdit* e = open();
  ASSERT_NE(e, nullptr);
  const int beeps = GetBeepCount();
  // x 330 is past the right edge at 320: a beep and no dialog.
  Point s = screen(e, Point{330, 100});  // right of the dialog
  move(s.x, s.y);
  step();
  ctrlKey('A');
  EXPECT_EQ(GetBeepCount(), beeps + 1);
  // The dialog's own bottom-right corner counts as inside, so the dialog opens. Button 1 cancels
  // it and leaves everything as it was.
  s = screen(e, Point{320, 240});  // the corner counts as inside
  move(s.x, s.y);
  step();
  script.push_back([&] { ControlDialog()->dismiss(1); });
  ctrlKey('A');
  EXPECT_TRUE(script.empty());
  EXPECT_EQ(e->data().controls.size(), 3u);
  EXPECT_FALSE(e->isDirty());
}

TEST_F(DialogEditTest, AFullDialogTakesNoFurtherControl) {
  // 32767 controls, the most a signed 16-bit count holds, so Ctrl+A only beeps.
  std::vector<Control> controls(32767, Control("butt", 1, 10, 10, 20, 20, ""));
  DialogEdit* e = open(StandardBody(controls));
  ASSERT_NE(e, nullptr);
  const Point s = screen(e, Point{100, 100});
  move(s.x, s.y);
  step();
  const int beeps = GetBeepCount();
  ctrlKey('A');
  EXPECT_EQ(GetBeepCount(), beeps + 1);
  EXPECT_EQ(e->data().controls.size(), 32767u);
  EXPECT_FALSE(e->isDirty());
}

TEST_F(DialogEditTest, TheControlDialogRefusesAnIdOutsideSixteenBitsAndWritesTheChosenType) {
  DialogEdit* e = open();
  ASSERT_NE(e, nullptr);
  // With a control row selected, Enter opens the control dialog for it.
  ASSERT_TRUE(e->selectControlRow(1));
  const int beeps = GetBeepCount();
  bool refused = true;
  script.push_back([&] {
    EditControlDialog* d = ControlDialog();
    ASSERT_NE(d, nullptr);
    std::string tag;
    d->tagField()->getContents(&tag);
    EXPECT_EQ(tag, "stat");
    // Picking "Slider Control" writes its code into the Tag field.
    ListItem* slider = nullptr;
    for (ListItem* i = d->typeBox()->list()->firstItem(); i; i = i->next)
      if (std::string(i->text) == "Slider Control") slider = i;
    ASSERT_NE(slider, nullptr);
    // Emitting the combo box's signal stands for a pick in its list. The chosen type's code is
    // written into the Tag field.
    d->typeBox()->selectionChanged.emit(slider, slider->userData);
    d->tagField()->getContents(&tag);
    EXPECT_EQ(tag, "slid");
    d->idField()->setContents("40000");
    // 40000 exceeds 16 bits: dismiss returns false, beeps and keeps the dialog open. -32768 is
    // then accepted.
    refused = !d->dismiss(0);
    EXPECT_TRUE(d->isVisible());
    d->idField()->setContents("-32768");
    d->dismiss(0);
  });
  tap(kKeyEnter);
  step();
  EXPECT_TRUE(refused);
  EXPECT_EQ(GetBeepCount(), beeps + 1);
  EXPECT_EQ(e->data().controls[1].id, -32768);
  EXPECT_EQ(e->data().controls[1].type, MakeFourCC("slid"));
  // The text field was not touched, so the text is kept.
  EXPECT_EQ(e->data().controls[1].text, "Title");
  EXPECT_EQ(selectedRow(e), "1");
  EXPECT_TRUE(e->isDirty());
}

TEST_F(DialogEditTest, AnUnknownTypeShowsItsCharactersAndAShortTagIsPaddedWithBlanks) {
  DialogEdit* e = open(StandardBody({{"qq_9", 1, 10, 10, 20, 40, "x"}}));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(rowTexts(e).back(), "1 | Unknown(qq_9) | text:\"x\"");
  script.push_back([&] {
    EditControlDialog* d = ControlDialog();
    ASSERT_NE(d, nullptr);
    // No entry matches "qq_9", so the type box selects nothing while the Tag field keeps the raw
    // code.
    EXPECT_EQ(d->typeBox()->selectedUserData(), nullptr);
    std::string tag;
    d->tagField()->getContents(&tag);
    EXPECT_EQ(tag, "qq_9");
    d->tagField()->setContents("ab");
    d->dismiss(0);
  });
  ASSERT_TRUE(e->editControl(0));
  // A tag shorter than four characters is padded with blanks.
  EXPECT_EQ(e->data().controls[0].type, MakeFourCC("ab  "));
}

TEST_F(DialogEditTest, ADoubleClickOnAControlEditsIt) {
  DialogEdit* e = open();
  ASSERT_NE(e, nullptr);
  script.push_back([&] {
    ASSERT_NE(ControlDialog(), nullptr);
    ControlDialog()->textField()->setContents("Heading");
    ControlDialog()->dismiss(0);
  });
  // Inside control 1. Two clicks with no clock step between them form a double click.
  const Point s = screen(e, Point{60, 120});
  click(s.x, s.y);
  click(s.x, s.y);
  EXPECT_TRUE(script.empty());
  EXPECT_EQ(e->data().controls[1].text, "Heading");
  EXPECT_TRUE(e->isDirty());
}

TEST_F(DialogEditTest, DeleteRemovesTheSelectedControlButNeverTheLast) {
  DialogEdit* e = open();
  ASSERT_NE(e, nullptr);
  // A help row selected: nothing happens.
  tap(kKeyDelete);
  step();
  EXPECT_EQ(e->data().controls.size(), 3u);
  EXPECT_FALSE(e->isDirty());
  ASSERT_TRUE(e->selectControlRow(1));
  tap(kKeyDelete);
  step();
  ASSERT_EQ(e->data().controls.size(), 2u);
  // Deleting index 1 moves the control with id 5 to index 1, and the selection stays on that
  // index.
  EXPECT_EQ(e->data().controls[1].id, 5);
  EXPECT_EQ(selectedRow(e), "1") << "the control now at the same index";
  EXPECT_TRUE(e->isDirty());
  // Backspace also deletes. With the last index gone, the previous control is selected.
  tap(kKeyBackspace);
  step();
  ASSERT_EQ(e->data().controls.size(), 1u);
  EXPECT_EQ(selectedRow(e), "0") << "the last one deleted: the one before it";
  const int beeps = GetBeepCount();
  // The only remaining control cannot go: a beep and no change.
  tap(kKeyDelete);
  step();
  EXPECT_EQ(e->data().controls.size(), 1u);
  EXPECT_EQ(GetBeepCount(), beeps + 1);
  // Eleven header and help rows plus the one control row.
  EXPECT_EQ(rowTexts(e).size(), 12u);
  ASSERT_TRUE(e->saveChanges());
  EXPECT_EQ(savedBody(), StandardBody({Controls()[0]}));
}

TEST_F(DialogEditTest, CtrlMinusAndEqualsReorderAndMarkTheEditorEvenWhenNothingMoves) {
  DialogEdit* e = open();
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->selectControlRow(0));
  // Ctrl+= moves the selected control one place later and the selection follows it. Ctrl+- moves
  // it one place earlier.
  ctrlKey('=');
  EXPECT_EQ(e->data().controls[1].id, 3);
  EXPECT_EQ(selectedRow(e), "1");
  ctrlKey('=');
  EXPECT_EQ(e->data().controls[2].id, 3);
  EXPECT_EQ(selectedRow(e), "2");
  ctrlKey('-');
  EXPECT_EQ(e->data().controls[1].id, 3);
  EXPECT_EQ(rowTexts(e)[12], "3 | Button | text:\"OK\"");
  ASSERT_TRUE(e->saveChanges());
  const std::vector<Control> c = Controls();
  // After the three moves the order is stat, butt, edit.
  EXPECT_EQ(savedBody(), StandardBody({c[1], c[0], c[2]}));
  // The first control cannot move up: the selection goes to the help row.
  ASSERT_TRUE(e->selectControlRow(0));
  // Already first: nothing moves, but the selection falls to the -1 row and the editor is marked
  // dirty even though it was just saved.
  ctrlKey('-');
  EXPECT_EQ(selectedRow(e), "-1");
  EXPECT_TRUE(e->isDirty());
  ASSERT_TRUE(e->selectControlRow(2));
  ctrlKey('=');
  EXPECT_EQ(selectedRow(e), "-1");
  EXPECT_EQ(e->data().controls[2].id, 5);
}

TEST_F(DialogEditTest, ThePromptsChangeVersionSizeAndPositionOnlyForInputThatReads) {
  struct Case {
    int row;
    const char* input;
    int button;
    int32_t version;
    Rect rect;
  } cases[] = {
      {-2, "7", 0, 7, {0, 0, 320, 240}},
      {-2, "-3", 0, -3, {0, 0, 320, 240}},
      {-2, "70000", 0, 2, {0, 0, 320, 240}},
      {-2, "4x", 0, 2, {0, 0, 320, 240}},
      {-2, "9", 1, 2, {0, 0, 320, 240}},
      {-3, "300,200", 0, 2, {0, 0, 300, 200}},
      {-3, " 300 , 200 ", 0, 2, {0, 0, 300, 200}},
      {-3, "300", 0, 2, {0, 0, 320, 240}},
      {-3, "300,abc", 0, 2, {0, 0, 320, 240}},
      {-3, "300,200x", 0, 2, {0, 0, 320, 240}},
      {-3, "abc", 0, 2, {0, 0, 320, 240}},
      {-3, "", 0, 2, {0, 0, 320, 240}},
      {-3, "-5,10", 0, 2, {0, 0, 320, 240}},
      {-3, "40000,1", 0, 2, {0, 0, 320, 240}},
      {-3, "300,200", 1, 2, {0, 0, 320, 240}},
      {-4, "10,20", 0, 2, {10, 20, 330, 260}},
      {-4, "-100,-50", 0, 2, {-100, -50, 220, 190}},
      {-4, "32700,0", 0, 2, {0, 0, 320, 240}},
      {-4, "1;2", 0, 2, {0, 0, 320, 240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << " '" << c.input << "' button " << c.button);
    // Each case opens a fresh editor on a freshly written file.
    DialogEdit* e = open();
    ASSERT_NE(e, nullptr);
    answers.push_back({c.button, c.input});
    ASSERT_TRUE(e->selectControlRow(c.row));
    tap(kKeyEnter);
    step();
    ASSERT_EQ(boxes.size(), 1u);
    // Boxes are recorded as title|message|buttons. These prompts have an empty message.
    const char* title = c.row == -2 ? "Dialog Version:" : c.row == -3 ? "Dialog Size (W,H):" : "Dialog Position (X,Y):";
    EXPECT_EQ(boxes[0], std::string(title) + "||OK,Cancel");
    boxes.clear();
    EXPECT_EQ(e->data().version, c.version);
    EXPECT_EQ(e->data().rect, c.rect);
    const bool changed = c.version != 2 || c.rect != Rect{0, 0, 320, 240};
    EXPECT_EQ(e->isDirty(), changed);
    if (changed) {
      // The list shows the new value.
      EXPECT_EQ(rowTexts(e)[size_t(-2 - c.row)], DialogEdit::ListRows(e->data())[size_t(-2 - c.row)].text);
      ASSERT_TRUE(e->saveChanges());
      EXPECT_EQ(savedBody(), Body(int16_t(c.version), int16_t(c.rect.top), int16_t(c.rect.left), int16_t(c.rect.bottom),
                                  int16_t(c.rect.right), Controls()));
    }
    e->setDirty(false);
    e->close();
    flush();
    std::filesystem::remove(path);
    PollLocalFolder(1);
  }
}

TEST_F(DialogEditTest, ThePromptsArePresetWithTheCurrentValues) {
  // Version -4, top 10, left 20, bottom 110, right 220: size 200x100 at (20, 10).
  DialogEdit* e = open(Body(-4, 10, 20, 110, 220, Controls()));
  ASSERT_NE(e, nullptr);
  std::vector<std::string> presets;
  SetMessageBoxAnswerHook([&](const MessageBoxRequest& r) {
    presets.push_back(r.prompt ? *r.prompt : "<no prompt>");
    // Button 1 cancels every prompt, so only the presets are recorded and nothing changes.
    return 1;
  });
  for (int row : {-2, -3, -4}) {
    ASSERT_TRUE(e->selectControlRow(row));
    tap(kKeyEnter);
    step();
  }
  EXPECT_EQ(presets, (std::vector<std::string>{"-4", "200,100", "20,10"}));
  EXPECT_EQ(rowTexts(e)[1], "Size: 200x100");
  EXPECT_EQ(rowTexts(e)[2], "Position: (20, 10)");
  EXPECT_FALSE(e->isDirty());
}

}  // namespace
