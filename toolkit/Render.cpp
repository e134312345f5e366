// Compositing and drawing set-up.
//
// Sections:
//   [dirty]    redraw requests
//   [gl]       the GL calls (skipped when rendering headless)
//   [passes]   visibility pass, draw pass, RenderFrame
//   [window]   Window's drawing members: beginDraw, drawFrame, drawBackground
//   [extras]   overlay text, screenshots
#include "toolkit/Render.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/MemoryReserve.h"
#include "platform/VarnGL.h"
#include "toolkit/RegionList.h"
#include "toolkit/ToolkitPlatform.h"
#include "toolkit/ToolkitSkin.h"
#include "toolkit/Window.h"
#include "toolkit/WindowSystem.h"

namespace {

WindowSystem& ws() { return TheWindowSystem(); }
bool g_headless = false;
// Depth of beginDraw calls not yet ended (matrices pushed).
int g_drawDepth = 0;

// Where the frame started: the depths of the GL stacks (the frame's own
// copy of the state is pushed above them) and of beginDraw, so that a window
// whose drawing runs out of memory half-way can be undone.
struct FrameStart {
  int drawDepth = 0;
  GLint attribs = 0, clientAttribs = 0, modelview = 1, projection = 1;
};
FrameStart g_frameStart;

void KeepFrameState() {
  g_frameStart.drawDepth = g_drawDepth;
  if (g_headless) return;
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &g_frameStart.attribs);
  glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &g_frameStart.clientAttribs);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &g_frameStart.modelview);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &g_frameStart.projection);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
}

void EndFrameState() {
  if (g_headless) return;
  glPopClientAttrib();
  glPopAttrib();
}

// After an exception out of drawing: whatever was pushed since the frame
// started is popped and the frame's state put back (and kept again), as if
// the failed drawing had not begun.
void RestoreFrameState() {
  g_drawDepth = g_frameStart.drawDepth;
  if (g_headless) return;
  GLint depth = -1;
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
  if (depth < 0) {  // left between glBegin and glEnd, where no query answers
    glEnd();
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
  }
  auto popMatrices = [](GLenum mode, GLenum query, GLint keep) {
    glMatrixMode(mode);
    GLint d = keep;
    glGetIntegerv(query, &d);
    for (; d > keep; --d) glPopMatrix();
  };
  popMatrices(GL_MODELVIEW, GL_MODELVIEW_STACK_DEPTH, g_frameStart.modelview);
  popMatrices(GL_PROJECTION, GL_PROJECTION_STACK_DEPTH, g_frameStart.projection);
  for (; depth > g_frameStart.attribs; --depth) glPopAttrib();
  GLint client = g_frameStart.clientAttribs;
  glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &client);
  for (; client > g_frameStart.clientAttribs; --client) glPopClientAttrib();
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  // The query made inside glBegin left an error behind.
  for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

bool OverviewShown() { return (ws().systemFlags & kSysOverviewShown) != 0; }

}  // namespace

void SetHeadlessRendering(bool on) { g_headless = on; }
bool IsHeadlessRendering() { return g_headless; }

// ==== [dirty] ======================================================================

void RequestFullRedraw() {
  WindowSystem& s = ws();
  s.systemFlags |= kSysFullRedraw;
  s.dirtyCount = 0;
}

void AddDirtyRect(const Rect& in) {
  WindowSystem& s = ws();
  if (s.systemFlags & kSysFullRedraw) return;
  if (in.left > s.screenWidth || in.right < 0 || in.top > s.screenHeight || in.bottom < 0) return;
  const Rect r = geom::Intersect(in, Rect{0, 0, s.screenWidth, s.screenHeight});
  if (geom::IsEmpty(r)) return;
  if (!s.partialRedraw || s.dirtyCount >= kMaxDirtyRects) {
    RequestFullRedraw();
    return;
  }
  for (int i = 0; i < s.dirtyCount; ++i) {
    if (geom::Inside(r, s.dirty[i])) return;
  }
  int kept = 0;
  for (int i = 0; i < s.dirtyCount; ++i) {
    if (!geom::Inside(s.dirty[i], r)) s.dirty[kept++] = s.dirty[i];
  }
  s.dirtyCount = kept;
  s.dirty[s.dirtyCount++] = r;
}

// ==== [gl] =========================================================================

void ClearScreen() {
  if (g_headless) return;
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
}

bool RenderIsIntelVendor() {
  if (g_headless) return false;
  const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
  return vendor && std::strstr(vendor, "Intel");
}

void SetDrawColor(uint32_t rgba) {
  if (g_headless) return;
  glColor4ub(rgba & 0xFF, (rgba >> 8) & 0xFF, (rgba >> 16) & 0xFF, (rgba >> 24) & 0xFF);
}

void FillRect(const Rect& r) {
  if (g_headless || geom::IsEmpty(r)) return;
  glBegin(GL_QUADS);
  glVertex2i(r.left, r.top);
  glVertex2i(r.right, r.top);
  glVertex2i(r.right, r.bottom);
  glVertex2i(r.left, r.bottom);
  glEnd();
}

void Rect::fill() const { FillRect(*this); }
void Rect::drawOutline(int thickness, bool shift) const { DrawRectOutline(*this, thickness, shift); }

void DrawRectOutline(const Rect& in, int t, bool shift) {
  Rect r = in;
  if (shift) r = geom::Offset(r, -(t / 2), -(t / 2));
  FillRect(Rect{r.left, r.top, r.right, r.top + t});
  FillRect(Rect{r.left, r.bottom - t, r.right, r.bottom});
  FillRect(Rect{r.left, r.top + t, r.left + t, r.bottom - t});
  FillRect(Rect{r.right - t, r.top + t, r.right, r.bottom - t});
}

namespace {

// Scissor in screen coordinates; an empty rectangle scissors everything away
// rather than leaving an earlier scissor in force.
void SetScissor(const Rect& r) {
  WindowSystem& s = ws();
  s.currentScissor = r;
  // Drivers that offer the swap hint present only the hinted rectangles; the
  // pointer is null unless the extension string names it.
  if (s.intel && VarnGL_AddSwapHintRectWIN && !geom::IsEmpty(r)) {
    VarnGL_AddSwapHintRectWIN(r.left, s.screenHeight - r.bottom, geom::Width(r), geom::Height(r));
  }
  if (g_headless) return;
  glEnable(GL_SCISSOR_TEST);
  if (geom::IsEmpty(r)) {
    glScissor(0, 0, 0, 0);
    return;
  }
  glScissor(r.left, s.screenHeight - r.bottom, geom::Width(r), geom::Height(r));
}

void SetViewport(const Rect& r) {
  if (g_headless) return;
  glViewport(r.left, ws().screenHeight - r.bottom, geom::Width(r), geom::Height(r));
}

// Fills the pass rectangle with black at alpha 128 through layer1.
void DimPassRect() {
  WindowSystem& s = ws();
  if (!s.layer1) return;
  s.layer1->setVisibleRect(s.passRect);
  s.layer1->beginDraw(0, false);
  SetDrawColor(0x80000000u);
  FillRect(s.passRect);
  EndDraw();
}

}  // namespace

void EndDraw() {
  if (g_drawDepth <= 0) return;
  --g_drawDepth;
  if (g_headless) return;
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

Rect InterpolateRect(const Rect& real, const Rect& target, float p) {
  // 16.16 fixed point as int64 with a floor shift, so windows far off to the
  // left and coordinates near 32768 neither overflow nor shift negatives.
  const int64_t factor = static_cast<int64_t>(p * -65535.0f);
  auto lerp = [factor](int32_t a, int32_t b) {
    const int64_t v = static_cast<int64_t>(a) * 65536 - (static_cast<int64_t>(b) - a) * factor;
    return static_cast<int32_t>(v >= 0 ? v / 65536 : -((-v + 65535) / 65536));
  };
  return Rect{lerp(real.left, target.left), lerp(real.top, target.top), lerp(real.right, target.right),
              lerp(real.bottom, target.bottom)};
}

// ==== [passes] =====================================================================

namespace {

int TestVisibility(Window* w, void*) {
  WindowSystem& s = ws();
  uint32_t rf = w->renderFlags() & ~kRenderVisible;
  w->setRenderFlags(rf);
  if (!w->isVisible()) return 0;
  if (!(rf & kRenderDestroying) && w->isHiddenInTree()) return 0;
  if (OverviewShown()) {
    w->setRenderFlags(rf | kRenderVisible);
    w->setVisibleRect(w->frameRect());
    return 0;
  }
  const bool occlude = (w->flags() & (kWinBackground | kWinDarkBackground)) != 0;
  Rect visible = {};
  const Rect frame = w->frameRect();
  if (w->flags() & kWinShadow) {
    const Rect ext = {frame.left, frame.top, frame.right + kShadowExtent, frame.bottom + kShadowExtent};
    Rect probe;
    if (RegionSubtract(&ext, &probe, false)) {
      w->setRenderFlags(rf | kRenderVisible | kRenderFullFrame);
      RegionSubtract(&frame, &visible, occlude);
      // Frame covered while the shadow shows: draw through the visible
      // shadow area, never an inverted (stale) scissor.
      if (geom::IsEmpty(visible)) visible = geom::Intersect(ext, s.passRect);
      w->setVisibleRect(visible);
    }
  } else if (RegionSubtract(&frame, &visible, occlude)) {
    w->setRenderFlags(rf | kRenderVisible);
    w->setVisibleRect(visible);
  }
  return 0;
}

void VisibilityPass(const Rect& r) {
  WindowSystem& s = ws();
  s.passRect = r;
  RegionReset();
  Rect ignored;
  RegionSubtract(&r, &ignored, false);
  for (Window* c = s.root->firstChild(); c; c = c->nextSibling()) WalkPostOrder(c, TestVisibility, nullptr);
  TestVisibility(s.root, nullptr);
  RegionReset();
}

void TakeScreenshot(Window* w);

void DrawTree(Window* w) {
  WindowSystem& s = ws();
  if (!w->isVisible()) return;
  if (w == s.dimmingWindow) DimPassRect();
  const uint32_t rf = w->renderFlags();
  const bool overview = OverviewShown();
  if ((rf & (kRenderVisible | kRenderFullFrame)) || overview) {
    const bool content = (rf & kRenderFullFrame) || overview;
    const Rect& vis = w->visibleRect();
    // A window whose drawing runs out of memory stops drawing for this
    // frame, its GL state undone, and the rest of the frame is drawn (a box
    // in front of it shows). It is told once, until it draws whole again.
    try {
      if (w->state() != kStateCollapsed && (content || geom::Overlaps(vis, w->clientRect()))) {
        w->drawBackground();
        w->draw();
      }
      if (content || !geom::Inside(vis, w->clientRect())) w->drawFrame();
      w->setRenderFlags(w->renderFlags() & ~kRenderDrawFailed);
    } catch (const std::bad_alloc&) {
      RestoreFrameState();
      GiveBackMemoryReserve();
      if (!(w->renderFlags() & kRenderDrawFailed)) s.outOfMemoryToTell = true;
      w->setRenderFlags(w->renderFlags() | kRenderDrawFailed);
    }
    w->setRenderFlags(w->renderFlags() & ~(kRenderVisible | kRenderFullFrame));
  }
  if (w->state() != kStateCollapsed) {
    for (Window* c = w->lastChild(); c; c = c->prevSibling()) DrawTree(c);
  }
  if (w->screenshotRequest()) {
    TakeScreenshot(w);
    w->setScreenshotRequest(0);
  }
}

void RunPass(const Rect& r) {
  VisibilityPass(r);
  WindowSystem& s = ws();
  for (Window* c = s.root->lastChild(); c; c = c->prevSibling()) DrawTree(c);
}

}  // namespace

namespace {

bool DrawFrame() {
  WindowSystem& s = ws();
  s.dimmingWindow = nullptr;
  for (size_t i = s.modalStack.size(); i-- > 1;) {
    if (s.modalStack[i].flags & kModalDim) {
      s.dimmingWindow = s.modalStack[i].window;
      break;
    }
  }
  const Rect screen = {0, 0, s.screenWidth, s.screenHeight};
  // Take the requests first: windows that ask for redraws while drawing are
  // served by the next frame.
  const bool full = (s.systemFlags & kSysFullRedraw) != 0;
  std::vector<Rect> rects(s.dirty, s.dirty + s.dirtyCount);
  s.systemFlags &= ~kSysFullRedraw;
  s.dirtyCount = 0;
  bool drawn = false;
  // While suspended every pass is dimmed as soon as it is drawn, so that no
  // rectangle of a frame with several passes stays bright and none is
  // dimmed twice.
  auto pass = [&s](const Rect& r) {
    RunPass(r);
    if (!s.running) DimPassRect();
  };
  if (full) {
    pass(screen);
    drawn = true;
  } else if (!rects.empty()) {
    if (s.overlay) pass(Rect{4, s.screenHeight - 48, s.screenWidth, s.screenHeight});
    for (const Rect& r : rects) pass(r);
    if (s.dirtyDisplay) {
      s.root->setVisibleRect(screen);
      s.root->beginDraw(0, false);
      if (!g_headless) glDisable(GL_SCISSOR_TEST);
      for (const Rect& r : rects) SkinHighlight(&r, 3);
      if (!g_headless) glEnable(GL_SCISSOR_TEST);
      EndDraw();
    }
    drawn = true;
  }

  if (s.dragActive && s.feedbackPainter && s.payload && s.layer1) {
    s.layer1->setVisibleRect(geom::Offset(s.feedbackRect, s.mouse.x, s.mouse.y));
    s.layer1->beginDraw(0, false);
    s.feedbackPainter(nullptr, s.mouse, s.payload);
    EndDraw();
  }
  if (s.overlay && s.layer1) {
    s.framesRendered += drawn ? 1 : 0;
    const std::string text = BuildOverlayText();
    s.layer1->setVisibleRect(s.layer1->frameRect());
    s.layer1->beginDraw(0, false);
    SetDrawColor(0xFFFFFFFFu);
    Rect r = {4, s.screenHeight - 48, s.screenWidth, s.screenHeight};
    s.layer1->drawText(&r, 0, text.c_str(), 0x106);
    EndDraw();
  }
  return drawn;
}

}  // namespace

bool RenderFrame() {
  WindowSystem& s = ws();
  if (!s.root) return false;
  KeepFrameState();
  bool drawn = false;
  try {
    // The GL driver takes memory for what each frame draws (the more so as
    // it falls behind) and crashes when it finds none: while the reserve is
    // held, a frame is begun only with headroom beside it.
    if (!IsMemoryShort()) NeedMemoryHeadroom();
    drawn = DrawFrame();
  } catch (const std::bad_alloc&) {
    // Out of memory outside any one window's drawing: the frame is given up.
    RestoreFrameState();
    GiveBackMemoryReserve();
    s.outOfMemoryToTell = true;
  }
  EndFrameState();
  return drawn;
}

// ==== [window] =====================================================================

void Window::beginDraw(int area, bool perspective) {
  WindowSystem& s = ws();
  ++g_drawDepth;
  const Rect real = area == 0 ? frameRect() : clientRect();
  const Rect target = area == 0 ? displayFrameRect() : displayClientRect();
  const bool overview = OverviewShown();
  const Rect shown = overview ? InterpolateRect(real, target, s.overviewProgress) : real;
  if (!g_headless) {
    glColor4ub(255, 255, 255, 255);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
  }
  if (geom::IsEmpty(shown)) {
    SetScissor(Rect{0, 0, 0, 0});
    return;
  }
  SetScissor(overview ? shown : visibleRect());
  SetViewport(shown);
  if (g_headless) return;
  const int w = geom::Width(real), h = geom::Height(real);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (!perspective) {
    glOrtho(0, w > 0 ? w : 1, h > 0 ? h : 1, 0, -1, 1);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
  } else {
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    const double a = std::tan(s.fieldOfView / 360.0 * M_PI) * s.nearPlane;
    const double e = a * w / (h > 0 ? h : 1);
    glFrustum(-e, e, -a, a, s.nearPlane, s.farPlane);
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void Window::drawBackground() {
  if (!(flags_ & (kWinBackground | kWinDarkBackground))) return;
  beginDraw(0, false);
  Rect r = localFrameRect();
  if (flags_ & kWinBackground) SkinBackground(&r);
  else SkinDisabledBackground(&r);
  EndDraw();
}

void Window::drawFrame() {
  WindowSystem& s = ws();
  const FrameMetrics& m = s.metrics;
  const int b = m.borderWidth;
  const bool active = parent_ && (parent_->flags_ & kWinLayer) && parent_->firstChild_ == this;
  beginDraw(0, false);
  if (flags_ & kWinTitleBar) {
    Rect title = {b, b, clientWidth() + b, b + kTitleBarHeight};
    SkinTitleBar(&title, active ? 1 : 0);
    if (text_) {
      const int boxes = titleBoxCount();
      int cut = 2 * boxes * (m.titleBoxSize.x + 2 * b) + textWidth(0, text_) - clientWidth();
      if (cut > clientWidth()) cut = clientWidth();
      if (cut < 0) cut = 0;
      Rect textRect = title;
      textRect.right -= cut;
      SetDrawColor(0xFFFFFFFFu);
      drawText(&textRect, 0, text_, 0x156);
    }
    if (flags_ & kWinThickBorder) {
      Rect line = {title.left, title.top, title.right, title.bottom + b};
      SkinBorder(&line, 8);
    }
    static const uint32_t kBoxPart[3] = {kHitCloseBox, kHitZoomBox, kHitCollapseBox};
    for (int i = 0; i < 3; ++i) {
      Rect box = titleBoxRect(i);
      if (geom::IsEmpty(box)) continue;
      SkinTitleBox(&box, i, (pressedTitleBoxes_ & kBoxPart[i]) ? 1 : 0);
      Rect around = {box.left - b, box.top - b, box.right + b, box.bottom + b};
      SkinBorder(&around, 0xF0F);
    }
  }
  Rect whole = localFrameRect();
  if (flags_ & kWinThickBorder) {
    int mask = ((flags_ & kWinDialogFrame) && titleBoxCount() == 0) ? 0xC3F : 0xF0F;
    if (!(borderEdges_ & 1)) mask &= ~0x901;
    if (!(borderEdges_ & 4)) mask &= ~0x604;
    if (!(borderEdges_ & 2)) mask &= ~0x302;
    if (!(borderEdges_ & 8)) mask &= ~0xC08;
    SkinBorder(&whole, mask);
  } else if (flags_ & kWinThinBorder) {
    SkinThinBorder(&whole);
  }
  EndDraw();
  if ((flags_ & kWinShadow) && s.layer1) {
    const Rect shown = OverviewShown() ? InterpolateRect(frameRect_, displayFrameRect_, s.overviewProgress)
                                       : frameRect_;
    s.layer1->setVisibleRect(s.passRect);
    s.layer1->beginDraw(0, false);
    SkinShadow(&shown, active ? 1 : 0);
    EndDraw();
  }
}

// ==== [extras] =====================================================================

std::string BuildOverlayText() {
  WindowSystem& s = ws();
  std::string out;
  char line[64];
  std::snprintf(line, sizeof line, "frames rendered: %d", s.framesRendered);
  out += line;
  out += "\nfocus: ";
  if (!s.focus) {
    out += "?";
  } else {
    std::vector<Window*> chain;
    for (Window* w = s.focus; w; w = w->parent()) chain.push_back(w);
    for (size_t i = chain.size(); i-- > 0;) {
      const char* t = chain[i]->getText();
      out += t ? t : "?";
      if (i) out += " -> ";
    }
  }
  out += "\nmodal stack: ";
  if (s.modalStack.size() <= 1) {
    out += "?";
  } else {
    for (size_t i = 1; i < s.modalStack.size(); ++i) {
      const char* t = s.modalStack[i].window ? s.modalStack[i].window->getText() : nullptr;
      out += t ? t : "?";
      if (i + 1 < s.modalStack.size()) out += " -> ";
    }
  }
  return out;
}

namespace {

void TakeScreenshot(Window* w) {
  WindowSystem& s = ws();
  Rect r = w->screenshotRequest() == 2 ? w->clientRect() : w->frameRect();
  r = geom::Intersect(r, Rect{0, 0, s.screenWidth, s.screenHeight});
  if (geom::IsEmpty(r) || g_headless) return;
  const int width = geom::Width(r), height = geom::Height(r);
  std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  std::vector<uint8_t> flipped(rows.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(r.left, s.screenHeight - r.bottom, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
  const size_t stride = static_cast<size_t>(width) * 3;
  for (int y = 0; y < height; ++y) {
    std::memcpy(&flipped[static_cast<size_t>(y) * stride], &rows[static_cast<size_t>(height - 1 - y) * stride],
                stride);
  }
  GetToolkitPlatform().setClipboardImage(flipped.data(), width, height);
}

}  // namespace
