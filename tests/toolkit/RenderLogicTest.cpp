// Redraw requests and the compositing passes, headless: the dirty list,
// the region, which windows are drawn and with what scissor.
#include "ToolkitTestSupport.h"

#include <climits>

#include "platform/VarnGL.h"
#include "toolkit/RegionList.h"

using namespace tk;

namespace {

class RenderLogic : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // Consuming the start-up redraw here means every test starts with an empty dirty list and no
    // full-redraw flag.
    RenderFrame();  // consume the start-up full redraw
  }
  // Copies the first dirtyCount entries in their stored order, so comparisons also check order.
  std::vector<Rect> dirty() const {
    const WindowSystem& s = TheWindowSystem();
    return std::vector<Rect>(s.dirty, s.dirty + s.dirtyCount);
  }
  bool fullRedraw() const { return TheWindowSystem().systemFlags & kSysFullRedraw; }
};

TEST_F(RenderLogic, DirtyListTable) {
  struct Case {
    const char* what;
    std::vector<Rect> requests;
    std::vector<Rect> expected;
    bool full;
  };
  const Case cases[] = {
      {"contained adds nothing", {{10, 10, 100, 100}, {20, 20, 30, 30}}, {{10, 10, 100, 100}}, false},
      {"covering two replaces them, others keep order",
       {{0, 0, 5, 5}, {10, 10, 20, 20}, {30, 30, 40, 40}, {9, 9, 41, 41}},
       {{0, 0, 5, 5}, {9, 9, 41, 41}},
       false},
      {"partly off screen is clipped", {{-10, 590, 20, 700}}, {{0, 590, 20, 600}}, false},
      {"entirely off screen is ignored", {{801, 0, 900, 10}, {0, -20, 10, -1}}, {}, false},
      {"empty after clipping is ignored", {{800, 0, 900, 10}}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rendering between rows empties the list the previous row left behind, so each row starts
    // from nothing.
    RenderFrame();
    for (const Rect& r : c.requests) GetLayer(0)->invalidateRect(&r, false);
    EXPECT_EQ(dirty(), c.expected);
    EXPECT_EQ(fullRedraw(), c.full);
  }
}

TEST_F(RenderLogic, MoreThan32RectanglesBecomeAFullRedraw) {
  // The 32 rectangles are 10 wide and step by 20 (x from 0 to 620), so none contains or touches
  // another and all 32 are kept.
  for (int i = 0; i < 32; ++i) {
    Rect r = {i * 20, 0, i * 20 + 10, 10};
    GetLayer(0)->invalidateRect(&r, false);
  }
  EXPECT_EQ(dirty().size(), 32u);
  EXPECT_FALSE(fullRedraw());
  // The 33rd request turns into a full redraw even though it lies inside the first rectangle, so
  // the count limit is hit before containment is considered.
  Rect inside = {1, 1, 2, 2};  // even one inside a listed rectangle
  GetLayer(0)->invalidateRect(&inside, false);
  EXPECT_TRUE(fullRedraw());
  EXPECT_TRUE(dirty().empty());
  GetLayer(0)->invalidateRect(&inside, false);  // ignored while a full redraw is pending
  EXPECT_TRUE(dirty().empty());
}

TEST_F(RenderLogic, PartialRedrawOffTurnsEveryRequestIntoAFullRedraw) {
  SetPartialRedraw(false);
  Rect r = {1, 1, 2, 2};
  GetLayer(0)->invalidateRect(&r, false);
  EXPECT_TRUE(fullRedraw());
}

TEST_F(RenderLogic, HiddenWindowsAskOnlyWithForce) {
  Window* parent = new Window(kWinVisible, nullptr);
  Window* child = new Window(kWinVisible, parent);
  child->setBounds(0, 0, 50, 50);
  RenderFrame();
  parent->clearFlags(kWinVisible);
  RenderFrame();
  Rect r = {0, 0, 10, 10};
  // The parent is hidden, so the child's unforced request is dropped; the forced one is recorded
  // in screen coordinates.
  child->invalidateRect(&r, false);
  EXPECT_TRUE(dirty().empty());
  child->invalidateRect(&r, true);
  EXPECT_EQ(dirty(), (std::vector<Rect>{{0, 0, 10, 10}}));
}

TEST_F(RenderLogic, ShadowWindowsInvalidateTheirShadowToo) {
  Window* w = new Window(kWinVisible | kWinShadow, nullptr);
  w->setBounds(10, 10, 100, 100);
  RenderFrame();
  w->invalidateFrame(false);
  // The frame ends at 110, and the request reaches 126, so the shadow adds 16 pixels to the right
  // and bottom edges.
  EXPECT_EQ(dirty(), (std::vector<Rect>{{10, 10, 126, 126}}));
}

TEST_F(RenderLogic, RegionSubtractTable) {
  RegionList region;
  Rect out;
  // With occlude false, the first subtract only initialises the region to the rectangle and
  // reports an empty {0,0,0,0}.
  EXPECT_TRUE(region.subtract(Rect{0, 0, 100, 100}, &out, false));  // initialises
  EXPECT_EQ(out, (Rect{0, 0, 0, 0}));
  EXPECT_TRUE(region.subtract(Rect{25, 25, 75, 75}, &out, true));
  EXPECT_EQ(out, (Rect{25, 25, 75, 75}));
  // Cutting the 25..75 hole leaves four bands: a full-width top strip, the left and right pieces
  // beside the hole, and a full-width bottom strip.
  EXPECT_EQ(region.rects(), (std::vector<Rect>{{0, 0, 100, 25}, {0, 25, 25, 75}, {75, 25, 100, 75}, {0, 75, 100, 100}}));
  // Now the hole is not in the region.
  EXPECT_FALSE(region.subtract(Rect{30, 30, 70, 70}, &out, true));
  // A rectangle that touches no part of the region yields this inverted box, the starting point of
  // an empty bounding union.
  EXPECT_EQ(out, (Rect{INT_MAX, INT_MAX, INT_MIN, INT_MIN}));
  // Without occlude the region stays as it is.
  EXPECT_TRUE(region.subtract(Rect{0, 0, 100, 100}, &out, false));
  // Without occlude, out is the bounding box of what the rectangle meets; the four bands together
  // span the whole 0..100 square.
  EXPECT_EQ(out, (Rect{0, 0, 100, 100}));
  EXPECT_EQ(region.rects().size(), 4u);
  region.reset();
  EXPECT_FALSE(region.initialised());
}

class Compositing : public RenderLogic {
 protected:
  ProbeWindow* make(const char* name, uint32_t flags, Rect r, Window* parent = nullptr) {
    // r is given as left, top, right, bottom and converted to setBounds' x, y, width and height;
    // every window is visible and logs its draws.
    ProbeWindow* w = new ProbeWindow(kWinVisible | flags, parent, name);
    w->setBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    w->logDraw = true;
    return w;
  }
  std::vector<std::string> redraw(Rect r) {
    // The first RenderFrame flushes pending work and its log is discarded, so the returned log
    // holds only the draws caused by r.
    RenderFrame();
    TakeLog();
    GetLayer(0)->invalidateRect(&r, false);
    RenderFrame();
    return TakeLog();
  }
};

TEST_F(Compositing, AWindowBehindAnOpaqueOneIsNotDrawnButBehindATransparentOneItIs) {
  make("back", 0, {100, 100, 200, 200});
  // A window with kWinBackground hides what lies behind it; once the flag is cleared, back is
  // drawn first and front over it.
  ProbeWindow* front = make("front", kWinBackground, {100, 100, 200, 200});
  EXPECT_EQ(redraw({120, 120, 180, 180}), (std::vector<std::string>{"front:draw"}));
  front->clearFlags(kWinBackground);
  EXPECT_EQ(redraw({120, 120, 180, 180}), (std::vector<std::string>{"back:draw", "front:draw"}));
}

TEST_F(Compositing, FrameIsDrawnOnlyWhenTheVisiblePartReachesOutsideTheClient) {
  // The client is inset 4 pixels at the sides and bottom and 30 at the top. 105..110 lies wholly
  // in the title bar, while 120..140 straddles the client's top edge at 130.
  make("framed", kWinTitleBar | kWinThickBorder, {100, 100, 300, 300});  // client (104,130)-(296,296)
  EXPECT_EQ(redraw({150, 150, 160, 160}), (std::vector<std::string>{"framed:draw"}));
  EXPECT_EQ(redraw({150, 105, 160, 110}), (std::vector<std::string>{"framed:drawFrame"}));
  EXPECT_EQ(redraw({150, 120, 160, 140}), (std::vector<std::string>{"framed:draw", "framed:drawFrame"}));
}

TEST_F(Compositing, AWindowWithACoveredFrameAndAVisibleShadowIsDrawnInFull) {
  ProbeWindow* back = make("back", kWinShadow, {100, 100, 200, 200});
  // Cover spans 90..205 and hides back's 100..200 frame, but the shadow reaches 216, so back is
  // still drawn, frame included.
  make("cover", kWinBackground, {90, 90, 205, 205});
  std::vector<std::string> log = redraw({0, 0, 800, 600});
  EXPECT_EQ(log, (std::vector<std::string>{"back:draw", "back:drawFrame", "cover:draw"}));
  // Its scissor is the visible part of the shadow, never an inverted box.
  EXPECT_EQ(back->visibleRect(), (Rect{100, 100, 216, 216}));
}

TEST_F(Compositing, ACollapsedWindowDrawsOnlyItsFrameAndNoChildren) {
  ProbeWindow* w = make("w", kWinTitleBar | kWinThickBorder | kWinCollapseBox, {100, 100, 300, 300});
  make("child", 0, {0, 0, 50, 50}, w);
  EXPECT_EQ(redraw({0, 0, 800, 600}), (std::vector<std::string>{"w:draw", "w:drawFrame", "child:draw"}));
  // Once collapsed, only the frame is drawn and the child is skipped.
  w->collapse(StateChange::Set);
  EXPECT_EQ(redraw({0, 0, 800, 600}), (std::vector<std::string>{"w:drawFrame"}));
}

TEST_F(Compositing, HiddenWindowsAndTheirChildrenAreNotDrawn) {
  ProbeWindow* w = make("w", 0, {100, 100, 300, 300});
  make("child", 0, {0, 0, 50, 50}, w);
  w->setVisible(false);
  EXPECT_TRUE(redraw({0, 0, 800, 600}).empty());
}

TEST_F(Compositing, ChildrenAreDrawnBackToFrontAfterTheirParent) {
  ProbeWindow* w = make("w", 0, {100, 100, 300, 300});
  make("first", 0, {0, 0, 50, 50}, w);
  make("second", 0, {10, 10, 60, 60}, w);
  EXPECT_EQ(redraw({0, 0, 800, 600}), (std::vector<std::string>{"w:draw", "first:draw", "second:draw"}));
}

TEST_F(Compositing, ScissorIsTheVisiblePartOfTheWindow) {
  struct ScissorProbe : ProbeWindow {
    using ProbeWindow::ProbeWindow;
    Rect scissor = {};
    void draw() override {
      beginDraw(1, false);
      // The scissor is sampled between beginDraw and EndDraw, while this window's pass is active.
      scissor = TheWindowSystem().currentScissor;
      EndDraw();
    }
  };
  ScissorProbe* w = new ScissorProbe(kWinVisible, nullptr, "w");
  w->setBounds(100, 100, 200, 200);
  // Cover starts at x 200, so only w's left half (100..200 by 100..300) stays visible.
  make("cover", kWinBackground, {200, 100, 400, 400});
  redraw({0, 0, 800, 600});
  EXPECT_EQ(w->scissor, (Rect{100, 100, 200, 300}));
  redraw({150, 150, 160, 170});
  // A request inside the visible part becomes the scissor exactly.
  EXPECT_EQ(w->scissor, (Rect{150, 150, 160, 170}));
}

TEST_F(Compositing, RenderFrameReportsWhetherItDrew) {
  // False means nothing was dirty; one dirty rectangle or a full-redraw request makes the next
  // frame draw once.
  EXPECT_FALSE(RenderFrame());
  Rect r = {1, 1, 5, 5};
  GetLayer(0)->invalidateRect(&r, false);
  EXPECT_TRUE(RenderFrame());
  EXPECT_FALSE(RenderFrame());
  RequestFullRedraw();
  EXPECT_TRUE(RenderFrame());
}

TEST_F(RenderLogic, InterpolationHandlesWindowsFarOffTheLeftWithoutOverflow) {
  struct Case {
    Rect real;
    Rect target;
    float p;
    Rect expected;
  };
  // At p = 0, and whenever real equals target, the real rectangle comes back unchanged. Halfway
  // from 0..100 to 100..200 gives 49, one below the exact midpoint. At coordinates in the tens of
  // thousands, halfway from 40000..50000 to 0..10 gives 20000..25005 without overflow.
  const Case cases[] = {
      {{-500, -20, -100, 40}, {10, 10, 50, 50}, 0.0f, {-500, -20, -100, 40}},
      {{-500, -20, -100, 40}, {-500, -20, -100, 40}, 0.7f, {-500, -20, -100, 40}},
      {{0, 0, 100, 100}, {100, 100, 200, 200}, 0.5f, {49, 49, 149, 149}},
      {{40000, 0, 50000, 10}, {0, 0, 10, 10}, 0.5f, {20000, 0, 25005, 10}},
      {{-40000, 0, -30000, 10}, {0, 0, 10, 10}, 0.0f, {-40000, 0, -30000, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p);
    EXPECT_EQ(InterpolateRect(c.real, c.target, c.p), c.expected);
  }
}

TEST_F(RenderLogic, OverlayTextNamesTheFocusChainAndModalStack) {
  ProbeWindow* editor = new ProbeWindow(kWinVisible, nullptr, "editor");
  ProbeWindow* field = new ProbeWindow(kWinVisible | kWinFocusable, editor, nullptr);
  field->setFocus();
  TheWindowSystem().modalStack.push_back(ModalEntry{editor, 5});
  // The unnamed focused field shows as "?" after the chain root, layer0 and editor.
  EXPECT_EQ(BuildOverlayText(), "frames rendered: 0\nfocus: root -> layer0 -> editor -> ?\nmodal stack: editor");
  TheWindowSystem().modalStack.pop_back();
  TheWindowSystem().focus = nullptr;
  // With no focus and an empty modal stack, both lines print "?".
  EXPECT_EQ(BuildOverlayText(), "frames rendered: 0\nfocus: ?\nmodal stack: ?");
}

TEST_F(RenderLogic, OverlayCountsFramesAndDrawsItsAreaFirst) {
  TheWindowSystem().overlay = true;
  Rect r = {1, 1, 5, 5};
  GetLayer(0)->invalidateRect(&r, false);
  RenderFrame();
  GetLayer(0)->invalidateRect(&r, false);
  RenderFrame();
  RenderFrame();  // nothing to draw: not counted
  // Only the two frames that drew are counted.
  EXPECT_EQ(TheWindowSystem().framesRendered, 2);
}

}  // namespace

namespace {

TEST_F(Compositing, ClientRectanglesAreTestedAgainstTheVisiblePart) {
  ProbeWindow* w = make("w", 0, {100, 100, 300, 300});
  make("cover", kWinBackground, {200, 100, 400, 400});
  redraw({0, 0, 800, 600});
  ASSERT_EQ(w->visibleRect(), (Rect{100, 100, 200, 300}));
  Rect left = {10, 10, 20, 20};     // screen (110,110)-(120,120): visible
  Rect right = {150, 10, 160, 20};  // under the cover
  // The rectangle is shifted by w's origin (100, 100) in place and then tested against the visible
  // part.
  EXPECT_TRUE(w->isClientRectVisible(&left));
  EXPECT_EQ(left, (Rect{110, 110, 120, 120}));  // converted in place
  EXPECT_FALSE(w->isClientRectVisible(&right));
}

}  // namespace

namespace {

std::vector<Rect> g_hints;
// Converts the hook's x, y, width and height into a Rect so calls can be compared.
void RecordHint(int x, int y, int w, int h) { g_hints.push_back(Rect{x, y, x + w, y + h}); }

TEST_F(Compositing, TheSwapHintGetsEachScissorOnlyWithTheIntelFlag) {
  struct Drawing : ProbeWindow {
    using ProbeWindow::ProbeWindow;
    void draw() override {
      beginDraw(1, false);
      EndDraw();
    }
  };
  Drawing* w = new Drawing(kWinVisible, nullptr, "w");
  w->setBounds(100, 100, 200, 200);
  // The current pointer is saved here and put back at the end, so tests that run later see the
  // real hook.
  const VarnAddSwapHintRectWINProc saved = VarnGL_AddSwapHintRectWIN;
  VarnGL_AddSwapHintRectWIN = RecordHint;
  g_hints.clear();
  redraw({150, 150, 160, 170});
  EXPECT_TRUE(g_hints.empty());  // no Intel flag: never called
  TheWindowSystem().intel = true;
  redraw({150, 150, 160, 170});
  // The scissor (150,150)-(160,170) with y counted from the bottom of 600,
  // once for the desktop's background and once for the window.
  EXPECT_EQ(g_hints, (std::vector<Rect>{{150, 430, 160, 450}, {150, 430, 160, 450}}));
  g_hints.clear();
  // With the flag set but no function pointer, the hint is skipped.
  VarnGL_AddSwapHintRectWIN = nullptr;  // the driver does not offer it
  redraw({150, 150, 160, 170});
  EXPECT_TRUE(g_hints.empty());
  TheWindowSystem().intel = false;
  VarnGL_AddSwapHintRectWIN = saved;
}

}  // namespace
