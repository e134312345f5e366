// The sequence pages of the collection editor driven in the real program
// Varn64 under X, as a person would use them: a new sequence is made on the
// "Sequences" page, given 4 frames by 3 views, bitmaps are dragged from the
// "Bitmaps" page onto its cells, the sequence is exported as a plate with
// one empty cell, imported from it and exported again, a frame editor moves
// a registration point with Shift+Right, and the saved body is read back.
// Screenshots of each state are kept in the build tree (shots/sequence_desktop/).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "X256DesktopDriver.h"
#include "../collectiondata/X256Fixture.h"
#include "core/Rect.h"
#include "images/Collection.h"
#include "images/Sequence.h"

namespace {

using namespace x256desktop;

// Centres of the 3 x 3 squares of one colour (the markers of the frame view).
std::vector<Point> FindSquares(const Shot& s, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<Point> out;
  if (s.rgb.empty()) return out;
  auto is = [&](int x, int y) {
    const uint8_t* p = s.at(x, y);
    return p[0] == r && p[1] == g && p[2] == b;
  };
  for (int y = 1; y + 1 < s.height; ++y) {
    for (int x = 1; x + 1 < s.width; ++x) {
      bool all = true;
      for (int dy = -1; dy <= 1 && all; ++dy)
        for (int dx = -1; dx <= 1 && all; ++dx) all = is(x + dx, y + dy);
      if (all) out.push_back(Point{x, y});
    }
  }
  return out;
}

// The markers of the frame view: the registration point (green) and the
// key point (red).
struct Markers {
  std::vector<Point> reg, key;
  bool operator==(const Markers& o) const { return reg == o.reg && key == o.key; }
};

class SequenceDesktop : public X256Desktop {
 protected:
  const char* shotFolder() const override { return "sequence_desktop"; }
  // The markers of the frame view once it shows what the input before did:
  // the input is handled (settled), but the program may draw it a frame
  // later, so the window is read again, the program drawing once more in
  // between (Settle), until two readings in a row find one marker of each
  // at the same places and ready() holds for them. The last reading is kept
  // as the shot name.
  template <class Ready>
  Markers steadyMarkers(const std::string& name, Ready ready) {
    const std::string png = dir + "/markers.png";
    Markers last;
    bool first = true;
    WaitFor([&] {
      Settle(window);
      Shell("timeout 60 import -silent -window " + window + " '" + png + "' 2>/dev/null");
      const Shot s = ReadShot(png);
      const Markers now = {FindSquares(s, 0, 170, 0), FindSquares(s, 255, 0, 0)};
      const bool steady = !first && now == last && now.reg.size() == 1 && now.key.size() == 1 && ready(now);
      first = false;
      last = now;
      return steady;
    });
    char number[16];
    std::snprintf(number, sizeof number, "%02d-", ++shotNumber);
    Shell("cp '" + png + "' '" + shots + number + name + ".png'");
    return last;
  }
};

// The sequence editor (800 x 600, centred on the 1024 x 768 desktop) after
// it was dragged right by kEditorShift, so that the collection editor's
// bitmap list stays in view.
constexpr int kEditorShift = 400;
// Rows of the "Sequences" page (a list without a header).
int SequenceRow(int row) { return 153 + 16 * row; }

// Positions on the 1024 x 768 desktop of the sequence editor once moved:
// view v's cell in frame r (96-pixel cells, 104 apart, 152 rows apart).
int CellX(int view) { return 287 + kEditorShift + 104 * view; }
int CellY(int frame) { return 306 + 152 * frame; }
// The "Bitmaps" page in its grid view: bitmap k of the first row.
int BitmapX(int k) { return 125 + 104 * k; }
constexpr int kBitmapY = 233;

std::vector<uint8_t> Decoded(const Bitmap* b) {
  std::vector<uint8_t> v;
  if (b) {
    EXPECT_TRUE(b->decodePixels(&v));
  }
  return v;
}

// A bitmap's pixels with every visible pixel opaque (as a plate gives them).
std::vector<uint8_t> OpaqueCopy(const Bitmap* b) {
  std::vector<uint8_t> v = Decoded(b);
  for (size_t i = 0; i < v.size(); i += 2) v[i] = v[i] ? 255 : 0;
  return v;
}

TEST_F(SequenceDesktop, ASequenceIsMadeFilledExportedImportedAndPositioned) {
  const Bytes original = x256fixture::CollectionBody(0x0A);
  writeCollection(original, 0x0A);
  start();
  // The archive browser: expand "Collections", open "Knight".
  click(600, 500);
  open(540, 194);
  open(560, 210);
  click(kTabX[2], kTabY + kMenuBar);
  shot("sequences");
  // "New Sequence" from the page's menu, named in place.
  menu(kRowX, SequenceRow(4), 0);
  key("ctrl+a");
  type("Run");
  key("Return");
  shot("new-sequence");
  open(kRowX, SequenceRow(2));
  shot("sequence-editor");
  // 4 frames by 3 views.
  click(197, 124);
  key("ctrl+a");
  type("4");
  click(291, 124);
  key("ctrl+a");
  type("3");
  shot("four-by-three");
  // Move the editor right, clear of the bitmap page.
  drag(511, 96, 511 + kEditorShift, 96);
  // The "Bitmaps" page in its grid view.
  click(kTabX[0], kTabY + kMenuBar);
  click(609, 157);
  shot("bitmaps-grid");
  // Five bitmaps onto view 1 of frame 0 fill frames 0 and 1 from there on;
  // again onto view 0 of frame 2 they fill frame 2 and spill into frame 3.
  click(BitmapX(0), kBitmapY);
  xdo("keydown ctrl");
  for (int k = 1; k < 5; ++k) click(BitmapX(k), kBitmapY);
  xdo("keyup ctrl");
  shot("five-selected");
  drag(BitmapX(0), kBitmapY, CellX(1), CellY(0));
  shot("dropped-five");
  click(kTabX[0], kTabY + kMenuBar);
  drag(BitmapX(0), kBitmapY, CellX(0), CellY(2));
  shot("dropped-five-again");
  // One bitmap onto view 0 of frame 0: only view 2 of frame 3 stays empty.
  click(kTabX[0], kTabY + kMenuBar);
  click(BitmapX(0), kBitmapY);
  drag(BitmapX(0), kBitmapY, CellX(0), CellY(0));
  shot("dropped-one");

  // Export the plate, import it, export it again.
  answer(dir + "/out/first plate.png\tfilter=1");
  menu(CellX(0), CellY(0), 2, 1);
  // The export runs after the menu closes: wait for its file (a slow, emulated
  // program may take a while).
  ASSERT_TRUE(Appears(dir + "/out/first plate.png"));
  answer(dir + "/out/first plate.png");
  menu(CellX(0), CellY(0), 0, 2);
  shot("plate-imported");
  answer(dir + "/out/second plate.png\tfilter=1");
  menu(CellX(0), CellY(0), 2, 1);
  ASSERT_TRUE(Appears(dir + "/out/second plate.png"));
  const Shot first = ReadShot(dir + "/out/first plate.png"), second = ReadShot(dir + "/out/second plate.png");
  EXPECT_FALSE(first.rgb.empty());
  EXPECT_EQ(first.width, second.width);
  EXPECT_EQ(first.height, second.height);
  EXPECT_TRUE(first.rgb == second.rgb) << "the plate's pixels come back";

  // The frame editor of view 0, frame 0, opened by a click and Return (the
  // Return that chose the export from the menu was let go while its file
  // dialog was up); Shift+Right moves the bitmap one pixel right of its
  // registration point.
  open(CellX(0), CellY(0));
  const Markers before = steadyMarkers("frame-editor", [](const Markers&) { return true; });
  // Real key presses (XTEST), so that the held Shift is seen while Right
  // goes down; Right as one stroke, since the view moves again for every
  // 0.1 s it finds the arrow down.
  xdo("keydown shift");
  stroke("Right");
  xdo("keyup shift");
  // (Once the key point has left its place.)
  const Markers after = steadyMarkers("frame-editor-moved", [&](const Markers& m) { return !(m.key == before.key); });
  const std::vector<Point>& regBefore = before.reg, &keyBefore = before.key;
  const std::vector<Point>& regAfter = after.reg, &keyAfter = after.key;
  ASSERT_EQ(regBefore.size(), 1u) << "one registration marker";
  ASSERT_EQ(keyBefore.size(), 1u) << "one key-point marker";
  ASSERT_EQ(regAfter.size(), 1u);
  ASSERT_EQ(keyAfter.size(), 1u);
  EXPECT_EQ(regAfter[0].x, regBefore[0].x) << "the registration point stays on the screen";
  EXPECT_EQ(regAfter[0].y, regBefore[0].y);
  EXPECT_EQ(keyAfter[0].x, keyBefore[0].x + 1) << "the bitmap (and its key point) moved right";
  EXPECT_EQ(keyAfter[0].y, keyBefore[0].y);
  key("ctrl+w");
  // Save from the collection editor.
  click(300, 107);
  const Bytes unsaved = ReadFileBytes(tagPath);
  key("ctrl+s");
  ASSERT_TRUE(Changes(tagPath, unsaved)) << "the collection was not saved";
  shot("saved");
  ASSERT_TRUE(running());

  // An 8-view mirrored sequence in the sequence editor (not saved), moved
  // back into full view.
  drag(511 + kEditorShift, 96, 511, 96);
  click(291, 124);
  key("ctrl+a");
  type("8");
  click(130, 184);
  shot("mirrored-eight-views");
  ASSERT_TRUE(running());

  // The saved body: the new sequence and nothing else changed.
  Collection was, c;
  ASSERT_EQ(was.readBody(original.data(), original.size(), "Knight", 0x0A, true), CollectionError::kNone);
  const Bytes body = savedBody();
  ASSERT_EQ(c.readBody(body.data(), body.size(), "Knight", 0x0A, true), CollectionError::kNone);
  ASSERT_EQ(c.sequenceCount(), 3u);
  for (uint32_t i = 0; i < 2; ++i) {
    Sequence* a = was.sequence(i);
    Sequence* b = c.sequence(i);
    EXPECT_STREQ(a->name, b->name);
    ASSERT_EQ(a->frameCount(), b->frameCount());
    for (uint32_t f = 0; f < a->frameCount(); ++f) {
      EXPECT_EQ(std::string(a->cellBitmap(f, 0)->name), b->cellBitmap(f, 0)->name);
      EXPECT_EQ(a->cell(f, 0).regX, b->cell(f, 0).regX);
    }
  }
  ASSERT_GE(c.bitmapCount(), 6u);
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_STREQ(c.bitmap(i)->name, was.bitmap(i)->name);
    EXPECT_EQ(Decoded(c.bitmap(i)), Decoded(was.bitmap(i))) << "bitmap " << i;
  }
  EXPECT_EQ(c.bitmapCount(), 6u + 11u) << "eleven plate cells held bitmaps";
  Sequence* run = c.sequence(2);
  EXPECT_STREQ(run->name, "Run");
  ASSERT_EQ(run->frameCount(), 4u);
  ASSERT_EQ(run->viewCount(), 3u);
  // Cells in reading order as dropped: the bitmaps of the page in order.
  const int dropped[4][3] = {{0, 0, 1}, {2, 3, 4}, {0, 1, 2}, {3, 4, -1}};
  for (uint32_t f = 0; f < 4; ++f) {
    for (uint32_t v = 0; v < 3; ++v) {
      const int k = dropped[f][v];
      // The page lists the colour bitmaps: all but the shadow.
      const uint32_t source = static_cast<uint32_t>(k);
      if (k < 0) {
        EXPECT_EQ(run->cellBitmap(f, v), nullptr) << "frame 3, view 2 stays empty";
        continue;
      }
      ASSERT_NE(run->cellBitmap(f, v), nullptr) << f << "," << v;
      EXPECT_EQ(std::string(run->cellBitmap(f, v)->name).substr(0, 13), "first plate #") << f << "," << v;
      EXPECT_EQ(Decoded(run->cellBitmap(f, v)), OpaqueCopy(was.bitmap(source))) << f << "," << v;
    }
  }
  // Shift+Right: cell (0, 0)'s origin one less than the others' default.
  EXPECT_EQ(run->cell(0, 0).regX, run->cell(0, 1).regX - 1);
  EXPECT_EQ(run->cell(0, 0).regY, run->cell(0, 1).regY);
  // The pixel probe: the markers stand as far apart as the point says.
  const FrameCell& moved = run->cell(0, 0);
  EXPECT_EQ(regAfter[0].x - keyAfter[0].x, moved.regX - moved.keyX);
  EXPECT_EQ(regAfter[0].y - keyAfter[0].y, moved.regY - moved.keyY);
}

// The editor shows a collection's high-resolution alternatives after it is
// opened; every edit made to them then must be what the saved file holds.
class HighResDesktop : public SequenceDesktop {
 protected:
  const char* shotFolder() const override { return "highres_desktop"; }
  // The body once the program has replaced the original (the save renames a
  // finished file over it), within a generous deadline.
  Bytes savedBodyOtherThan(const Bytes& original) {
    Bytes body;
    WaitFor([&] {
      body = savedBody();
      return !body.empty() && body != original;
    });
    return body != original ? body : Bytes();
  }
};

// "Walk" (3 frames, 1 view) of the high-res fixture: every cell has an
// alternative, shown when the collection opens. The sequence import fills
// all three; then frame 0 is emptied with Delete, bitmap 1 is dropped on
// frame 1 and frame 2's point is moved with Shift+Right in its frame editor.
TEST_F(HighResDesktop, EditsOfShownHighResolutionCellsAreSaved) {
  const Bytes original = x256fixture::CollectionBody(0x0A, true);
  writeCollection(original, 0x0A);
  // Three images in colours of the collection's table (entry i is
  // (i, 255 - i, i / 2)), so the import asks nothing: palette entries 0 and
  // 1 (transparent in a collection) are the first two pixels and the
  // margin, entry 2 the rectangle inside.
  for (const char* name : {"f1:60,195,30", "f2:80,175,40", "f3:100,155,50"}) {
    const std::string n(name);
    ASSERT_EQ(Shell("convert -size 24x16 xc:'rgb(1,254,0)' -fill 'rgb(0,255,0)' -draw 'point 0,0' -fill 'rgb(" +
                    n.substr(3) + ")' -draw 'rectangle 2,2 21,13' 'PNG8:" + dir + "/out/" + n.substr(0, 2) + ".png'"),
              0);
  }
  start();
  click(600, 500);
  open(540, 194);
  open(560, 210);
  click(kTabX[2], kTabY + kMenuBar);
  shot("sequences");
  open(kRowX, SequenceRow(0));
  drag(511, 96, 511 + kEditorShift, 96);
  shot("walk-high-res");
  // Sequence import, views then frames: f1, f2, f3 into frames 0, 1, 2.
  answer(dir + "/out/f1.png\t" + dir + "/out/f2.png\t" + dir + "/out/f3.png");
  menu(CellX(0), CellY(0), 0, 0);
  shot("imported");
  // Frame 0's bitmap deleted.
  click(CellX(0), CellY(0));
  key("Delete");
  shot("deleted");
  // "walk a" dragged from the Bitmaps page (grid view) onto frame 1.
  click(kTabX[0], kTabY + kMenuBar);
  click(609, 157);
  click(BitmapX(1), kBitmapY);
  drag(BitmapX(1), kBitmapY, CellX(0), CellY(1));
  shot("dropped");
  // Frame 2's bitmap one pixel right of its registration point, in the frame
  // editor a double click opens. The first click brings the sequence editor
  // forward.
  click(CellX(0), CellY(2));
  doubleClick(CellX(0), CellY(2));
  shot("frame-editor");
  xdo("keydown shift");
  stroke("Right");
  xdo("keyup shift");
  shot("frame-editor-moved");
  key("ctrl+w");
  click(300, 107);
  key("ctrl+s");
  const Bytes body = savedBodyOtherThan(original);
  shot("saved");
  ASSERT_TRUE(running());
  ASSERT_FALSE(body.empty()) << "Ctrl+S wrote the collection";
  // Ctrl+T in the collection editor: the cells' own bitmaps, untouched.
  key("ctrl+t");
  shot("own-cells");

  Collection c;
  ASSERT_EQ(c.readBody(body.data(), body.size(), "Knight", 0x0A, true), CollectionError::kNone);
  ASSERT_EQ(c.bitmapCount(), 9u);
  EXPECT_STREQ(c.bitmap(6)->name, "f1");
  EXPECT_STREQ(c.bitmap(8)->name, "f3");
  Sequence* walk = c.sequence(0);
  ASSERT_EQ(walk->frameCount(), 3u);
  struct Expected {
    int high, highRegX, highRegY;
  };
  // Own fields untouched: bitmaps 1, 2, 4 at (-3 - f, 20 + f).
  const Expected expected[3] = {{-1, 100, 200}, {1, 101, 201}, {8, 101, 202}};
  const int own[3] = {1, 2, 4};
  for (uint32_t f = 0; f < 3; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const FrameCell& cell = walk->cell(f, 0);
    EXPECT_EQ(cell.flags & 0x20, 0x20u);
    EXPECT_EQ(cell.bitmap, c.bitmap(static_cast<uint32_t>(own[f])));
    EXPECT_EQ(cell.regX, -3 - static_cast<int>(f));
    EXPECT_EQ(cell.regY, 20 + static_cast<int>(f));
    EXPECT_EQ(cell.highResBitmapIndex, expected[f].high);
    EXPECT_EQ(cell.highResRegX, expected[f].highRegX);
    EXPECT_EQ(cell.highResRegY, expected[f].highRegY);
    EXPECT_EQ(cell.highResScale, x256fixture::kHighResScale);
  }
}

}  // namespace
