/*
 * Tests the skin painter by swapping in a canvas that records every untextured primitive and every
 * texture-queue flush as a text line, then comparing those lines with expected sequences.
 * MakePainter writes a temporary pack with images at the sizes the skin lists, loads it with a
 * texture loader that returns 1 for every page, and deletes the file again. SkinRecorder replaces
 * both the painter's global canvas and the flush hook for its lifetime and puts the previous ones
 * back when destroyed. The tests cover metrics, missing images and one recorded case per skin
 * part.
 */
#include "toolkit/SkinPainter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../toolkitdata/PackBytes.h"
#include "toolkit/SkinCanvas.h"
#include "toolkit/TextureQueue.h"

namespace {

// Formats a rectangle as "left,top,right,bottom", e.g. {10,20,110,80} gives "10,20,110,80", the
// form the expected strings use.
std::string Str(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// Records untextured primitives and flushed image draws as text lines.
class SkinRecorder : public SkinCanvas {
 public:
  SkinRecorder() {
    // setCanvas is static and returns the canvas it replaces, which the destructor restores.
    previousCanvas_ = SkinPainter::setCanvas(this);
    // The hook gets the n draws of one flush as an array; image id, position, size and orientation
    // go into one line per draw.
    previousHook_ = SetTextureFlushHook([this](const TextureDraw* d, int n) {
      for (int i = 0; i < n; ++i) {
        if (!d[i].image)
          continue;  // a missing image draws nothing
        lines.push_back("img " + std::to_string(d[i].image->id) + " " + std::to_string(d[i].x) +
                        "," + std::to_string(d[i].y) + " " + std::to_string(d[i].w) + "x" +
                        std::to_string(d[i].h) + " o" + std::to_string(d[i].orientation));
      }
      // "flush" is appended once per call even when n is zero or every image is missing, which is
      // why the missing-image test still sees bare "flush" lines.
      lines.push_back("flush");
    });
  }
  // Restoring both in the destructor keeps later code from drawing into a destroyed recorder.
  ~SkinRecorder() override {
    SkinPainter::setCanvas(previousCanvas_);
    SetTextureFlushHook(previousHook_);
  }
  // Components are written as decimal 0–255 values, so white is "color 255,255,255,255".
  void setColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) override {
    lines.push_back("color " + std::to_string(r) + "," + std::to_string(g) + "," +
                    std::to_string(b) + "," + std::to_string(a));
  }
  void fillRect(const Rect& r) override { lines.push_back("fill " + Str(r)); }
  void drawOutline(const Rect& r, int t) override {
    lines.push_back("outline " + Str(r) + " " + std::to_string(t));
  }
  // xy holds count x,y pairs, so 2 * count floats are printed with three decimals; the rubber
  // band's four corners give eight values such as 10.375.
  void lineLoop(const float* xy, int count) override {
    std::string s = "loop";
    char buf[32];
    for (int i = 0; i < count * 2; ++i) {
      // snprintf truncates instead of overrunning the 32-byte buffer.
      std::snprintf(buf, sizeof buf, " %.3f", xy[i]);
      s += buf;
    }
    lines.push_back(s);
  }
  // Returns the lines so far and empties the list, so each case compares only its own output.
  std::vector<std::string> take() { return std::exchange(lines, {}); }

  std::vector<std::string> lines;

 private:
  // Saved at construction and put back in the destructor.
  SkinCanvas* previousCanvas_;
  TextureFlushHook previousHook_;
};

// A painter over a hand-made pack holding the given ids at the skin's sizes.
std::unique_ptr<SkinPainter> MakePainter(const std::vector<int>& only = {}) {
  // An empty id list keeps every size; otherwise only the listed ids get an image, and the others
  // are absent from the pack.
  std::vector<SkinImageSize> chosen;
  for (const SkinImageSize& s : SkinImageSizes())
    if (only.empty() || std::find(only.begin(), only.end(), s.id) != only.end())
      chosen.push_back(s);
  // The image count is passed up front, before the images are added.
  PackBytes file(static_cast<uint32_t>(chosen.size()));
  for (const SkinImageSize& s : chosen)
    file.image(s.w, s.h, s.id, static_cast<uint8_t>(s.id));
  // The name is fixed, so every call overwrites the same temporary file.
  const std::string path = testing::TempDir() + "skin_painter_test.pack";
  EXPECT_TRUE(file.writeTo(path));
  bool ok = false;
  // The loader returns 1 for every page; the recorder prints image ids rather than texture
  // handles, so the handle value does not matter.
  auto painter = std::make_unique<SkinPainter>(path.c_str(), [](TexturePage&) { return 1u; }, &ok);
  EXPECT_TRUE(ok);
  // The file is removed straight after construction; the later tests still get images, so the
  // painter has read the pack by then.
  std::remove(path.c_str());
  return painter;
}

// Given an ok pointer, a missing pack is reported through it instead of ending the program, and
// metrics then come out as 0.
TEST(SkinPainter, ReportsFailureForAMissingPack) {
  bool ok = true;
  SkinPainter painter((testing::TempDir() + "nonexistent/texturepack").c_str(), [](TexturePage&) { return 1u; }, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(painter.borderWidth(), 0);
}

// Without the ok pointer the constructor exits with -1, which the parent sees as 255 because exit
// statuses keep only 8 bits; the threadsafe style runs the statement in a fresh child process.
TEST(SkinPainterDeathTest, EndsTheProgramWithExitCodeMinusOneWithoutItsPack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SkinPainter((testing::TempDir() + "nonexistent/texturepack").c_str()), testing::ExitedWithCode(255),
              "could not be loaded");
}

// Every value comes from the image sizes listed by SkinImageSizes.
TEST(SkinPainter, AnswersMetricsFromTheImageSizes) {
  auto painter = MakePainter();
  EXPECT_EQ(painter->borderWidth(), 4);
  EXPECT_EQ(painter->thinBorderWidth(), 1);
  EXPECT_EQ(painter->scrollBarWidth(), 14);
  EXPECT_EQ(painter->titleBarHeight(), 22);
  EXPECT_EQ(painter->tabOverlap(), 8);
  EXPECT_EQ(painter->highlightOutset(), 2);
  Point p, q;
  // The size getters return the pointer they are given, hence the dereference.
  EXPECT_EQ(*painter->titleBoxSize(&p), (Point{14, 14}));
  EXPECT_EQ(*painter->checkBoxSize(&p), (Point{13, 13}));
  EXPECT_EQ(*painter->submenuArrowSize(&p), (Point{5, 9}));
  painter->buttonMinimumSize(&p, &q);
  EXPECT_EQ(p, (Point{32, 20}));
  EXPECT_EQ(q, (Point{32, 20}));
  Rect tab, label;
  // A 50-wide label gives a 66-wide, 20-high tab whose label rectangle is inset by 6 on both sides
  // and runs from 2 to 19 vertically.
  painter->tabMetrics(50, &tab, &label);
  EXPECT_EQ(tab, (Rect{0, 0, 66, 20}));
  EXPECT_EQ(label, (Rect{6, 2, 60, 19}));
}

// Only image 0 exists. Metrics fall back to zero, null outputs of tabMetrics are accepted, and
// every draw still flushes: the border sets white and flushes twice (edges, corners), the check
// box flushes twice, and the thumb sets white and flushes once.
TEST(SkinPainter, GivesZeroMetricsAndDrawsNothingForMissingImages) {
  auto painter = MakePainter({0});
  SkinRecorder rec;
  EXPECT_EQ(painter->borderWidth(), 0);
  EXPECT_EQ(painter->scrollBarWidth(), 0);
  Point p{5, 5};
  EXPECT_EQ(*painter->checkBoxSize(&p), (Point{0, 0}));
  painter->tabMetrics(50, nullptr, nullptr);
  const Rect r{0, 0, 40, 40};
  painter->drawBorder(&r, kBorderFull);
  painter->drawCheckBox(&r, 9);
  painter->drawScrollThumb(&r, 1, 0);
  EXPECT_EQ(rec.take(), (std::vector<std::string>{"color 255,255,255,255", "flush", "flush",
                                                  "flush", "flush", "color 255,255,255,255",
                                                  "flush"}));
}

// One drawing case: a label for SCOPED_TRACE, the calls to make and the lines they must record.
struct DrawCase {
  const char* name;
  std::function<void(SkinPainter&)> draw;
  std::vector<std::string> expected;
};

// In the border flags, 8 draws only the bottom edge, 1 the left, and 0x10 or 0x100 adds corners
// from image 16 or 17. Highlight 6 fills the rectangle inset by the 2-pixel outset and then
// outlines it, while 1 alone draws nothing but the closing white.
TEST(SkinPainter, DrawsEachPartFromTheRightImages) {
  // For this 100 x 60 rectangle, the 4-pixel bottom border edge starts at 80 - 4 = 76 and the
  // right one at 110 - 4 = 106.
  const Rect r{10, 20, 110, 80};  // 100 x 60
  const std::string white = "color 255,255,255,255";
  const DrawCase cases[] = {
      {"border bottom only", [&](SkinPainter& p) { p.drawBorder(&r, 8); },
       {white, "img 1 10,76 100x4 o0", "flush", "flush"}},
      {"border left with a first-set corner", [&](SkinPainter& p) { p.drawBorder(&r, 0x11); },
       {white, "img 1 10,20 4x60 o10", "flush", "img 16 10,20 4x4 o0", "flush"}},
      {"border left with a second-set corner", [&](SkinPainter& p) { p.drawBorder(&r, 0x101); },
       {white, "img 1 10,20 4x60 o10", "flush", "img 17 10,20 4x4 o0", "flush"}},
      {"full border", [&](SkinPainter& p) { p.drawBorder(&r, kBorderFull); },
       {white, "img 1 10,20 100x4 o8", "img 1 10,76 100x4 o0", "img 1 10,20 4x60 o10",
        "img 1 106,20 4x60 o6", "flush", "img 17 10,20 4x4 o0", "img 17 106,20 4x4 o4",
        "img 17 106,76 4x4 o12", "img 17 10,76 4x4 o8", "flush"}},
      {"thin border", [&](SkinPainter& p) { p.drawThinBorder(&r); },
       {white, "img 2 10,20 100x1 o8", "img 2 10,79 100x1 o0", "img 2 10,20 1x60 o10",
        "img 2 109,20 1x60 o6", "flush", "img 3 10,20 1x1 o0", "img 3 109,20 1x1 o4",
        "img 3 10,79 1x1 o8", "img 3 109,79 1x1 o12", "flush"}},
      {"selection highlight", [&](SkinPainter& p) { p.drawHighlight(&r, 6); },
       {"color 192,192,192,128", "fill 12,22,108,78", "color 192,192,192,192",
        "outline 10,20,110,80 2", white}},
      {"active flag alone only leaves white", [&](SkinPainter& p) { p.drawHighlight(&r, 1); },
       {white}},
      {"focus frame", [&](SkinPainter& p) { p.drawHighlight(&r, 5); },
       {"color 0,64,192,192", "outline 10,20,110,80 2", white}},
      {"hovered menu item", [&](SkinPainter& p) { p.drawHighlight(&r, 3); },
       {"color 0,64,192,128", "fill 10,20,110,80", white}},
      {"highlight colours", [&](SkinPainter& p) {
         // Per the expected lines, highlight (1,1) selects 0,64,192,192 and (0,0) selects
         // 192,192,192,128; text colour 1 is black and 0 is white.
         p.setHighlightColor(1, 1);
         p.setHighlightColor(0, 0);
         p.setTextColor(1);
         p.setTextColor(0);
       },
       {"color 0,64,192,192", "color 192,192,192,128", "color 0,0,0,255", white}},
      {"rubber band", [&](SkinPainter& p) { p.drawRubberBand(&r); },
       {"color 255,255,255,96", "fill 10,20,110,80", white,
        "loop 10.375 20.375 110.375 20.375 110.375 80.375 10.375 80.375", white}},
      {"backgrounds", [&](SkinPainter& p) {
         // The disabled background is image 0 again, drawn under a grey 96 tint instead of white.
         p.drawBackground(&r);
         p.drawDisabledBackground(&r);
         p.drawMenuBackground(&r);
       },
       {white, "img 0 10,20 100x60 o0", "flush", "color 96,96,96,255", "img 0 10,20 100x60 o0",
        "flush", white, "img 26 10,20 100x60 o0", "flush"}},
      {"active shadow", [&](SkinPainter& p) { p.drawShadow(&r, 1); },
       {"img 48 110,20 16x16 o0", "img 46 110,36 16x44 o1", "img 48 110,80 16x16 o2",
        "img 46 26,80 84x16 o3", "img 48 10,80 16x16 o12", "flush"}},
      {"inactive shadow", [&](SkinPainter& p) { p.drawShadow(&r, 0); },
       {"img 49 110,20 8x8 o0", "img 47 110,28 8x52 o1", "img 49 110,80 8x8 o2",
        "img 47 18,80 92x8 o3", "img 49 10,80 8x8 o12", "flush"}},
      {"title bar and boxes", [&](SkinPainter& p) {
         // Title bar 0 uses image 11 without setting a colour first; the three title boxes and the
         // icon then share one flush.
         p.drawTitleBar(&r, 0);
         p.drawTitleBox(&r, kTitleBoxClose, 1);
         p.drawTitleBox(&r, kTitleBoxZoom, 0);
         p.drawTitleBox(&r, kTitleBoxCollapse, 1);
         // drawIcon draws the image at its own size, 12 x 12 for id 24, with its corner at the
         // given point.
         p.drawIcon(24, 3, 4);
       },
       {"img 11 10,20 100x60 o0", "flush", white, "img 54 10,20 100x60 o0",
        "img 61 10,20 100x60 o0", "img 60 10,20 100x60 o0", "img 24 3,4 12x12 o0", "flush"}},
      {"pressed button", [&](SkinPainter& p) { p.drawButton(&r, 1); },
       {"img 7 10,20 4x20 o0", "img 5 14,20 92x20 o0", "img 9 106,20 4x20 o0", "flush"}},
      {"normal button", [&](SkinPainter& p) { p.drawButton(&r, 0); },
       {"img 6 10,20 4x20 o0", "img 4 14,20 92x20 o0", "img 8 106,20 4x20 o0", "flush"}},
      {"check box pressed while on", [&](SkinPainter& p) {
         // State 2 first draws an 8-pixel shadow to the right of and below the 13 x 13 box,
         // flushed on its own, and then image 14 over the box.
         const Rect box{0, 0, 13, 13};
         p.drawCheckBox(&box, 2);
       },
       {"img 49 9,0 8x8 o0", "img 47 9,8 8x1 o1", "img 49 9,9 8x8 o2", "img 47 8,9 1x8 o3",
        "img 49 0,9 8x8 o12", "flush", "img 14 0,0 13x13 o0", "flush"}},
      {"dropdown arrows", [&](SkinPainter& p) {
         // Each arrow is 13 x 13 at the given point; the two flags choose among images 43, 44 and
         // 45.
         p.drawDropdownArrow(1, 0, -1, 2);
         p.drawDropdownArrow(1, 1, 0, 0);
         p.drawDropdownArrow(0, 1, 0, 0);
       },
       {"img 43 -1,2 13x13 o0", "flush", "img 45 0,0 13x13 o0", "flush", "img 44 0,0 13x13 o0",
        "flush"}},
      {"vertical scroll bar, first arrow pressed", [&](SkinPainter& p) {
         // On a 100-high bar the two 14-pixel arrows take 0–14 and 86–100, leaving a 72-pixel
         // track from 14.
         const Rect bar{0, 0, 14, 100};
         p.drawScrollBar(&bar, 0, 1, 0, 1);
       },
       {white, "img 38 0,14 14x72 o0", "img 42 0,0 14x14 o0", "img 43 0,86 14x14 o0", "flush"}},
      {"horizontal scroll bar, disabled", [&](SkinPainter& p) {
         const Rect bar{0, 0, 100, 14};
         p.drawScrollBar(&bar, 1, 1, 1, 0);
       },
       {white, "img 39 14,0 72x14 o2", "img 41 0,0 14x14 o6", "img 44 86,0 14x14 o6", "flush"}},
      {"vertical thumb", [&](SkinPainter& p) {
         const Rect t{0, 10, 14, 60};
         p.drawScrollThumb(&t, 0, 0);
       },
       {white, "img 71 0,10 14x50 o0", "img 70 0,28 14x14 o0", "img 74 0,10 14x4 o0",
        "img 76 0,56 14x4 o0", "flush"}},
      {"horizontal pressed thumb", [&](SkinPainter& p) {
         // The 14-pixel grip is centred on the 50-pixel thumb: 10 + (50 - 14) / 2 = 28, the same
         // offset as the vertical thumb at y 28.
         const Rect t{10, 0, 60, 14};
         p.drawScrollThumb(&t, 1, 1);
       },
       {white, "img 72 10,0 50x14 o6", "img 73 28,0 14x14 o6", "img 75 10,0 4x14 o6",
        "img 77 56,0 4x14 o6", "flush"}},
      {"expander both ways", [&](SkinPainter& p) {
         // The 9 x 9 image is centred with integer division: (20 - 9) / 2 = 5 and (16 - 9) / 2 =
         // 3; the flag changes only the orientation.
         const Rect e{0, 0, 20, 16};
         p.drawExpander(&e, 1);
         p.drawExpander(&e, 0);
       },
       {white, "img 25 5,3 9x9 o0", "flush", white, "img 25 5,3 9x9 o6", "flush"}},
      {"submenu arrow", [&](SkinPainter& p) {
         // Centred in the 15 x 20 box: (15 - 5) / 2 = 5 and (20 - 10) / 2 = 5.
         const Rect a{0, 0, 15, 20};
         p.drawSubmenuArrow(&a);
       },
       {"img 27 5,5 5x10 o0", "flush"}},
      {"group frame", [&](SkinPainter& p) { p.drawGroupFrame(&r); },
       {"img 21 10,20 4x4 o0", "img 19 14,20 92x4 o3", "img 20 106,20 4x4 o0",
        "img 18 106,24 4x52 o1", "img 22 106,76 4x4 o0", "img 18 14,76 92x4 o3",
        "img 23 10,76 4x4 o0", "img 19 10,24 4x52 o1", "flush"}},
      {"selected tab", [&](SkinPainter& p) {
         // A 66-wide tab is drawn as 6-pixel caps and a 54-pixel middle.
         const Rect t{0, 0, 66, 20};
         p.drawTab(&t, 1);
       },
       {"img 67 0,0 6x20 o0", "img 65 6,0 54x20 o0", "img 69 60,0 6x20 o0", "flush"}},
      {"queued icon waits for the next flush", [&](SkinPainter& p) {
         // queueIcon adds a draw without flushing, so the next drawIcon's flush sends both in one
         // batch.
         p.queueIcon(25, 1, 2, 6);
         p.drawIcon(27, 0, 0);
       },
       {white, "img 25 1,2 9x9 o6", "img 27 0,0 5x9 o0", "flush"}},
  };
  // One painter and one recorder serve every case; take() clears the lines between cases, but
  // painter state such as the current colour carries over.
  auto painter = MakePainter();
  SkinRecorder rec;
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.draw(*painter);
    EXPECT_EQ(rec.take(), c.expected);
  }
}

}  // namespace
