// Scroll bars, the splitter bar and text boxes drawn with real pixels (Mesa
// under Xvfb) from the generated skin and font: selection highlight, caret,
// text, thumbs.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "GLTestContext.h"
#include "toolkit/BitmapFont.h"
#include "toolkit/Render.h"
#include "toolkit/ScrollableWindow.h"
#include "toolkit/SkinPainter.h"
#include "toolkit/SplitterWindow.h"
#include "toolkit/TextBox.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/WindowSystem.h"

namespace {

// A window whose client is flat black.
class BlackWindow : public Window {
 public:
  BlackWindow(uint32_t flags, Window* parent) : Window(flags, parent) {}
  void draw() override {
    beginDraw(1, false);
    SetDrawColor(0xFF000000u);
    FillRect(localClientRect());
    EndDraw();
  }
};

double g_clock = 50.0;

class WidgetPixels : public ::testing::Test {
 protected:
  static SkinPainter* skin;
  static BitmapFont* font;

  static void SetUpTestSuite() {
    if (!gltest::Open()) return;
    font = BitmapFont::load(VARN_RES_DIR "/tessel.varnfont");
    skin = new SkinPainter(VARN_RES_DIR "/texturepack");
  }
  static void TearDownTestSuite() {
    delete skin;
    skin = nullptr;
    BitmapFont::destroy(font);
    font = nullptr;
  }
  void SetUp() override {
    if (!skin || !font) GTEST_SKIP() << "no display for OpenGL";
    ToolkitPlatform hooks = {};
    hooks.getTime = [] { return g_clock; };
    SetToolkitPlatform(hooks);
    SetHeadlessRendering(false);
    gltest::BeginFrame();
    SetDefaultFont(font);
    SetSkinPainter(skin);
    SetPartialRedraw(true);
    InitWindowSystem();
    ResizeScreen(gltest::kWidth, gltest::kHeight);
    TheWindowSystem().running = true;
    back = new BlackWindow(kWinVisible, nullptr);
    back->setBounds(0, 0, 700, 500);
  }
  void TearDown() override {
    if (!skin || !font) return;
    ShutdownWindowSystem();
    SetSkinPainter(nullptr);
    SetDefaultFont(nullptr);
    SetHeadlessRendering(true);
    ResetToolkitPlatform();
  }
  static void full() {
    RequestFullRedraw();
    ASSERT_TRUE(RenderFrame());
    glFinish();
  }
  static uint32_t rgb(int x, int y) { return gltest::PixelAt(x, y) >> 8; }
  static int red(uint32_t c) { return (c >> 16) & 0xFF; }
  static int green(uint32_t c) { return (c >> 8) & 0xFF; }
  static int blue(uint32_t c) { return c & 0xFF; }
  // Pixels of a rectangle that are not black.
  static int lit(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += rgb(x, y) != 0 ? 1 : 0;
    return n;
  }

  BlackWindow* back = nullptr;
};

SkinPainter* WidgetPixels::skin = nullptr;
BitmapFont* WidgetPixels::font = nullptr;

TEST_F(WidgetPixels, AFocusedBoxShowsTextABlueSelectionAndAWhiteCaret) {
  TextBox* box = new TextBox(kTextEditable, back);
  box->setBounds(100, 100, 300, 200);
  box->setContents("ab\ncd");
  box->setFocus(0);
  const int lh = box->lineHeight();
  const Point o = box->clientOrigin();
  // No selection: the caret at the start of the second row.
  const int32_t second[4] = {1, 0, 1, 0};
  box->setPositions(second);
  box->onFrame();
  ASSERT_TRUE(box->caretVisible());
  full();
  EXPECT_EQ(rgb(o.x, o.y + lh + lh / 2), 0xFFFFFFu);
  EXPECT_GT(lit(o.x, o.y, o.x + 40, o.y + lh), 10);  // "ab" drawn
  EXPECT_EQ(rgb(o.x + 100, o.y + lh / 2), 0u);       // nothing past the text
  // Without the focus the caret goes.
  BlackWindow* other = new BlackWindow(kWinVisible | kWinFocusable, back);
  other->setBounds(500, 0, 10, 10);
  other->setFocus(0);
  box->onFrame();
  full();
  EXPECT_NE(rgb(o.x, o.y + lh + lh / 2), 0xFFFFFFu);
  box->setFocus(0);

  // Everything selected: the first row's highlight runs 8 px past its text.
  box->selectAll();
  full();
  const TextRow& row = box->firstParagraph()->rows[0];
  const uint32_t mark = rgb(o.x + row.width + 4, o.y + lh / 2);
  EXPECT_GT(blue(mark), 60);
  EXPECT_GT(blue(mark), red(mark) + 40);
  EXPECT_EQ(rgb(o.x + row.width + 12, o.y + lh / 2), 0u);
}

TEST_F(WidgetPixels, ScrollBarsShowTrackThumbAndArrows) {
  ScrollableWindow* sw = new ScrollableWindow(kWinVisible, back);
  sw->setBounds(100, 100, 200, 200);
  sw->setScroll(0x7, 1000, 0, 100, 0, 0, 0);
  full();
  const int t = ScrollableWindow::barThickness();
  const Rect& thumb = sw->verticalThumb();
  const int x = 100 + thumb.left + t / 2;
  EXPECT_GT(lit(100 + 186, 100, 100 + 200, 300), 186 * 2);  // the bar covers its strip
  const uint32_t onThumb = rgb(x, 100 + (thumb.top + thumb.bottom) / 2);
  const uint32_t onTrack = rgb(x, 100 + 120);
  EXPECT_NE(onThumb, onTrack);
  EXPECT_EQ(rgb(100 + 100, 100 + 100), 0u);  // the client area is left to the subclass
}

TEST_F(WidgetPixels, TheSplitterDrawsItsBarBetweenThePanes) {
  SplitterWindow* sp = new SplitterWindow(kWinVisible, back);
  sp->setBounds(100, 100, 300, 100);
  BlackWindow* a = new BlackWindow(kWinVisible, nullptr);
  BlackWindow* b = new BlackWindow(kWinVisible, nullptr);
  sp->setPane(0, a, 20);
  sp->setPane(1, b, 20);
  sp->setPosition(150);
  full();
  const int t = SplitterWindow::barThickness();
  EXPECT_GT(lit(250, 100, 250 + t, 200), 0);
  EXPECT_EQ(lit(200, 100, 240, 200), 0);
}

}  // namespace
