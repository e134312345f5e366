// Layout tables: column widths, cell placement, frames and captions, shared
// column widths, flattening into one window; the shipped 'core' and 'medi'
// editors; and the group frame drawn with the generated skin.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>

#include "GLTestContext.h"
#include "PixelTestSupport.h"
#include "StructEditorSupport.h"
#include "tagdata/StructEditLayout.h"
#include "tagedit/Table.h"
#include "toolkit/Button.h"
#include "toolkit/ComboBox.h"
#include "toolkit/ListItem.h"
#include "toolkit/ListWindow.h"
#include "toolkit/Render.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/TextBox.h"
#include "toolkitdata/BitmapFont.h"

namespace {

// A table of plain windows of the given frame sizes, one row per list.
Table* MakeTable(const std::vector<std::vector<Point>>& rows) {
  // Each window is made with the table as its parent, so it sits in the table's child list as well
  // as in rows; the 0 in each TableCell is the isTable flag, which
  // AlignedFramesShareTheirColumnWidths sees set to 1 for a nested frame.
  auto* t = new Table();
  for (const auto& row : rows) {
    t->addRow();
    for (Point size : row) {
      auto* w = new Window(kWinVisible, t);
      w->setSize(size.x, size.y);
      // addRow must come first, because the cell goes into rows.back(), the row it has just added.
      t->rows.back().push_back(TableCell{w, 0});
    }
  }
  return t;
}

// The result only means something after placeCells, which sets each cell window's position in the
// table's client coordinates.
Point Pos(const Table* t, size_t row, size_t cell) { return t->rows[row][cell].window->position(); }

using TableGeometry = tk::WidgetTest;

TEST_F(TableGeometry, ColumnsTakeTheWidestCellPlusFourAndRowsTheTallestPlusOne) {
  // Widths 30, 50 and 40 give one column of 50 + 4 = 54. Heights 12, 20 and 12 become rows 13, 21
  // and 13 tall, so the client is 54 by 47 and the cells stack at y = 0, 13 and 13 + 21 = 34. With
  // no frame, placeCells returns 0.
  Table* t = MakeTable({{{30, 12}}, {{50, 20}}, {{40, 12}}});
  t->computeSize();
  EXPECT_EQ(t->columnWidths, (std::vector<int32_t>{54}));
  EXPECT_EQ(t->clientSize(), (Point{54, 13 + 21 + 13}));
  EXPECT_EQ(t->placeCells(), 0);
  EXPECT_EQ(Pos(t, 0, 0), (Point{0, 0}));
  EXPECT_EQ(Pos(t, 1, 0), (Point{0, 13}));
  EXPECT_EQ(Pos(t, 2, 0), (Point{0, 34}));

  // Columns are sized across rows by index. Column 0 takes max(20, 60) + 4 = 64, and column 1, met
  // only in row 0, takes 30 + 4 = 34, for a width of 98. The rows are max(10, 14) + 1 = 15 and 10
  // + 1 = 11 tall, and row 0's second cell starts where column 0 ends.
  Table* wide = MakeTable({{{20, 10}, {30, 14}}, {{60, 10}}});
  wide->computeSize();
  EXPECT_EQ(wide->columnWidths, (std::vector<int32_t>{64, 34}));
  EXPECT_EQ(wide->clientSize(), (Point{98, 15 + 11}));
  wide->placeCells();
  EXPECT_EQ(Pos(wide, 0, 1), (Point{64, 0}));
}

TEST_F(TableGeometry, AlignmentOffsetsCellsWithinTheirColumn) {
  struct Case {
    LayoutAlign align;
    int x;
  } cases[] = {{LayoutAlign::kLeft, 0}, {LayoutAlign::kRight, 60}, {LayoutAlign::kCenter, 30}};
  // The 96-wide cell makes the column 100 with its padding, and the 40-wide cell is offset within
  // all of it: 0 on the left, 100 - 40 = 60 on the right, and half of that, 30, when centred.
  for (const Case& c : cases) {
    Table* t = MakeTable({{{96, 10}}, {{40, 10}}});
    t->align = c.align;
    t->computeSize();
    ASSERT_EQ(t->columnWidths[0], 100);
    t->placeCells();
    EXPECT_EQ(Pos(t, 1, 0).x, c.x) << int(c.align);
  }
}

TEST_F(TableGeometry, AFrameAddsMarginsAndACaptionRoom) {
  // A frame adds 24 on each side across (44 + 48) and 20 below. The top margin is 16 without a
  // caption and 40 with one, so a caption costs 24 more: 21 + 60 against 21 + 36, and the cell
  // sits at (24, 40) against (24, 16).
  Table* captioned = MakeTable({{{40, 20}}});
  captioned->hasFrame = true;
  captioned->caption = "Timing";
  captioned->computeSize();
  EXPECT_EQ(captioned->clientSize(), (Point{44 + 48, 21 + 60}));
  // placeCells returns 24 here, the frame's left margin, which is also where the cell starts
  // across.
  EXPECT_EQ(captioned->placeCells(), 24);
  EXPECT_EQ(Pos(captioned, 0, 0), (Point{24, 40}));

  Table* bare = MakeTable({{{40, 20}}});
  bare->hasFrame = true;
  bare->computeSize();
  EXPECT_EQ(bare->clientSize(), (Point{44 + 48, 21 + 36}));
  bare->placeCells();
  EXPECT_EQ(Pos(bare, 0, 0), (Point{24, 16}));
  // As left, top, right, bottom, the group frame is inset by 4 from the 92 by 57 client: 92 - 4 =
  // 88 and 57 - 4 = 53. A table without a frame reports an all-zero rect.
  EXPECT_EQ(bare->groupFrameRect(), (Rect{4, 4, 88, 53}));

  Table* none = MakeTable({{{40, 20}}});
  none->computeSize();
  EXPECT_EQ(none->groupFrameRect(), (Rect{0, 0, 0, 0}));
}

TEST_F(TableGeometry, StretchWidensEveryCellToItsColumn) {
  // computeSize alone does the widening, with no placeCells call. The 30-wide cell is set to the
  // column width 50 + 4 = 54, like the 50-wide one.
  Table* t = MakeTable({{{30, 12}}, {{50, 12}}});
  t->stretch = true;
  t->computeSize();
  EXPECT_EQ(t->rows[0][0].window->clientWidth(), 54);
  EXPECT_EQ(t->rows[1][0].window->clientWidth(), 54);
}

// Tables built from layout elements with the controls of the fixture.
class LayoutBuildTest : public StructEditorTest {
 protected:
  // Element sets only the kind and the element name; Item and Label build on it by adding the
  // target field name or the label text.
  static LayoutElement Element(LayoutElement::Kind kind, const char* name) {
    LayoutElement e;
    e.kind = kind;
    e.elementName = name;
    return e;
  }
  static LayoutElement Item(const char* target) {
    LayoutElement e = Element(LayoutElement::kItem, "item");
    e.target = target;
    return e;
  }
  static LayoutElement Label(const char* text) {
    LayoutElement e = Element(LayoutElement::kLabel, "label");
    e.text = text;
    return e;
  }
  // Each call makes a fresh editor on the fixture's 'every' definition, with both other arguments
  // null; the tables take their controls from it.
  StructEditor* editor() { return new StructEditor(def("every"), nullptr, nullptr); }
};

TEST_F(LayoutBuildTest, VerticalHorizontalAndTableLayoutsMakeTheirRows) {
  StructEditor* e = editor();
  LayoutElement vertical = Element(LayoutElement::kStructEdit, "structedit");
  // In the default vertical arrangement each child is a row of one cell, so two items and a label
  // give three rows.
  vertical.children = {Item("long"), Item("short"), Label("Some words")};
  Table* v = Table::build(vertical, e);
  ASSERT_EQ(v->rows.size(), 3u);
  for (const auto& row : v->rows) EXPECT_EQ(row.size(), 1u);
  v->computeSize();
  // A label's frame is its text width plus 1 across and 21 tall. The single column is the wider of
  // 64 and the label, plus the padding of 4.
  const int labelWidth = TheWindowSystem().root->textWidth(0, "Some words") + 1;
  EXPECT_EQ(v->rows[2][0].window->frameSize(), (Point{labelWidth, 21}));
  EXPECT_EQ(v->clientWidth(), std::max(64, labelWidth) + 4);

  LayoutElement horizontal = vertical;
  // The horizontal arrangement puts all the children in one row, in order, so the label 'Delay'
  // alone fixes column 0: its text width + 1 + 4.
  horizontal.arrangement = LayoutArrangement::kHorizontal;
  horizontal.children = {Label("Delay"), Item("long_time")};
  Table* h = Table::build(horizontal, e);
  ASSERT_EQ(h->rows.size(), 1u);
  ASSERT_EQ(h->rows[0].size(), 2u);
  h->computeSize();
  EXPECT_EQ(h->columnWidths[0], TheWindowSystem().root->textWidth(0, "Delay") + 1 + 4);

  LayoutElement table = vertical;
  table.arrangement = LayoutArrangement::kTable;
  LayoutElement row = Element(LayoutElement::kRow, "row");
  row.children = {Label("A"), Item("long"), Item("short")};
  // Only kRow children become rows of a table layout, and each child of such a row becomes a cell.
  // The item 'word' between the two rows is dropped, which leaves two rows of three cells.
  table.children = {row, Item("word"), row};
  Table* t = Table::build(table, e);
  ASSERT_EQ(t->rows.size(), 2u) << "only `row` children make rows";
  EXPECT_EQ(t->rows[1].size(), 3u);
}

TEST_F(LayoutBuildTest, ARowOutsideATableLayoutMakesNothing) {
  StructEditor* e = editor();
  LayoutElement vertical = Element(LayoutElement::kStructEdit, "structedit");
  LayoutElement row = Element(LayoutElement::kRow, "row");
  row.children = {Item("long")};
  LayoutElement other = Element(LayoutElement::kOther, "bogus");
  // Neither a row outside a table arrangement nor an element of kind kOther yields any cell. Rows
  // may be present but are all empty, no child window is made, and no listener is registered on
  // the editor.
  vertical.children = {row, other};
  Table* t = Table::build(vertical, e);
  for (const auto& r : t->rows) EXPECT_TRUE(r.empty());
  EXPECT_EQ(t->firstChild(), nullptr);
  EXPECT_TRUE(e->listeners().empty());
}

TEST_F(LayoutBuildTest, AlignedFramesShareTheirColumnWidths) {
  StructEditor* e = editor();
  LayoutElement outer = Element(LayoutElement::kStructEdit, "structedit");
  // With alignChildren the nested frames share their column widths by index, while each frame
  // keeps its own column count.
  outer.alignChildren = true;
  LayoutElement a = Element(LayoutElement::kFrame, "frame");
  a.arrangement = LayoutArrangement::kHorizontal;
  a.text = "A";
  a.children = {Label("x"), Item("long")};
  LayoutElement b = a;
  b.text = "B";
  // Frame b's long label sets the shared column 0, so frame a's column 0 gets that width too,
  // although a's own label is only 'x'.
  b.children = {Label("a much longer label"), Item("short"), Item("word")};
  outer.children = {a, b};
  Table* t = Table::build(outer, e);
  ASSERT_EQ(t->rows.size(), 2u);
  auto* ta = static_cast<Table*>(t->rows[0][0].window);
  auto* tb = static_cast<Table*>(t->rows[1][0].window);
  // A frame becomes one cell holding a nested Table, marked by isTable 1, and the frame's text
  // becomes that table's window text.
  ASSERT_EQ(t->rows[0][0].isTable, 1);
  EXPECT_EQ(ta->columnWidths.size(), 2u) << "each keeps its own number of columns";
  EXPECT_EQ(tb->columnWidths.size(), 3u);
  EXPECT_EQ(ta->columnWidths[0], tb->columnWidths[0]);
  EXPECT_EQ(ta->columnWidths[1], tb->columnWidths[1]);
  EXPECT_EQ(ta->columnWidths[0], TheWindowSystem().root->textWidth(0, "a much longer label") + 1 + 4);
  EXPECT_STREQ(ta->getText(), "A");

  // Without alignchildren each frame keeps its own widths.
  outer.alignChildren = false;
  // Here the same element is rebuilt without alignChildren, so frame a's column 0 follows its
  // label 'x' and differs from frame b's.
  Table* u = Table::build(outer, e);
  EXPECT_NE(static_cast<Table*>(u->rows[0][0].window)->columnWidths[0],
            static_cast<Table*>(u->rows[1][0].window)->columnWidths[0]);
}

TEST_F(LayoutBuildTest, FlatteningKeepsScreenPlacesAndLinksOneTabRing) {
  StructEditor* e = editor();
  LayoutElement outer = Element(LayoutElement::kStructEdit, "structedit");
  outer.caption = "Outer";
  LayoutElement frame = Element(LayoutElement::kFrame, "frame");
  frame.text = "Inner";
  frame.children = {Item("long"), Item("short")};
  outer.children = {Item("word"), frame, Item("byte")};
  Table* t = Table::build(outer, e);
  // The screen rects are taken after computeSize and placeCells, so they record the final layout
  // that flattening must keep.
  t->computeSize();
  t->placeCells();
  auto* inner = static_cast<Table*>(t->rows[1][0].window);
  std::vector<Window*> controls;
  std::vector<Rect> screen;
  for (Window* w : {t->rows[0][0].window, inner->rows[0][0].window, inner->rows[1][0].window,
                    t->rows[2][0].window}) {
    controls.push_back(w);
    screen.push_back(w->frameRect());
  }
  // The inner frame has a caption, so its first cell is offset by the 24 and 40 margins of a
  // captioned frame.
  EXPECT_EQ(inner->rows[0][0].window->position(), (Point{24, 40}));
  Window* last = nullptr;
  // FlattenTable starts at t's first child and moves the controls into t itself; last starts out
  // null.
  FlattenTable(t, t->firstChild(), t, &last);
  EXPECT_EQ(inner->firstChild(), nullptr) << "the nested table stays, empty";
  EXPECT_EQ(inner->parent(), t);
  for (size_t i = 0; i < controls.size(); ++i) {
    EXPECT_EQ(controls[i]->parent(), t) << i;
    EXPECT_EQ(controls[i]->frameRect(), screen[i]) << i;
  }
  // Every focusable control is met once following the links from the one
  // nothing leads to (the order follows the toolkit's child lists).
  std::vector<Window*> focusable;
  for (Window* w : controls)
    if (w->testFlags(kWinFocusable)) focusable.push_back(w);
  ASSERT_FALSE(focusable.empty());
  // The head is the focusable control with no previous tab window. If several had none, head would
  // be the last of them, and the walk could not reach all of them.
  Window* head = nullptr;
  for (Window* w : focusable)
    if (!w->prevTabWindow()) head = w;
  ASSERT_NE(head, nullptr);
  std::vector<Window*> seen;
  // The walk stops once seen holds one more than the focusable count. A cycle in the links
  // therefore cannot loop forever, and it shows up as a size mismatch.
  for (Window* w = head; w && seen.size() <= focusable.size(); w = w->nextTabWindow()) seen.push_back(w);
  EXPECT_EQ(seen.size(), focusable.size());
  for (Window* w : focusable) EXPECT_NE(std::find(seen.begin(), seen.end(), w), seen.end());
}

// The editors of the shipped definitions.
class ShippedEditorTest : public StructEditorTest {
 protected:
  // The editors in these tests come from the definitions in the resource folder rather than from
  // the test ones.
  const char* definitionFolder() const override { return VARN_RES_DIR; }
};

// Writes the instance through its layout and returns the bytes.
std::vector<uint8_t> Written(StructInstance& data) {
  // The instance writes into an anonymous temporary file. The write must return the full size, and
  // the bytes are read back after rewind.
  FILE* f = tmpfile();
  EXPECT_NE(f, nullptr);
  EXPECT_EQ(data.write(f), data.size());
  std::vector<uint8_t> out(data.size());
  rewind(f);
  EXPECT_EQ(fread(out.data(), 1, out.size(), f), out.size());
  fclose(f);
  return out;
}

TEST_F(ShippedEditorTest, MediShowsTheWavesFromTheFileAndWritesEditsBack) {
  // A body assembled by hand: big-endian amplitude 1024, -512, 256 (world
  // units 2, -1, 0.5) and frequency 16384, 8192, -16384 (90, 45, -90 degrees).
  std::vector<uint8_t> body(256);
  // Since 7 is odd, i * 7 + 1 (mod 256) gives each of the 256 bytes a distinct value, so a byte
  // written where no field lies would show in the comparisons.
  for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(i * 7 + 1);
  const uint8_t waves[12] = {0x04, 0x00, 0xFE, 0x00, 0x01, 0x00, 0x40, 0x00, 0x20, 0x00, 0xC0, 0x00};
  // The six big-endian 16-bit values go at offset 104: amplitudes at 104, 106 and 108, and
  // frequencies at 110, 112 and 114.
  std::memcpy(&body[104], waves, sizeof waves);
  // The callback reads the 256-byte body into the editor's instance, and the shown values checked
  // next come from it.
  StructEditor* e = open("medi", [&](StructEditor* ed) {
    FILE* f = tmpfile();
    fwrite(body.data(), 1, body.size(), f);
    rewind(f);
    EXPECT_EQ(ed->data().read(f), 256u);
    fclose(f);
  });
  const float amplitude[3] = {2.0f, -1.0f, 0.5f}, frequency[3] = {90.0f, 45.0f, -90.0f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(Shown(e, "wave_amplitude", i), amplitude[i]) << i;
    EXPECT_FLOAT_EQ(Shown(e, "wave_frequency", i), frequency[i]) << i;
  }
  // Nothing changes until the user types: the bytes written are the file's.
  EXPECT_EQ(Written(e->data()), body);

  // Setting the contents stores the value right away. Amplitude -1.5 becomes -1.5 * 512 = -768,
  // stored as 0xFD00 in bytes 108 and 109. Frequency 180 becomes 2 * 16384 = 32768, past the
  // 16-bit maximum, so 0x7FFF lands in bytes 110 and 111.
  static_cast<TextBox*>(listener(e, "wave_amplitude", 2)->control)->setContents("-1.5");
  static_cast<TextBox*>(listener(e, "wave_frequency", 0)->control)->setContents("180");
  std::vector<uint8_t> expected = body;
  expected[108] = 0xFD;  // -768
  expected[109] = 0x00;
  expected[110] = 0x7F;  // 32768 clamped to the signed 16-bit element
  expected[111] = 0xFF;
  EXPECT_EQ(Written(e->data()), expected);
  // Labels and the frame: 4 + 3 + 3 + 4... every label is a cell, every item a field.
  int fields = 0;
  // Only listeners whose control is a TextBox are counted, and the three amplitude and three
  // frequency fields make 6.
  for (const auto& l : e->listeners()) fields += dynamic_cast<TextBox*>(l->control) != nullptr;
  EXPECT_EQ(fields, 6);
  EXPECT_STREQ(e->table()->getText(), "Media Type");
}

TEST_F(ShippedEditorTest, CoreOffersTheCollectionsAndStoresTheChosenId) {
  // Two tags of group k256 are added, with ids 0x00010002 and 0x00010001. The body's first four
  // bytes hold 0x00010002 big-endian, so the combo starts on the tag named 'Walls'.
  constexpr uint32_t k256 = 0x2E323536;
  addTag(k256, 0x00010002, "Walls");
  addTag(k256, 0x00010001, "Creatures");
  std::vector<uint8_t> body(384, 0);
  // Bytes 4 to 335 get a pattern and the rest stay 0, so a write anywhere other than the id would
  // break the comparison.
  for (size_t i = 4; i < 336; ++i) body[i] = uint8_t(i);
  body[0] = 0x00, body[1] = 0x01, body[2] = 0x00, body[3] = 0x02;
  StructEditor* e = open("core", [&](StructEditor* ed) {
    FILE* f = tmpfile();
    fwrite(body.data(), 1, body.size(), f);
    rewind(f);
    EXPECT_EQ(ed->data().read(f), 384u);
    fclose(f);
  });
  auto* combo = control<ComboBox>(e, "collection");
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(reinterpret_cast<intptr_t>(combo->selectedUserData()), 0x00010002);
  ListItem* creatures = nullptr;
  std::vector<std::string> texts;
  // '<no tag>' comes first, then 'Creatures' before 'Walls', the reverse of the order in which
  // they were added.
  for (ListItem* i = combo->list()->firstItem(); i; i = i->next) {
    texts.push_back(i->text);
    if (std::string(i->text) == "Creatures") creatures = i;
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"<no tag>", "Creatures", "Walls"}));
  ASSERT_NE(creatures, nullptr);
  // Emitting selectionChanged with the item and its user data stores that item's id, so only byte
  // 3 changes, from 0x02 to 0x01.
  combo->selectionChanged.emit(creatures, creatures->userData);
  std::vector<uint8_t> expected = body;
  expected[3] = 0x01;
  EXPECT_EQ(Written(e->data()), expected);
  // The outermost table draws no caption; the frame inside holds the control.
  EXPECT_STREQ(e->table()->getText(), "Collection Reference");
  EXPECT_FALSE(e->table()->hasFrame);
  EXPECT_EQ(combo->parent(), e->table());
  // The layout is narrower than the two buttons: the editor widens to hold them.
  EXPECT_EQ(e->table()->clientWidth(), 216);
  EXPECT_EQ(e->okButton()->position().x, 8);
  EXPECT_EQ(e->cancelButton()->position().x, 112);
}

// The group frame and its caption drawn with the generated skin and font.
class TablePixels : public pixeltest::PixelTest {
 protected:
  TablePixels() { startTime = 10.0; }
  // Pixels of a row or column segment that differ from the colour at `ref`.
  static int Differing(int x0, int y0, int dx, int dy, int n, uint32_t ref) {
    int count = 0;
    for (int i = 0; i < n; ++i) count += gltest::PixelAt(x0 + dx * i, y0 + dy * i) != ref;
    return count;
  }
};

TEST_F(TablePixels, AFramedTableDrawsItsGroupFrameAndCaptionAndABareOneNothing) {
  Table* framed = MakeTable({{{100, 40}}});
  // The cell window is hidden, so only the table's own drawing, its frame and caption, can differ
  // from the background.
  framed->rows[0][0].window->setVisible(false);
  framed->hasFrame = true;
  framed->caption = "Waves";
  framed->computeSize();
  framed->moveTo(20, 20);
  Table* bare = MakeTable({{{100, 40}}});
  bare->rows[0][0].window->setVisible(false);
  bare->computeSize();
  bare->moveTo(300, 20);
  // After full(), the background is sampled at (5, 5), above and left of both tables.
  full();
  const Rect f = framed->groupFrameRect();  // client coordinates; the table has no border
  const Point o = framed->clientOrigin();
  const uint32_t background = gltest::PixelAt(5, 5);
  // Something is drawn along the frame's left edge and in the caption's room,
  // while the middle of the frame stays clear.
  EXPECT_GT(Differing(o.x + f.left, o.y + f.top + 30, 1, 0, 6, background) +
                Differing(o.x + f.left + 1, o.y + f.top + 30, 1, 0, 6, background), 0);
  // Rows 10 to 29 below the frame top, over 60 columns starting 16 in, must hold more than 20
  // caption pixels.
  int caption = 0;
  for (int y = 10; y < 30; ++y) caption += Differing(o.x + f.left + 16, o.y + f.top + y, 1, 0, 60, background);
  EXPECT_GT(caption, 20) << "caption";
  // Nothing of the caption left of its start.
  for (int y = 10; y < 30; ++y) EXPECT_EQ(Differing(o.x + f.left + 4, o.y + f.top + y, 1, 0, 10, background), 0);
  // The pixel 10 below the frame's centre must be plain background.
  EXPECT_EQ(gltest::PixelAt(o.x + (f.left + f.right) / 2, o.y + (f.top + f.bottom) / 2 + 10), background);
  // The bare table draws nothing at all.
  const Point b = bare->clientOrigin();
  // One row 20 below the bare table's origin must match the background across the table's whole
  // client width.
  EXPECT_EQ(Differing(b.x, b.y + 20, 1, 0, bare->clientWidth(), background), 0);
  // Screenshots are written only when VARN_TEST_SHOTS names a folder.
  if (const char* dir = getenv("VARN_TEST_SHOTS")) {
    gltest::WritePng(std::string(dir) + "/table_frame.png", gltest::kWidth, 120, gltest::ReadPixels(0, 0, gltest::kWidth, 120));
  }
}

TEST_F(TablePixels, TheShippedMediEditorDrawsItsFieldsFrameAndButtons) {
  // The definitions are loaded and the registry built before 'medi' can be found; the editor is
  // then made directly and must succeed in building its layout.
  LoadXmlDefinitions(VARN_RES_DIR);
  StructRegistry registry;
  registry.build();
  const StructDefinition* medi = registry.find("medi");
  ASSERT_NE(medi, nullptr);
  auto* editor = new StructEditor(*medi, nullptr, nullptr);
  ASSERT_TRUE(editor->buildLayout());
  editor->setVisible(true);
  editor->moveTo(10, 10);
  full();
  if (const char* dir = getenv("VARN_TEST_SHOTS")) {
    gltest::WritePng(std::string(dir) + "/medi_editor.png", gltest::kWidth, 300,
                     gltest::ReadPixels(0, 0, gltest::kWidth, 300));
  }
  const uint32_t background = gltest::PixelAt(gltest::kWidth - 5, gltest::kHeight - 5);
  // Each button and each number field shows more than the background.
  std::vector<Window*> drawn = {editor->okButton(), editor->cancelButton()};
  for (const auto& l : editor->listeners())
    if (l->control) drawn.push_back(l->control);
  // OK, Cancel and the six text fields of the medi editor make 8 windows.
  ASSERT_EQ(drawn.size(), 8u);
  for (Window* w : drawn) {
    const Rect r = w->frameRect();
    int differing = 0;
    // The outermost pixel on each side of the frame is skipped, so only interior pixels count.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) differing += Differing(r.left + 1, y, 1, 0, r.right - r.left - 2, background);
    EXPECT_GT(differing, 10) << w->className() << " at " << r.left << "," << r.top;
  }
  // The OK and Cancel buttons are inside the editor.
  EXPECT_GE(editor->okButton()->frameRect().left, editor->clientRect().left);
  EXPECT_LE(editor->cancelButton()->frameRect().right, editor->clientRect().right);
  // The editor is closed and its deferred deletion flushed before the definitions are unloaded.
  editor->close();
  FlushDeferredDeletions();
  UnloadXmlDefinitions();
}

}  // namespace
