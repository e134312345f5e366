// Seeded random input over a changing tree of windows: closes, nested modal
// loops, drags, collapses, zooms, resizes and the overview mixed with clicks
// and keys. Under AddressSanitizer this finds any pointer that outlives its
// window; after every step the global references must name live windows.
#include "ToolkitTestSupport.h"

#include <algorithm>
#include <random>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "toolkit/Overview.h"

using namespace tk;

namespace {

class Stress : public ToolkitTest {
 protected:
  // The seed comes from VARN_STRESS_SEED when it is set, so a failing run can be repeated; atoi
  // gives 0 for a non-numeric value.
  std::mt19937 rng{std::getenv("VARN_STRESS_SEED") ? static_cast<unsigned>(std::atoi(std::getenv("VARN_STRESS_SEED")))
                                                  : 12345u};
  int modalRuns = 0;
  size_t maxDepth = 0;
  // Returns 0..n-1; n must be positive, which every caller ensures with an emptiness check or
  // std::max(1, ...).
  int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

  // Recursively adds w and every window below it.
  static void collect(Window* w, std::set<const Window*>* out) {
    out->insert(w);
    for (Window* c = w->firstChild(); c; c = c->nextSibling()) collect(c, out);
  }
  std::vector<Window*> windows() {
    std::vector<Window*> out;
    // Pre-order walk from layer 0 that skips the layer windows themselves; the callback returns 0
    // for every window.
    WalkPreOrder(
        GetLayer(0),
        [](Window* w, void* v) {
          if (!(w->flags() & kWinLayer)) static_cast<std::vector<Window*>*>(v)->push_back(w);
          return 0;
        },
        &out);
    return out;
  }
  // Every global reference must be in the live set collected from layer -1. The modal stack's
  // entry 0 has no window checked, each further entry needs one ModalFilter handler, so the filter
  // count is the stack size minus one, and the event ring count stays within 0..kEventRingSize.
  void checkInvariants() {
    std::set<const Window*> live;
    collect(GetLayer(-1), &live);
    const WindowSystem& s = TheWindowSystem();
    if (s.focus) {
      EXPECT_TRUE(live.count(s.focus)) << "focus dangles";
    }
    if (s.hover) {
      EXPECT_TRUE(live.count(s.hover)) << "hover dangles";
    }
    if (s.captureWindow) {
      EXPECT_TRUE(live.count(s.captureWindow)) << "capture dangles";
    }
    for (size_t i = 1; i < s.modalStack.size(); ++i) EXPECT_TRUE(live.count(s.modalStack[i].window));
    const size_t filters = std::count(s.handlers.begin(), s.handlers.end(), &ModalFilter);
    EXPECT_EQ(filters, s.modalStack.size() - 1);
    EXPECT_GE(s.ringCount, 0);
    EXPECT_LE(s.ringCount, kEventRingSize);
  }

  void makeWindow() {
    static const uint32_t kStyles[] = {
        0x1CEF,                                   // framed, resizable, all boxes, shadow
        kWinVisible | kWinFocusable,               // plain widget
        kWinVisible | kWinTitleBar | kWinThinBorder | kWinCloseBox,
        kWinVisible | kWinFloating | kWinBackground,
        kWinVisible | kWinDialogFrame | kWinTitleBar | kWinThickBorder,
    };
    std::vector<Window*> all = windows();
    // About one new window in three gets a random existing parent, but never one that is already
    // closing.
    Window* parent = (!all.empty() && pick(3) == 0) ? all[pick(static_cast<int>(all.size()))] : nullptr;
    if (parent && parent->state() == kStateClosing) parent = nullptr;
    ProbeWindow* w = new ProbeWindow(kStyles[pick(5)], parent, "w");
    // The position falls within 0..699 x 0..499 and the size is at least 20 x 20.
    w->setBounds(pick(700), pick(500), 20 + pick(300), 20 + pick(200));
    if (pick(4) == 0) w->acceptDrop = 1;
    if (pick(6) == 0) w->refuseClose = 1;
    // Every press of the new window goes through pressAction.
    w->onPress = [this](ProbeWindow* self) { pressAction(self); };
  }

  // Things a widget might do when pressed: run a modal loop, start a drag,
  // close itself or its parent.
  void pressAction(ProbeWindow* self) {
    // Eight choices, of which 5 to 7 do nothing.
    switch (pick(8)) {
      case 0: {
        // Limits the nesting of modal loops.
        if (TheWindowSystem().modalStack.size() > 3) break;
        // Queues random input for the nested loop; the bound 3 + pick(5) is drawn again on each
        // iteration, so the count varies.
        for (int i = 0; i < 3 + pick(5); ++i) script.push_back([this] { randomInput(); });
        const uint32_t flags[] = {5, 10, 11, 4, 0};
        ++modalRuns;
        // Recorded before runModal, so it is the depth just before entering the new loop.
        maxDepth = std::max(maxDepth, TheWindowSystem().modalStack.size());
        self->runModal(flags[pick(5)], nullptr);
        break;
      }
      case 1: {
        // Start a drag and head for a random window (some accept drops).
        self->beginDragDrop(new Window::DragDropData(), ForwardDragToWindow);
        std::vector<Window*> all = windows();
        if (!all.empty()) {
          const Rect& r = all[pick(static_cast<int>(all.size()))]->clientRect();
          move((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        }
        break;
      }
      case 2:
        self->close();
        break;
      case 3:
        // Layer windows are never closed; the parent goes first, then the window itself.
        if (self->parent() && !(self->parent()->flags() & kWinLayer)) self->parent()->close();
        self->close();
        break;
      case 4:
        // endModal is only called on a window that is running a modal loop.
        if (self->isModal(false)) self->endModal(1);
        break;
      default:
        break;
    }
  }

  void randomInput() {
    switch (pick(14)) {
      // Ranges -10..809 and -10..609 also reach just past the screen edges.
      case 0: move(pick(820) - 10, pick(620) - 10); break;
      case 1: case 2: {  // onto a window, client or frame
        std::vector<Window*> all = windows();
        if (all.empty()) break;
        const Rect& r = all[pick(static_cast<int>(all.size()))]->frameRect();
        // std::max(1, ...) keeps pick's argument positive for a zero-width or zero-height frame.
        move(r.left + pick(std::max(1, r.right - r.left)), r.top + pick(std::max(1, r.bottom - r.top)));
        break;
      }
      case 3: case 4: press(pick(3)); break;
      case 5: case 6: release(pick(3)); break;
      case 7: key(pick(3) ? 'A' + pick(26) : 97 + pick(60), pick(2)); break;
      case 8: PostCharEvent(32 + pick(224), 1); break;
      case 9: PostWheelEvent(pick(10)); break;
      // Advances the clock by 0 to 0.39 seconds.
      case 10: g_now += 0.01 * pick(40); break;
      case 11: tap(107); break;  // F10
      case 12: {
        // Key 118 is held down while W is tapped, then released.
        key(118, 1);
        tap('W');
        key(118, 0);
        break;
      }
      default: tap(113); break;  // Tab
    }
  }

  void treeAction() {
    std::vector<Window*> all = windows();
    // Below four windows, and one time in three otherwise, a window is made instead.
    if (all.size() < 4 || pick(3) == 0) {
      makeWindow();
      return;
    }
    Window* w = all[pick(static_cast<int>(all.size()))];
    switch (pick(12)) {
      case 0: w->close(); break;
      case 10: case 11: {
        // The result of tryClose is unused; both outcomes just break.
        if (w->tryClose(CloseReason::ByUser)) break;
        break;
      }
      case 1: w->collapse(StateChange::Toggle); break;
      case 2: w->zoom(StateChange::Toggle); break;
      case 3: w->setVisible(!w->isVisible()); break;
      case 4: w->bringToFront(); break;
      case 5: w->sendToBack(); break;
      case 6: w->setFocus(static_cast<FocusCause>(pick(3))); break;
      case 7: ResizeScreen(400 + pick(600), 300 + pick(400)); break;
      case 8: {
        if (all.size() >= 3) {
          Window* ring[3] = {all[pick(static_cast<int>(all.size()))], nullptr, nullptr};
          ring[1] = all[pick(static_cast<int>(all.size()))];
          ring[2] = all[pick(static_cast<int>(all.size()))];
          // The tab order is set only when the three picks are distinct.
          if (ring[0] != ring[1] && ring[1] != ring[2] && ring[0] != ring[2]) SetTabOrderArray(ring, 3);
        }
        break;
      }
      default: w->closeChildren(); break;
    }
  }
};

TEST_F(Stress, RandomInputOverAChangingTreeLeavesNoDanglingReference) {
  // A large pump limit so that long nested modal loops are not cut short.
  pumpCap = 1 << 30;
  // A modal loop whose script ran out is ended, so every loop finishes.
  idleAction = [] {
    if (TheWindowSystem().modalStack.size() > 1) TopModalEntry().window->endModal(0);
  };
  std::map<std::string, int> seen;
  for (int i = 0; i < 8; ++i) makeWindow();
  for (int round = 0; round < 4000; ++round) {
    if (pick(3) == 0) treeAction();
    for (int k = 0; k < 1 + pick(4); ++k) randomInput();
    step();
    checkInvariants();
    // Stops at the first round with a failure and reports that round number.
    if (HasFailure()) {
      ADD_FAILURE() << "at round " << round;
      return;
    }
    for (const std::string& line : TakeLog()) {
      for (const char* what : {"deleted", "dragdrop 0", "press", "gained", "leave", "requestClose"}) {
        if (line.find(what) != std::string::npos) ++seen[what];
      }
    }
    // The running flag is set back after each round in which it was cleared, so later rounds keep
    // going.
    if (!IsWindowSystemRunning()) TheWindowSystem().running = true;
  }
  // The run reached the interesting paths.
  for (const char* what : {"deleted", "dragdrop 0", "press", "gained", "leave", "requestClose"}) {
    // Each kind of event must have occurred at least once, proving the run reached these paths.
    EXPECT_GT(seen[what], 0) << what;
  }
  EXPECT_GT(modalRuns, 5);
  std::printf("stress: %d deleted, %d drops, %d presses, %d modal loops, deepest %zu\n", seen["deleted"],
              seen["dragdrop 0"], seen["press"], modalRuns, maxDepth);
  // Everything can still be closed and deleted.
  CloseAllWindows();
  for (Window* w = GetLayer(0)->firstChild(); w; w = w->nextSibling()) w->close();
  FlushDeferredDeletions();
  checkInvariants();
}

}  // namespace
