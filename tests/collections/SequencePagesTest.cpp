// The rules of the sequence pages apart from any window: where dropped
// bitmaps land, the order in which import files meet cells, the frame
// view's geometry, the move modes of the held keys and the moves, and the
// texts of the editors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collectiondata/FrameViewGeometry.h"
#include "collections/SequenceDrop.h"
#include "collections/X256SequenceBrowser.h"
#include "collections/X256SequenceEdit.h"
#include "collections/X256SequenceFrameEdit.h"
#include "images/Collection.h"
#include "imageui/BitmapGridDDData.h"

namespace {

// Builds a w by h bitmap whose pixels are all the same two-byte pair (255, 7), handed to addBitmap
// in kIndexAlphaFormat; a 4 x 4 bitmap takes 32 bytes. The tests pass flags 0x80 for the bitmaps
// they drag as shadows.
Bitmap* AddOpaqueBitmap(Collection* c, const char* name, int w, int h, uint16_t flags = 0) {
  std::vector<uint8_t> pairs(static_cast<size_t>(w) * h * 2, 0);
  for (size_t i = 0; i < pairs.size(); i += 2) {
    pairs[i] = 255;
    pairs[i + 1] = 7;
  }
  return c->addBitmap(name, flags, pairs.data(), w, h, kIndexAlphaFormat, nullptr);
}

// Wraps one bitmap as a drag payload of the given kind from collection c; the fourth argument is
// the source cell, which another test fills in, so null here makes it a drop from a bitmap page.
std::unique_ptr<BitmapDDData> Item(Collection* c, int kind, Bitmap* b) {
  return std::make_unique<BitmapDDData>(kind, c, b, nullptr, nullptr);
}

}  // namespace

// ---- drops ------------------------------------------------------------------------------

TEST(SequenceDrop, OneBitmapGoesOnlyWhereItsKindBelongs) {
  // The sequence is 8 views by 2 frames and mirrored, so the grid has column 0 for the shadow and
  // columns 1 to 5 for the stored views, with rows 0 and 1 as frames.
  Collection c, other;
  Bitmap* colour = AddOpaqueBitmap(&c, "colour", 4, 4);
  Bitmap* shadow = AddOpaqueBitmap(&c, "shadow", 4, 4, 0x80);
  Bitmap* foreign = AddOpaqueBitmap(&other, "foreign", 4, 4);
  Sequence* s = c.addSequence("walk");
  s->setDimensions(8, 2);
  s->setFlags(s->flags() | kSequenceMirrored);  // 5 stored views: columns 0..5
  struct Case {
    const char* what;
    Collection* from;
    int kind;
    Bitmap* bitmap;
    int column, row;
    bool accepted;
  };
  // Column 6 would be a sixth stored view and row 2 a third frame, so both fall outside the grid.
  // The foreign bitmap is refused even on a valid view column, because every drop is checked
  // against c.
  const Case cases[] = {
      {"colour on a view", &c, kDragColorBitmap, colour, 1, 0, true},
      {"colour on the last stored view", &c, kDragColorBitmap, colour, 5, 1, true},
      {"colour on the shadow column", &c, kDragColorBitmap, colour, 0, 0, false},
      {"shadow on the shadow column", &c, kDragShadowBitmap, shadow, 0, 1, true},
      {"shadow on a view", &c, kDragShadowBitmap, shadow, 2, 0, false},
      {"another collection", &other, kDragColorBitmap, foreign, 1, 0, false},
      {"below the last frame", &c, kDragColorBitmap, colour, 1, 2, false},
      {"a hidden mirrored view", &c, kDragColorBitmap, colour, 6, 0, false},
      {"a negative column", &c, kDragColorBitmap, colour, -1, 0, false},
      {"a negative row", &c, kDragColorBitmap, colour, 1, -1, false},
  };
  for (const Case& k : cases) {
    const auto item = Item(k.from, k.kind, k.bitmap);
    EXPECT_EQ(AcceptsBitmapDrop(&c, *s, *item, k.column, k.row), k.accepted) << k.what;
  }
}

// The payload names a source cell, so a drop copies that cell's fields rather than only setting a
// bitmap.
TEST(SequenceDrop, ReleaseCopiesTheSourceCellAndLeavesItsBitmap) {
  Collection c;
  AddOpaqueBitmap(&c, "first", 4, 4);
  Bitmap* b = AddOpaqueBitmap(&c, "second", 4, 4);
  Sequence* s = c.addSequence("walk");
  s->setDimensions(2, 1);
  FrameCell& source = s->cell(0, 0);
  source.bitmap = b;
  source.bitmapIndex = 1;
  source.flags = 0x11;
  source.regX = 3;
  source.regY = -4;
  source.keyX = 7;
  source.keyY = 8;
  BitmapDDData item(kDragColorBitmap, &c, b, &source, nullptr);
  // Hovering checks only.
  EXPECT_TRUE(DropOnSequenceGrid(&c, s, &item, DropPhase::Over, 2));
  EXPECT_EQ(s->cell(0, 1).bitmap, nullptr);
  EXPECT_TRUE(DropOnSequenceGrid(&c, s, &item, DropPhase::Drop, 2));  // index 2: row 0, column 2 = view 1
  const FrameCell& target = s->cell(0, 1);
  EXPECT_EQ(target.bitmap, b);
  EXPECT_EQ(target.bitmapIndex, 1);
  EXPECT_EQ(target.flags, 0x11u);
  EXPECT_EQ(target.regX, 3);
  EXPECT_EQ(target.regY, -4);
  EXPECT_EQ(target.keyX, 7);
  EXPECT_EQ(target.keyY, 8);
  // After the drop the source still holds b, so a drag between cells copies and does not move.
  EXPECT_EQ(source.bitmap, b);
}

// Flag 0x20 says where a cell keeps its values (its own fields or its
// high-resolution alternative's): a cell dragged onto another leaves it.
TEST(SequenceDrop, ACopiedCellLeavesTheHighResolutionFlagAsItWas) {
  // Flag 0x20 of the target survives and every other flag bit comes from the source. For example,
  // 0x21 onto 0 gives 0x1, and 0x2 onto 0x20 gives 0x22.
  Collection c;
  Bitmap* b = AddOpaqueBitmap(&c, "b", 4, 4);
  Sequence* s = c.addSequence("walk");
  s->setDimensions(3, 1);
  struct Case {
    uint32_t source, target, after;
  };
  // The third case, 0x30 onto 0x20, gives 0x30: bit 0x10 comes from the source and 0x20 is kept
  // from the target. Each round sets the target's flags again before the drop, so one case does
  // not feed the next.
  const Case cases[] = {{0x21, 0x0, 0x1}, {0x2, 0x20, 0x22}, {0x30, 0x20, 0x30}};
  for (const Case& k : cases) {
    FrameCell& source = s->cell(0, 0);
    source.bitmap = b;
    source.flags = k.source;
    s->cell(0, 1).flags = k.target;
    BitmapDDData item(kDragColorBitmap, &c, b, &source, nullptr);
    ASSERT_TRUE(DropOnSequenceGrid(&c, s, &item, DropPhase::Drop, 2));
    EXPECT_EQ(s->cell(0, 1).flags, k.after) << std::hex << k.source << " onto " << k.target;
  }
}

// Here the first argument is the view count, so there are 0 views and 3 frames. The grid is one
// column wide, and no view cell is listed even though the sequence is mirrored.
TEST(SequenceDrop, AGridOfNoViewsHasOnlyTheShadowColumn) {
  Collection c;
  Bitmap* shadow = AddOpaqueBitmap(&c, "shadow", 4, 4, 0x80);
  Bitmap* colour = AddOpaqueBitmap(&c, "colour", 4, 4);
  Sequence* s = c.addSequence("still");
  s->setDimensions(0, 3);
  s->setFlags(s->flags() | kSequenceMirrored);  // still answers 1 stored view
  EXPECT_EQ(SequenceGridColumns(*s), 1);
  EXPECT_TRUE(SequenceCellOrder(*s, true).empty());
  // Index 2 of the one-column grid is the shadow of frame 2.
  const auto item = Item(&c, kDragShadowBitmap, shadow);
  EXPECT_TRUE(DropOnSequenceGrid(&c, s, item.get(), DropPhase::Drop, 2));
  EXPECT_EQ(s->frame(2).shadow.bitmap, shadow);
  EXPECT_EQ(s->frame(1).shadow.bitmap, nullptr);
  // Column 1 would be the first view, which does not exist, so a colour bitmap has nowhere to
  // land.
  EXPECT_FALSE(AcceptsBitmapDrop(&c, *s, *Item(&c, kDragColorBitmap, colour), 1, 0));
}

// The grid is 4 columns wide. A page drop fills cells in reading order and wraps past the last
// view to column 1 of the next frame, skipping the shadow column. For example, three colours at
// (3, 2) land on (3, 2), (1, 3) and (2, 3). Shadows go down column 0. If any item has no cell, the
// whole drop is refused.
TEST(SequenceDrop, SeveralBitmapsLandAllOrNothing) {
  Collection c;
  std::vector<Bitmap*> colours, shadows;
  for (int i = 0; i < 4; ++i) colours.push_back(AddOpaqueBitmap(&c, "c", 4, 4));
  for (int i = 0; i < 4; ++i) shadows.push_back(AddOpaqueBitmap(&c, "s", 4, 4, 0x80));
  struct Case {
    const char* what;
    int kind;
    int count;
    int source;                       // 0 bitmap page, 1 sequence editor
    std::vector<GridPosition> block;  // sequence editor: the items' places
    GridPosition origin;
    int column, row;
    std::vector<SequenceGridCell> targets;  // empty: refused
  };
  // A 4-frame sequence of 3 views: columns 0 (shadow) to 3.
  const Case cases[] = {
      {"three colours onto the last view of frame 2", kDragColorBitmap, 3, 0, {}, {}, 3, 2, {{3, 2}, {1, 3}, {2, 3}}},
      {"three colours onto the last view of the last frame", kDragColorBitmap, 3, 0, {}, {}, 3, 3, {}},
      {"four shadows onto frame 0", kDragShadowBitmap, 4, 0, {}, {}, 0, 0, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
      {"four shadows onto frame 1", kDragShadowBitmap, 4, 0, {}, {}, 0, 1, {}},
      {"colours from a page onto the shadow column", kDragColorBitmap, 2, 0, {}, {}, 0, 0, {}},
      {"shadows from a page onto a view", kDragShadowBitmap, 2, 0, {}, {}, 1, 0, {}},
      {"a block keeps its shape", kDragColorBitmap, 2, 1, {{1, 0}, {2, 1}}, {1, 0}, 2, 1, {{2, 1}, {3, 2}}},
      {"a block whose item falls right of the last view", kDragColorBitmap, 2, 1, {{1, 0}, {2, 0}}, {1, 0}, 3, 0, {}},
      {"a block whose item falls left of the grid", kDragColorBitmap, 2, 1, {{1, 0}, {2, 0}}, {2, 0}, 0, 0, {}},
      {"a block whose item falls above the first frame", kDragColorBitmap, 2, 1, {{1, 0}, {1, 1}}, {1, 1}, 1, 0, {}},
  };
  for (const Case& k : cases) {
    // Each case adds a new sequence and deletes it at the end, so its cells start empty while the
    // bitmaps are shared.
    Sequence* s = c.addSequence("walk");
    s->setDimensions(3, 4);
    BitmapGridDDData payload(kDragBitmapGrid, &c, k.source);
    payload.originColumn = k.origin.column;
    payload.originRow = k.origin.row;
    payload.positions = k.block;
    for (int i = 0; i < k.count; ++i)
      payload.items.push_back(Item(&c, k.kind, (k.kind == kDragShadowBitmap ? shadows : colours)[size_t(i)]));
    std::vector<SequenceGridCell> targets;
    const bool accepted = GridDropTargets(&c, *s, payload, k.column, k.row, &targets);
    ASSERT_EQ(accepted, !k.targets.empty()) << k.what;
    // The grid has 4 columns, so the flat index is row * 4 + column; column 3 of row 2 gives 11.
    const int index = k.row * 4 + k.column;
    EXPECT_EQ(DropOnSequenceGrid(&c, s, &payload, DropPhase::Drop, index), accepted) << k.what;
    // This counts filled shadows and view cells together. A refused drop must leave 0, and an
    // accepted one exactly as many as it lists.
    int assigned = 0;
    for (uint32_t f = 0; f < 4; ++f) {
      assigned += s->frame(f).shadow.bitmap != nullptr;
      for (uint32_t v = 0; v < 3; ++v) assigned += s->cell(f, v).bitmap != nullptr;
    }
    EXPECT_EQ(assigned, static_cast<int>(k.targets.size())) << k.what << ": refused drops change nothing";
    for (size_t j = 0; accepted && j < k.targets.size(); ++j) {
      EXPECT_EQ(targets[j].column, k.targets[j].column) << k.what << " item " << j;
      EXPECT_EQ(targets[j].row, k.targets[j].row) << k.what << " item " << j;
      const SequenceGridCell& t = k.targets[j];
      // Column 0 stands for the frame's shadow and column c for view c - 1.
      const Bitmap* landed = t.column == 0 ? s->frame(uint32_t(t.row)).shadow.bitmap
                                           : s->cell(uint32_t(t.row), uint32_t(t.column - 1)).bitmap;
      EXPECT_EQ(landed, payload.items[j]->bitmap) << k.what << " item " << j;
    }
    c.deleteSequence(s);
  }
}

// With true the order runs along the views of a frame before the next frame; with false it runs
// down the frames of a view. Here columns count views from 0, with no shadow column.
TEST(SequenceCellOrder, ViewsThenFramesAndFramesThenViews) {
  Sequence s("walk");
  s.setDimensions(3, 2);
  std::vector<std::pair<int, int>> got;
  for (const SequenceGridCell& c : SequenceCellOrder(s, true)) got.push_back({c.row, c.column});
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
  got.clear();
  for (const SequenceGridCell& c : SequenceCellOrder(s, false)) got.push_back({c.row, c.column});
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}));
  Sequence mirrored("run");
  mirrored.setDimensions(8, 2);
  mirrored.setFlags(mirrored.flags() | kSequenceMirrored);
  // Eight mirrored views over 2 frames give 10 cells, so only the 5 stored views are listed.
  EXPECT_EQ(SequenceCellOrder(mirrored, true).size(), 10u);
}

// ---- texts ----------------------------------------------------------------------------------

TEST(SequenceTexts, TitlesNamesAndModes) {
  const std::string degree(1, static_cast<char>(161));
  // The view titles step by 360 / 8 = 45 degrees: view v shows v * 45.
  std::vector<std::string> titles;
  for (int v = 0; v < 5; ++v) titles.push_back(SequenceViewTitle(v, 8));
  EXPECT_EQ(titles, (std::vector<std::string>{"0" + degree, "45" + degree, "90" + degree, "135" + degree,
                                              "180" + degree}));
  // View 2 of 8 is titled 90 degrees inside the frame editor's title.
  EXPECT_EQ(FrameEditTitle("walk", 3, 2, 8), "walk (Frame 3 @ 90" + degree + ")");
  EXPECT_EQ(DuplicateSequenceName("walk"), "walk copy");
  const std::string sixty(60, 'n');
  // A 60-character name plus " copy" is cut to 63 characters, so only " co" is kept.
  EXPECT_EQ(DuplicateSequenceName(sixty.c_str()), sixty + " co");
  struct ModeCase {
    int stored, entry;
  };
  // Stored modes 3 and 4 both show as entry 0. The modes 5, 6 and 7 take entries 3, 4 and 5, and
  // entry 3 maps back to mode 5.
  for (const ModeCase& k : {ModeCase{0, 0}, ModeCase{1, 1}, ModeCase{2, 2}, ModeCase{3, 0}, ModeCase{4, 0},
                            ModeCase{5, 3}, ModeCase{6, 4}, ModeCase{7, 5}})
    EXPECT_EQ(EntryOfTransferMode(k.stored), k.entry) << k.stored;
  EXPECT_EQ(TransferModeOfEntry(0), 0);
  EXPECT_EQ(TransferModeOfEntry(3), 5);
}

TEST(SequenceTexts, AnimationRunsAtThirtyTicksPerSecond) {
  // At 30 ticks a second with 15 ticks a frame, 0.49 s is 14.7 ticks, which is still frame 0,
  // while 0.51 s is 15.3 ticks, which is frame 1.
  EXPECT_EQ(AnimationFrame(0.49, 15, 0), 0u);
  EXPECT_EQ(AnimationFrame(0.51, 15, 0), 1u);  // two frames per second
  // At 1.01 s there are 30.3 ticks, which make 2 frames; with 1 as the third argument the result
  // is 3.
  EXPECT_EQ(AnimationFrame(1.01, 15, 1), 3u);
  // A frame length of 0 ticks counts as one tick a frame, so 0.1 s gives 3.
  EXPECT_EQ(AnimationFrame(0.1, 0, 0), 3u);    // no ticks: one frame per tick
}

// ---- the frame view --------------------------------------------------------------------

TEST(FrameViewModes, HeldKeysChooseTheMode) {
  struct Case {
    bool shift, ctrl, alt;
    int f;  // held function key 1..5, 0 none; -2 F2 and F4
    MoveMode mode;
  };
  // With Shift held, Alt, Ctrl or both pick frame, view or sequence over bitmap. Without Shift, F1
  // to F5 pick keypoint, bitmap, frame, view and sequence. Shift with F1 still gives bitmap, Ctrl
  // with Alt alone gives none, and F2 held with F4 gives F2's mode.
  const Case cases[] = {
      {true, false, false, 0, kMoveBitmap},   {true, false, true, 0, kMoveFrame},
      {true, true, false, 0, kMoveView},      {true, true, true, 0, kMoveSequence},
      {false, false, false, 1, kMoveKeypoint}, {false, false, false, 2, kMoveBitmap},
      {false, false, false, 3, kMoveFrame},   {false, false, false, 4, kMoveView},
      {false, false, false, 5, kMoveSequence}, {false, false, false, 0, kMoveNone},
      {false, true, true, 0, kMoveNone},      {true, false, false, 1, kMoveBitmap},
      {false, false, false, -2, kMoveBitmap},
  };
  for (const Case& k : cases) {
    HeldKeys keys;
    keys.shift = k.shift;
    keys.ctrl = k.ctrl;
    keys.alt = k.alt;
    if (k.f > 0) keys.f[k.f - 1] = true;
    if (k.f == -2) keys.f[1] = keys.f[3] = true;
    EXPECT_EQ(MoveModeForKeys(keys), k.mode) << k.shift << k.ctrl << k.alt << " F" << k.f;
  }
  EXPECT_STREQ(MoveModeName(kMoveKeypoint), "Move Keypoint");
}

// At natural size every marker is an offset from the registration point. The top left is reg minus
// (20, 25), the key point is the top left plus (10, 5), and the box runs 20 either side and from
// reg.y - 60 to reg.y + 10. The shadow of a 10 by 4 bitmap at 6 by 2 is scaled by 5, giving left
// 150 - 30 = 120, top 110 - 10 = 100, width 50 and height 20.
TEST(FrameViewGeometry, MarkersFollowZoomPanAndScale) {
  Collection c;
  Bitmap* b = AddOpaqueBitmap(&c, "b", 40, 30);
  Bitmap* sb = AddOpaqueBitmap(&c, "s", 10, 4, 0x80);
  Sequence s("walk");  // radius 20, top 60, bottom -10
  FrameCell cell;
  cell.bitmap = b;
  cell.regX = 20;
  cell.regY = 25;
  cell.keyX = 10;
  cell.keyY = 5;
  FrameShadow shadow;
  shadow.x = 6 * 65536;  // 6 shadow pixels: 30 bitmap pixels
  shadow.y = 2 * 65536;
  struct Case {
    const char* what;
    FrameViewPlacement p;
    int32_t scale;
    uint32_t shadowFlags;
    Point topLeft, reg, key, keyMarker;
    int left, right, top, bottom;
    Rect shadowRect;
  };
  // At zoom 2 each of these offsets doubles around the point (163, 121): the top left is at minus
  // (40, 50) and the box top at 121 - 120 = 1. The mirrored shadow ends 30 right of reg instead of
  // starting 30 left of it.
  const Case cases[] = {
      {"natural size", {300, 200, 1.0f, 0, 0, 0, 0}, kNaturalCellScale, 0,
       {130, 85}, {150, 110}, {140, 90}, {140, 90}, 130, 170, 50, 120, {120, 100, 170, 120}},
      {"zoom 2 with pan and centre", {300, 200, 2.0f, 10, -4, 3, 5}, kNaturalCellScale, 0,
       {123, 71}, {163, 121}, {143, 81}, {143, 81}, 123, 203, 1, 141, {103, 101, 203, 141}},
      {"half scale: the key marker ignores it", {300, 200, 1.0f, 0, 0, 0, 0}, kNaturalCellScale / 2, 0,
       {140, 92}, {150, 104}, {145, 94}, {150, 97}, 130, 170, 45, 114, {120, 94, 170, 114}},
      {"mirrored shadow", {300, 200, 1.0f, 0, 0, 0, 0}, kNaturalCellScale, 6,
       {130, 85}, {150, 110}, {140, 90}, {140, 90}, 130, 170, 50, 120, {130, 100, 180, 120}},
  };
  for (const Case& k : cases) {
    cell.currentScale = k.scale;
    shadow.flags = k.shadowFlags;
    const FrameViewLayout l = LayoutFrameCell(k.p, s, cell, b, shadow, sb);
    EXPECT_EQ(l.topLeft, k.topLeft) << k.what;
    EXPECT_EQ(l.regPoint, k.reg) << k.what;
    EXPECT_EQ(l.keyPoint, k.key) << k.what;
    EXPECT_EQ(l.keyMarker, k.keyMarker) << k.what;
    EXPECT_EQ(l.boxLeft, k.left) << k.what;
    EXPECT_EQ(l.boxRight, k.right) << k.what;
    EXPECT_EQ(l.boxTop, k.top) << k.what;
    EXPECT_EQ(l.boxBottom, k.bottom) << k.what;
    EXPECT_EQ(l.shadowRect, k.shadowRect) << k.what;
  }
}

// The moved cell is frame 1, view 2. Origins move against the drag, so a move of +1 in x lowers
// regX by 1, while a key point moves with it. Every mode but none reports a change.
TEST(FrameViewGeometry, MovesChangeWhatTheModeSays) {
  struct Case {
    MoveMode mode;
    int dx, dy;
    // (frame, view) cells whose origin moves by (-dx, -dy); for mode 1 the key point of (1, 2) moves by (dx, dy)
    std::vector<std::pair<int, int>> moved;
  };
  // The frame and sequence cases show that view 3, the hidden mirror, moves as well.
  const Case cases[] = {
      {kMoveBitmap, 1, 0, {{1, 2}}},
      {kMoveFrame, 0, 1, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
      {kMoveView, -1, 0, {{0, 2}, {1, 2}, {2, 2}}},
      {kMoveSequence, 1, 1, {}},  // every cell, the hidden mirrored view 3 too
      {kMoveKeypoint, 1, -1, {}},
      {kMoveNone, 1, 1, {}},
  };
  for (const Case& k : cases) {
    Sequence s("walk");
    s.setDimensions(4, 3);
    s.setFlags(s.flags() | kSequenceMirrored);
    const Sequence before = s;
    EXPECT_EQ(MoveFrameCells(&s, 1, 2, k.dx, k.dy, k.mode), k.mode != kMoveNone);
    for (uint32_t f = 0; f < 3; ++f) {
      for (uint32_t v = 0; v < 4; ++v) {
        const FrameCell& was = before.cell(f, v);
        const FrameCell& cell = s.cell(f, v);
        bool moved = k.mode == kMoveSequence;
        for (auto fv : k.moved) moved = moved || (fv.first == int(f) && fv.second == int(v));
        EXPECT_EQ(cell.regX, was.regX - (moved ? k.dx : 0)) << "mode " << k.mode << " cell " << f << "," << v;
        EXPECT_EQ(cell.regY, was.regY - (moved ? k.dy : 0)) << "mode " << k.mode << " cell " << f << "," << v;
        const bool key = k.mode == kMoveKeypoint && f == 1 && v == 2;
        EXPECT_EQ(cell.keyX, was.keyX + (key ? k.dx : 0)) << "mode " << k.mode;
        EXPECT_EQ(cell.keyY, was.keyY + (key ? k.dy : 0)) << "mode " << k.mode;
      }
    }
  }
}

// regX of -32767 moved by 5 stops at -32768 rather than going to -32772, and keyY of 32767 raised
// by 3 stays at 32767.
TEST(FrameViewGeometry, ValuesStopAtTheInt16Limits) {
  Sequence s("walk");
  FrameCell& cell = s.cell(0, 0);
  cell.regX = -32767;
  cell.keyY = 32767;
  MoveFrameCells(&s, 0, 0, 5, 0, kMoveBitmap);
  EXPECT_EQ(cell.regX, -32768);
  MoveFrameCells(&s, 0, 0, 0, 3, kMoveKeypoint);
  EXPECT_EQ(cell.keyY, 32767);
}
