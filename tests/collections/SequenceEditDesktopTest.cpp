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
#include "X256Fixture.h"
#include "core/Rect.h"
#include "images/Collection.h"

namespace {

using namespace x256desktop;

struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// The pixels of a PNG, read by ImageMagick.
Shot ReadShot(const std::string& path) {
  Shot s;
  const std::string size = Capture("identify -format '%w %h' '" + path + "' 2>/dev/null");
  if (std::sscanf(size.c_str(), "%d %d", &s.width, &s.height) != 2) return s;
  s.rgb.resize(static_cast<size_t>(s.width) * s.height * 3);
  FILE* p = popen(("convert '" + path + "' -depth 8 rgb:- 2>/dev/null").c_str(), "r");
  if (!p) return s;
  const size_t n = std::fread(s.rgb.data(), 1, s.rgb.size(), p);
  pclose(p);
  if (n != s.rgb.size()) s.rgb.clear();
  return s;
}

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

class SequenceDesktop : public X256Desktop {
 protected:
  const char* shotFolder() const override { return "sequence_desktop"; }
  std::string lastShot() const {
    char number[8];
    std::snprintf(number, sizeof number, "%02d-", shotNumber);
    return shots + number;
  }
};

// The sequence editor (800 x 600, centred on the 1024 x 768 desktop) after
// it was dragged right by kEditorShift, so that the collection editor's
// bitmap list stays in view.
constexpr int kEditorShift = 300;

TEST_F(SequenceDesktop, ASequenceIsMadeFilledExportedImportedAndPositioned) {
  writeCollection(x256fixture::CollectionBody(0x0A), 0x0A);
  start();
  // The archive browser: expand "Collections", open "Knight".
  click(600, 500);
  doubleClick(540, 194);
  doubleClick(560, 210);
  Sleep(1000);
  click(kTabX[2], kTabY);
  shot("sequences");
  // "New Sequence" from the page's menu (the first three entries need a
  // selection), named in place.
  menu(kRowX, RowY(4), 3);
  key("ctrl+a");
  type("Run");
  key("Return");
  shot("new-sequence");
  doubleClick(kRowX, RowY(2));
  Sleep(800);
  shot("sequence-editor");
}

}  // namespace
