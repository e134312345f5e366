// Frames and geometry: frame arithmetic, the minimum size, hit testing,
// title boxes, collapse and zoom, placements, cascading, and dragging the
// frame through the event queue.
#include "ToolkitTestSupport.h"

using namespace tk;

namespace {

class WindowGeometry : public ToolkitTest {};

constexpr uint32_t kFramed = kWinVisible | kWinTitleBar | kWinThickBorder;  // 0x25 (+0x2)

TEST_F(WindowGeometry, FrameArithmeticTable) {
  struct Case {
    uint32_t flags;
    uint32_t edges;
    Point frameForEmptyClient;
    Rect clientOf100;
  };
  const Case cases[] = {
      {0x27, 15, {8, 30}, {4, 30, 96, 96}},  // the title-bar window with thick border
      {0x23, 15, {8, 8}, {4, 4, 96, 96}},
      {0x13, 15, {0, 0}, {1, 1, 99, 99}},     // thin border: not counted in the frame size
      {0x07, 15, {0, 30}, {0, 22, 100, 100}},  // title bar alone: 22 + 2B
      {0x23, 5, {8, 0}, {4, 0, 96, 100}},
      {0x23, 10, {0, 8}, {0, 4, 100, 96}},
      {0x227, 15, {72, 64}, {4, 30, 96, 96}},  // dialog frame: +64 each way, title part dropped
      {0x203, 15, {64, 64}, {0, 0, 100, 100}},
      {0x27, 0, {0, 22}, {0, 26, 100, 100}},   // no edges: the line under the title stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags << " edges " << c.edges);
    Window* w = new Window(c.flags, nullptr);
    w->setBorderEdges(c.edges);
    Point size;
    w->frameSizeForClient(&size, Point{0, 0});
    EXPECT_EQ(size, c.frameForEmptyClient);
    Rect frame = {0, 0, 100, 100}, client;
    w->clientRectForFrame(&frame, &client);
    EXPECT_EQ(client, c.clientOf100);
    delete w;
  }
}

TEST_F(WindowGeometry, MinimumSizeWindowHasAnInvertedClientRect) {
  Window* w = new Window(kTestFrame, nullptr);
  w->setBounds(10, 10, 0, 0);
  EXPECT_EQ(w->frameRect(), (Rect{10, 10, 18, 40}));
  EXPECT_EQ(w->clientHeight(), -4);  // top 40, bottom 36: widgets must cope
  delete w;
}

TEST_F(WindowGeometry, SetClientSizeGivesExactlyThatClient) {
  Window* w = new Window(kTestFrame, nullptr);
  w->setClientSize(200, 100);
  EXPECT_EQ(w->clientSize(), (Point{200, 100}));
  EXPECT_EQ(w->frameSize(), (Point{208, 134}));
  delete w;
}

TEST_F(WindowGeometry, SetClientSizeBelowTheMinimumFrameStillGivesThatClient) {
  struct Case {
    uint32_t flags;
    Point client;
    Point frame;
    Point gotClient;
  };
  const Case cases[] = {
      {0x27, {0, 0}, {8, 34}, {0, 0}},     // the minimum frame (8 x 30) has a client of 0 x -4
      {0x27, {3, 2}, {11, 36}, {3, 2}},
      {0x13, {0, 0}, {2, 2}, {0, 0}},      // thin border: minimum 0 x 0
      {0x227, {10, 10}, {72, 64}, {64, 30}},  // a dialog frame cannot go below its minimum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags << std::dec << " " << c.client.x << "x" << c.client.y);
    Window* w = new Window(c.flags, nullptr);
    w->setBounds(10, 10, 300, 300);
    w->setClientSize(c.client.x, c.client.y);
    EXPECT_EQ(w->frameSize(), c.frame);
    EXPECT_EQ(w->clientSize(), c.gotClient);
    EXPECT_EQ(w->position(), (Point{10, 10}));
    delete w;
  }
}

TEST_F(WindowGeometry, ShrinkingBelowTheMinimumKeepsTheOppositeEdge) {
  Window* w = new Window(kTestFrame | kWinDialogFrame, nullptr);  // minimum 72 x 64
  struct Case {
    const char* what;
    Rect proposed;
    Rect expected;
  };
  const Case cases[] = {
      {"left border dragged right", {290, 100, 300, 300}, {228, 100, 300, 300}},
      {"right border dragged left", {100, 100, 110, 300}, {100, 100, 172, 300}},
      {"top border dragged down", {100, 290, 300, 300}, {100, 236, 300, 300}},
      {"bottom border dragged up", {100, 100, 300, 110}, {100, 100, 300, 164}},
      {"whole window moved and shrunk", {50, 50, 60, 60}, {50, 50, 122, 114}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w->setBounds(100, 100, 200, 200);
    Rect r = c.proposed;
    w->setRect(&r);
    EXPECT_EQ(w->frameRect(), c.expected);
  }
  delete w;
}

// Frame (100,100)-(300,250) with title bar, thick border B=4, resizable and
// all three boxes of 14x14; the client is (104,130)-(296,246).
TEST_F(WindowGeometry, HitTestTable) {
  Window* w = new Window(kTestBoxedFrame, nullptr);
  w->setBounds(100, 100, 200, 150);
  ASSERT_EQ(w->clientRect(), (Rect{104, 130, 296, 246}));
  struct Case {
    Point p;
    uint32_t edges;
    uint32_t part;
  };
  const Case cases[] = {
      {{200, 200}, 15, kHitClient},
      {{296, 246}, 15, kHitClient},           // client bounds are inclusive too
      {{300, 200}, 15, kHitRight},            // the frame's right edge is inside
      {{301, 200}, 15, kHitNone},
      {{99, 200}, 15, kHitNone},
      {{100, 250}, 15, kHitLeft | kHitBottom},
      {{100, 100}, 15, kHitLeft | kHitTop},
      {{300, 100}, 15, kHitRight | kHitTop},
      {{300, 250}, 15, kHitRight | kHitBottom},
      {{150, 110}, 15, kHitTitle},
      {{285, 115}, 15, kHitCloseBox},         // box at dx 178..192, dy 8..22
      {{278, 108}, 15, kHitCloseBox},         // its top-left corner, inclusive
      {{263, 115}, 15, kHitZoomBox},          // 156..170
      {{241, 115}, 15, kHitCollapseBox},      // 134..148
      {{150, 128}, 15, kHitNoPart},           // the border line under the title
      {{150, 101}, 13, kHitNoPart},           // top edge switched off
      {{100, 100}, 14, kHitTop},              // no left edge: the corner is only top
      {{100, 250}, 7, kHitLeft},              // no bottom edge: only left
      {{300, 100}, 11, kHitTop},              // no right edge: only top
      {{100, 200}, 14, kHitClient},           // no left edge: the client reaches the frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << " edges " << c.edges);
    w->setBorderEdges(c.edges);
    w->setBounds(100, 100, 200, 150);
    EXPECT_EQ(w->hitTest(c.p), c.part);
  }
  delete w;
}

TEST_F(WindowGeometry, TitleBoxesAreLaidOutRightToLeft) {
  Window* w = new Window(kTestFrame | kWinCloseBox | kWinCollapseBox, nullptr);  // close and collapse, no zoom
  w->setBounds(0, 0, 200, 100);
  EXPECT_EQ(w->titleBoxRect(0), (Rect{178, 8, 192, 22}));
  EXPECT_EQ(w->titleBoxRect(1), (Rect{0, 0, 0, 0}));
  EXPECT_EQ(w->titleBoxRect(2), (Rect{156, 8, 170, 22}));
  delete w;
}

TEST_F(WindowGeometry, CollapseThenZoomThenToggleRestoresTheFrame) {
  Window* w = new Window(kTestBoxedFrame, nullptr);
  w->setBounds(50, 60, 300, 200);
  const Rect normal = w->frameRect();
  w->collapse(StateChange::Toggle);
  EXPECT_EQ(w->state(), kStateCollapsed);
  EXPECT_EQ(w->frameRect(), (Rect{50, 60, 350, 90}));
  w->zoom(StateChange::Toggle);
  EXPECT_EQ(w->state(), kStateZoomed);
  EXPECT_EQ(w->frameRect(), GetLayer(0)->clientRect());
  w->toggleZoom();
  EXPECT_EQ(w->state(), kStateNormal);
  EXPECT_EQ(w->frameRect(), normal);
  w->collapse(StateChange::Toggle);
  w->collapse(StateChange::Toggle);
  EXPECT_EQ(w->frameRect(), normal);
  delete w;
}

TEST_F(WindowGeometry, ZoomNeedsAResizableFrame) {
  Window* w = new Window(kTestFrame, nullptr);
  w->setBounds(10, 10, 100, 100);
  w->zoom(StateChange::Set);
  w->toggleZoom();
  EXPECT_EQ(w->state(), kStateNormal);
  EXPECT_EQ(w->frameRect(), (Rect{10, 10, 110, 110}));
  delete w;
}

TEST_F(WindowGeometry, ZoomedPlacementRoundTripsThroughText) {
  Window* menu = new Window(kWinVisible | kWinFloating, nullptr);
  menu->setBounds(0, 0, 800, 20);
  menu->setAsMenuBar();
  ASSERT_EQ(GetLayer(0)->frameRect(), (Rect{0, 20, 800, 600}));
  Window* w = new Window(kTestResizableFrame, nullptr);
  w->setBounds(40, 30, 300, 200);
  w->zoom(StateChange::Set);
  WindowPlacement p;
  w->getPlacement(&p);
  char text[64];
  snprintf(text, sizeof text, "%d %d %d %d %d", p.state, p.rect.left, p.rect.top, p.rect.right, p.rect.bottom);
  EXPECT_STREQ(text, "2 40 30 340 230");
  delete w;

  WindowPlacement back = {};
  ASSERT_EQ(sscanf(text, "%d %d %d %d %d", &back.state, &back.rect.left, &back.rect.top, &back.rect.right,
                   &back.rect.bottom),
            5);
  Window* again = new Window(kTestResizableFrame, nullptr);
  again->applyPlacement(&back);
  EXPECT_EQ(again->state(), kStateZoomed);
  EXPECT_EQ(again->frameRect(), (Rect{0, 20, 800, 600}));
  again->toggleZoom();
  EXPECT_EQ(again->rect(), (Rect{40, 30, 340, 230}));
  delete again;
}

TEST_F(WindowGeometry, ApplyPlacementHoldsTheWindowInsideLayer0) {
  Window* w = new Window(kTestResizableFrame, nullptr);
  WindowPlacement p = {kStateNormal, {700, 500, 1000, 900}};
  w->applyPlacement(&p);
  EXPECT_EQ(w->rect(), (Rect{500, 200, 800, 600}));
  delete w;
}

TEST_F(WindowGeometry, CascadeSequenceOn800x600) {
  const Point expected[] = {{64, 64}, {112, 112}, {64, 64}, {112, 112}};
  for (const Point& e : expected) EXPECT_EQ(NextCascadePosition(), e);
}

TEST_F(WindowGeometry, CentreInParentClampsAtZero) {
  Window* w = new Window(kTestResizableFrame, nullptr);
  w->setBounds(0, 0, 200, 100);
  w->centerInParent();
  EXPECT_EQ(w->rect(), (Rect{300, 250, 500, 350}));
  w->setBounds(0, 0, 1000, 100);
  w->centerInParent();
  EXPECT_EQ(w->rect().left, 0);
  delete w;
}

TEST_F(WindowGeometry, MovingAParentMovesItsDescendants) {
  Window* p = new Window(kTestFrame, nullptr);
  p->setBounds(10, 10, 200, 200);
  Window* c = new Window(kWinVisible, p);
  c->setBounds(5, 6, 20, 20);
  EXPECT_EQ(c->frameRect(), (Rect{19, 46, 39, 66}));
  p->moveTo(110, 10);
  EXPECT_EQ(c->frameRect(), (Rect{119, 46, 139, 66}));
  EXPECT_EQ(c->rect(), (Rect{5, 6, 25, 26}));
  delete p;
}

TEST_F(WindowGeometry, AddingATitleBarKeepsTheClientSize) {
  Window* p = new Window(kWinVisible | kWinThickBorder, nullptr);
  p->setClientSize(100, 50);
  Window* c = new Window(kWinVisible, p);
  c->setBounds(0, 0, 10, 10);
  p->addFlags(kWinTitleBar);
  EXPECT_EQ(p->clientSize(), (Point{100, 50}));
  EXPECT_EQ(c->frameRect().top, p->clientRect().top);
  delete p;
}

// Dragging through the event queue: the title bar, a border, and the
// limits on how high a window may go.
TEST_F(WindowGeometry, TitleBarDragStopsAtTheMenuBarButNotForAModalDialog) {
  Window* menu = new Window(kWinVisible | kWinFloating, nullptr);
  menu->setBounds(0, 0, 800, 20);
  menu->setAsMenuBar();
  Window* w = new Window(kTestBoxedFrame, nullptr);
  w->setBounds(100, 100, 200, 150);  // screen frame top 120
  move(150, 130);
  press();
  step();
  ASSERT_EQ(GetCaptureWindow(), w);
  move(150, 0);
  release();
  step();
  EXPECT_EQ(w->frameRect().top, 20);  // stopped at the bottom of the menu bar
  EXPECT_EQ(w->rect().top, 0);

  // The same window while it runs modally can go up to the screen top.
  w->setBounds(100, 100, 200, 150);
  TheWindowSystem().modalStack.push_back(ModalEntry{w, 5});
  PushEventHandler(ModalFilter);
  move(150, 130);
  press();
  step();
  move(150, 0);
  release();
  step();
  EXPECT_EQ(w->frameRect().top, 0);
  PopModalLevel();
  delete w;
}

TEST_F(WindowGeometry, DraggingTheLeftBorderResizesAndKeepsTheMinimum) {
  Window* w = new Window(kTestBoxedFrame, nullptr);
  w->setBounds(100, 100, 200, 150);
  move(101, 200);
  press();
  step();
  move(51, 210);
  step();
  EXPECT_EQ(w->frameRect(), (Rect{50, 100, 300, 250}));
  move(400, 210);
  release();
  step();
  EXPECT_EQ(w->frameRect(), (Rect{292, 100, 300, 250}));  // minimum width 8
  EXPECT_EQ(GetCaptureWindow(), nullptr);
  delete w;
}

// Each border dragged past the opposite one: the frame stops at its
// minimum (8 x 30) with the opposite edge where it was.
TEST_F(WindowGeometry, DraggingEachBorderBelowTheMinimumKeepsTheOppositeEdge) {
  struct Case {
    const char* what;
    Point grab, to;
    Rect expected;
  };
  const Case cases[] = {
      {"left", {101, 200}, {400, 200}, {292, 100, 300, 250}},
      {"right", {300, 200}, {0, 200}, {100, 100, 108, 250}},
      {"top", {200, 100}, {200, 400}, {100, 220, 300, 250}},
      {"bottom", {200, 250}, {200, 0}, {100, 100, 300, 130}},
      {"bottom-right corner", {300, 250}, {0, 0}, {100, 100, 108, 130}},
      {"top-left corner", {100, 100}, {600, 500}, {292, 220, 300, 250}},
  };
  Window* w = new Window(kTestBoxedFrame, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w->setBounds(100, 100, 200, 150);
    idle(1);
    move(c.grab.x, c.grab.y);
    press();
    step();
    ASSERT_EQ(GetCaptureWindow(), w);
    move(c.to.x, c.to.y);
    step();
    EXPECT_EQ(w->frameRect(), c.expected);
    release();
    step();
    EXPECT_EQ(w->frameRect(), c.expected);
    EXPECT_EQ(GetCaptureWindow(), nullptr);
  }
  delete w;
}

TEST_F(WindowGeometry, CloseBoxClosesOnReleaseOverTheBoxOnly) {
  ProbeWindow* w = new ProbeWindow(kTestBoxedFrame, nullptr, "w");
  w->setBounds(100, 100, 200, 150);
  move(285, 115);
  press();
  step();
  EXPECT_EQ(w->pressedTitleBoxes(), kHitCloseBox);
  move(150, 115);  // off the box: shown released, release does nothing
  release();
  step();
  EXPECT_EQ(w->pressedTitleBoxes(), 0u);
  EXPECT_EQ(w->state(), kStateNormal);
  TakeLog();
  click(285, 115);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"w:requestClose 1", "w:close", "w:deleted"}));
}

TEST_F(WindowGeometry, DoubleClickOnTheTitleTogglesZoom) {
  Window* w = new Window(kTestBoxedFrame, nullptr);
  w->setBounds(100, 100, 200, 150);
  move(150, 110);
  press();
  release();
  g_now += 0.05;
  press();
  release();
  step();
  EXPECT_EQ(w->state(), kStateZoomed);
  delete w;
}

}  // namespace

#include "toolkit/SkinPainter.h"

namespace {

// The frame metrics come from the generated skin: B is the height of image
// 1, the title boxes are the size of image 52.
TEST(WindowSkinMetrics, FrameMetricsComeFromTheGeneratedSkin) {
  bool ok = false;
  SkinPainter skin(VARN_RES_DIR "/texturepack", [](TexturePage&) { return 1u; }, &ok);
  ASSERT_TRUE(ok);
  const FrameMetrics m = ReadSkinMetrics(&skin);
  EXPECT_EQ(m.borderWidth, skin.imageSize(1).y);
  EXPECT_EQ(m.thinBorderWidth, skin.imageSize(2).y);
  EXPECT_EQ(m.titleBoxSize, skin.imageSize(52));
  EXPECT_EQ(m.borderWidth, 4);  // the frame arithmetic above assumes this skin
  EXPECT_EQ(m.titleBoxSize, (Point{14, 14}));
  EXPECT_EQ(ReadSkinMetrics(nullptr).borderWidth, 0);
}

}  // namespace
