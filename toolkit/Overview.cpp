/*
 * Runs the window overview as a timed animation driven by the window system's flags.
 * ToggleOverview sets kSysOverviewShown and kSysOverviewLayout and pushes OverviewPicker. The next
 * StepOverview lays the eligible layer0 children out in a treemap, where PlaceWindow gives each
 * window a scaled display rectangle and PlaceDescendants scales its children to match. Every later
 * step turns elapsed time into the eased overviewProgress that the renderer uses to move between
 * real and display rectangles. Leaving plays the curve backwards, then restores the real
 * rectangles and removes the picker.
 */
#include "toolkit/Overview.h"

#include <cmath>

#include "platform/KeyCode.h"
#include "toolkit/Focus.h"
#include "toolkit/Render.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/TreemapNode.h"
#include "toolkit/WindowSystem.h"

namespace {

constexpr float kDuration = 0.25f;
constexpr int kKeyF10 = kKeyF1 + 9;

WindowSystem& ws() { return TheWindowSystem(); }

// Scales descendants of a placed window, pre-order.
void PlaceDescendants(Window* w, float s) {
  // Each child's rectangles are taken relative to the parent's real client origin, scaled by s and
  // moved onto the parent's display client rectangle, so the child keeps its place inside the
  // shrunken parent.
  for (Window* d = w->firstChild(); d; d = d->nextSibling()) {
    const Point po = w->clientOrigin();
    const Rect& pd = w->displayClientRect();
    auto map = [&](const Rect& r) {
      return Rect{static_cast<int>((r.left - po.x) * s) + pd.left, static_cast<int>((r.top - po.y) * s) + pd.top,
                  static_cast<int>((r.right - po.x) * s) + pd.left,
                  static_cast<int>((r.bottom - po.y) * s) + pd.top};
    };
    d->setDisplayRects(map(d->frameRect()), map(d->clientRect()));
    PlaceDescendants(d, s);
  }
}

void PlaceWindow(TreemapRect* cell, void* user) {
  Window* w = static_cast<Window*>(user);
  const Rect L = ws().layer0->frameRect();
  const Rect F = w->frameRect();
  const Rect C = w->clientRect();
  w->setRenderFlags(w->renderFlags() | kRenderOverviewPlaced);
  const float cw = cell->right - cell->left, ch = cell->bottom - cell->top;
  const float ox = L.right - cell->right, oy = L.bottom - cell->bottom;
  const float fw = static_cast<float>(geom::Width(F)), fh = static_cast<float>(geom::Height(F));
  // An empty frame gets no scale factor from a division by zero.
  float s = fw > 0 ? 0.95f * cw / fw : 1.0f;
  // The scale from the width fit shrinks further if the height would overflow: an 800x400 frame in
  // a 400x300 cell gets 0.95*400/800 = 0.475, and its height of 190 fits under 285, so it shows at
  // 380x190.
  if (fh > 0 && fh * s > 0.95f * ch) s = 0.95f * ch / fh;
  // Windows are only shrunk, never enlarged past their real size.
  if (s > 1) s = 1;
  const int sw = static_cast<int>(fw * s), sh = static_cast<int>(fh * s);
  const int x = static_cast<int>((cw - sw) * 0.5f + ox);
  const int y = static_cast<int>((ch - sh) * 0.5f + oy);
  const Rect frame = {x, y, x + sw, y + sh};
  const Rect client = {x + static_cast<int>((C.left - F.left) * s), y + static_cast<int>((C.top - F.top) * s),
                       x + static_cast<int>((C.right - F.left) * s), y + static_cast<int>((C.bottom - F.top) * s)};
  w->setDisplayRects(frame, client);
  PlaceDescendants(w, s);
}

}  // namespace

float OverviewEase(float d) {
  if (d < 0) d = 0;
  if (d > 1) d = 1;
  // The cosine curve is multiplied by d again, so it starts slower: d = 0.5 gives 0.25, and d = 1
  // gives 1.
  return static_cast<float>((1 - std::cos(M_PI * d)) * 0.5 * d);
}

void ToggleOverview() {
  WindowSystem& s = ws();
  if (!(s.systemFlags & kSysOverviewShown)) {
    s.systemFlags |= kSysOverviewShown | kSysOverviewLayout;
    s.overviewStart = static_cast<float>(ToolkitTime());
    PushEventHandler(OverviewPicker);
    UpdateHover();
  } else if (s.systemFlags & kSysOverviewSettled) {
    s.systemFlags &= ~kSysOverviewSettled;
    s.systemFlags |= kSysOverviewLeaving;
    s.overviewStart = static_cast<float>(ToolkitTime());
  }
}

void StepOverview() {
  WindowSystem& s = ws();
  if (!(s.systemFlags & kSysOverviewShown) || !s.layer0) return;
  if (s.systemFlags & kSysOverviewLayout) {
    TreemapNode* map = TreemapNode::create();
    // Each eligible window goes in with weight 1, taken from the last child to the first.
    for (Window* w = s.layer0->lastChild(); w; w = w->prevSibling()) {
      if (w->isVisible() && !(w->flags() & kWinNoOverview) && w->state() != kStateClosing) map->addChild(1.0f, w);
    }
    map->squarify(s.layer0->frameWidth(), s.layer0->frameHeight(), PlaceWindow);
    map->destroy();
    s.systemFlags &= ~kSysOverviewLayout;
  }
  const float now = static_cast<float>(ToolkitTime());
  float d = (now - s.overviewStart) / kDuration;
  if (d > 1) d = 1;
  if (d < 0) d = 0;
  float p = OverviewEase(d);
  if (s.systemFlags & kSysOverviewLeaving) {
    if (d >= 1) {
      RemoveEventHandler(OverviewPicker);
      s.systemFlags &= ~(kSysOverviewShown | kSysOverviewLeaving);
      // The windows show their real rectangles again.
      WalkPreOrder(
          s.root,
          [](Window* w, void*) {
            w->setRenderFlags(w->renderFlags() & ~kRenderOverviewPlaced);
            w->setDisplayRects(w->frameRect(), w->clientRect());
            return 0;
          },
          nullptr);
      RequestFullRedraw();
      UpdateHover();
    }
    // Leaving runs the entering curve in reverse, ending at 0.
    p = 1 - p;
  } else if (d >= 1) {
    p = 1;
    if (!(s.systemFlags & kSysOverviewSettled)) {
      s.systemFlags |= kSysOverviewSettled;
      RequestFullRedraw();
    }
  }
  s.overviewProgress = p;
  // Until the overview settles, every step asks for a full repaint so the animation keeps
  // advancing.
  if (!(s.systemFlags & kSysOverviewSettled)) RequestFullRedraw();
}

int OverviewPicker(int type, Event* e) {
  WindowSystem& s = ws();
  if (type == kEventMouseButton) {
    const Point p = e->position();
    // The renderer draws the last child first, so the first child is frontmost and the topmost
    // window under the click wins.
    for (Window* w = s.layer0->firstChild(); w; w = w->nextSibling()) {
      if (w->isVisible() && geom::ContainsInclusive(w->displayFrameRect(), p)) {
        w->bringToFront();
        w->setFocus(FocusCause::MousePress);
        ToggleOverview();
        break;
      }
    }
  } else if (type == kEventKey && e->keyCode() == kKeyF10) {
    ToggleOverview();
  }
  // Events from kEventKey through kEventWheel are swallowed while the picker is installed; others
  // pass on.
  return (type >= kEventKey && type <= kEventWheel) ? 1 : 0;
}
