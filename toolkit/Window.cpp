// Window: the tree, lifetime, flags, geometry, frame interaction, event
// delivery, focus and modal levels. Drawing members live in Render.cpp.
//
// Sections:
//   [life]      construction, close, destruction
//   [tree]      parent, stacking order, walks, searches
//   [flags]     flags, text, fonts
//   [geometry]  setRect and its convenience forms, conversions
//   [frame]     frame arithmetic, hit testing, title boxes, trackers,
//               collapse / zoom, placements
//   [events]    dispatch and the base handleEvent
//   [focus]     focus, tab rings, cursor, capture
//   [modal]     modal loops, menu bar
//   [invalid]   redraw requests
#include "toolkit/Window.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/KeyCode.h"
#include "toolkit/EventQueue.h"
#include "toolkit/Focus.h"
#include "toolkit/Overview.h"
#include "toolkit/Render.h"
#include "toolkit/WindowSystem.h"

namespace {

// Every member in this file reads and writes the one shared window system through this accessor:
// focus, hover, layers, the modal stack and the deferred list.
WindowSystem& ws() { return TheWindowSystem(); }

// Two null strings count as equal, and a null string never equals a real one. So a search for null
// text matches only windows that have no text.
bool StrEq(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

// Frame rectangle grown by the drop shadow when the window casts one.
Rect WithShadow(const Rect& r, uint32_t flags) {
  // Invalidations go through this, so the shadow strip is repainted along with the frame. For
  // example, a frame whose right edge is 110 repaints up to 110 + kShadowExtent.
  if (!(flags & kWinShadow)) return r;
  return Rect{r.left, r.top, r.right + kShadowExtent, r.bottom + kShadowExtent};
}

}  // namespace

// Internal access to Window's private parts for the frame trackers.
struct WindowTreeAccess {
  // The anonymous-namespace title-box tracker calls this static member to reach pressedTitleBoxes_
  // and frameRect_ directly.
  static void trackTitleBox(Window* w, Point current, CapturePhase phase, uint32_t box);
};

// ==== [life] =======================================================================

Window::Window(uint32_t flags, Window* parent) {
  // A null font_ is not an error: font() then falls back to the system default font.
  if (parent) font_ = parent->font_;
  // 15 sets all four edge bits, as clientRectForFrame and hitTest read them: 1 left, 2 top, 4
  // right, 8 bottom.
  borderEdges_ = 15;
  flags_ = flags;
  // Every initially set bit is reported as changed, so the derived work (invalidation, rect
  // re-layout) runs once for the starting flags.
  if (flags) onFlagsChanged(flags);
  // A new window is made enabled even when the caller left the bit clear. The enable is reported
  // as its own change.
  if (!(flags_ & kWinEnabled)) {
    flags_ |= kWinEnabled;
    onFlagsChanged(kWinEnabled);
  }
  // Layer windows are not parented here. Any other window without a parent goes under layer1 if
  // floating, else layer0. It stays unparented if that layer does not exist yet.
  if (!(flags_ & kWinLayer)) {
    Window* target = parent;
    if (!target) target = (flags_ & kWinFloating) ? ws().layer1 : ws().layer0;
    if (target) setParent(target);
  }
  // The empty rect passes through constrainRect. A decorated window therefore starts at its
  // minimum frame size rather than zero, and its client rect is derived once.
  Rect empty = {0, 0, 0, 0};
  setRect(&empty);
}

// Closing only queues the window for the deferred flush, which deletes it. The state check keeps a
// second close from calling onClose again or queueing the window twice.
void Window::close() {
  if (state_ == kStateClosing) return;
  onClose();
  disconnectAll();
  ws().deferred.push_back(this);
  state_ = kStateClosing;
}

// Returns 1 only when requestClose agreed and the window was closed; otherwise nothing changes.
int Window::tryClose(CloseReason reason) {
  if (!requestClose(reason)) return 0;
  close();
  return 1;
}

// Each child is unlinked before close because close only queues it. Without the unlink,
// firstChild_ would stay the same and the loop would not end. The active-child and delegate
// pointers are dropped so none points at a closing window.
void Window::closeChildren() {
  while (Window* child = firstChild_) {
    Window* oldParent = child->parent_;
    child->onParentChanged(oldParent, nullptr);
    onChildRemoved(child);
    child->unlinkFromSiblings();
    child->parent_ = nullptr;
    if (activeChild_ == child) activeChild_ = nullptr;
    if (focusDelegate_ == child) focusDelegate_ = nullptr;
    child->close();
  }
}

Window::~Window() {
  WindowSystem& s = ws();
  // The flag makes isHiddenInTree stop climbing at this window while its children are destroyed.
  // It also lets invalidateRect skip the hidden-in-tree check for it.
  renderFlags_ |= kRenderDestroying;
  // Whoever runs a loop that deleted the window learns it from their guard.
  for (WindowGuard* g = guards_; g; g = g->next_) g->window_ = nullptr;
  // Each guard now reads null, so a loop holding one can tell the window is gone.
  guards_ = nullptr;
  // A window closed together with an ancestor is deleted here, not again by
  // the flush.
  ForgetDeferred(this);
  // No global pointer may outlive the window.
  EndCaptureOwnedBy(this);
  RemoveModalEntriesOf(this);
  if (s.menuBar == this) s.menuBar = nullptr;
  if (s.dimmingWindow == this) s.dimmingWindow = nullptr;

  // Focus and hover are cleared here; a new focus may be chosen further down once the tree is
  // detached.
  if (s.focus == this) s.focus = nullptr;
  if (s.hover == this) {
    s.hover = nullptr;
    s.hoverPart = 0;
  }
  // The tab ring is spliced around this window. This relies on setTabNext keeping the links
  // paired, so both neighbours are still alive.
  if (tabNext_ || tabPrev_) {
    if (tabPrev_) tabPrev_->tabNext_ = tabNext_;
    if (tabNext_) tabNext_->tabPrev_ = tabPrev_;
    tabNext_ = tabPrev_ = nullptr;
  }

  // The layer that held the window, for the focus hand-off below.
  Window* layer = nullptr;
  // Finds the ancestor whose parent is root: the layer that holds this window. If this window sits
  // directly under root, that ancestor is the window itself; an unparented window leaves it null.
  for (Window* w = this; w && w->parent_; w = w->parent_) {
    if (w->parent_ == s.root) {
      layer = w;
      break;
    }
  }
  // No focus hand-off happens during shutdown or when a layer itself is destroyed.
  const bool handOff = !s.shuttingDown && !(flags_ & kWinLayer);
  // Only the frontmost window of a layer passes focus to the next visible window behind it, and
  // does so before it unlinks.
  if (handOff && parent_ && (parent_->flags_ & kWinLayer) && parent_->firstChild_ == this) {
    focusFirstVisibleBehind();
  }

  // Detaching first matters: each child's destructor then unlinks itself from this window, which
  // is what advances the deletion loop that follows.
  setParent(nullptr);
  while (Window* child = firstChild_) delete child;

  // If nothing holds focus now, the first layer from this one onwards that has an active child
  // gets focus, on the deepest window of its active chain. A window directly under root does no
  // such hand-off.
  if (handOff && !s.focus && layer != this) {
    for (Window* l = layer; l; l = l->nextSibling_) {
      if (!l->activeChild_) continue;
      Window* deepest = l->activeChild_;
      while (deepest->activeChild_) deepest = deepest->activeChild_;
      deepest->setFocus();
      break;
    }
  }

  // Runs after the focus work so the title text stays readable by handlers until the end.
  std::free(text_);
  text_ = nullptr;
  // The last frame, shadow included, is repainted so the area the window covered is redrawn.
  if (!s.shuttingDown) {
    invalidateFrameExtended(frameRect_, false);
    StepOverview();
  }
  disconnectAll();
}

// The first visible sibling behind this window comes to front and is focused,
// unless a modal window elsewhere holds the keyboard: a box asked while the
// windows in front of the one it asks about go away keeps its keys.
void Window::focusFirstVisibleBehind() {
  // modalKeeps holds when the focused window lies inside the top modal window but not inside this
  // one. The sibling still comes forward but does not take the keys.
  const Window* f = ws().focus;
  const Window* modal = TopModalEntry().window;
  const bool modalKeeps = f && modal && modal->isAncestorOf(f) && !isAncestorOf(f);
  // Siblings run front to back, because bringToFront puts a window at firstChild_; nextSibling_ is
  // therefore the window just behind.
  for (Window* w = nextSibling_; w; w = w->nextSibling_) {
    if (w->isVisible()) {
      w->bringToFront();
      if (!modalKeeps) w->setFocus();
      return;
    }
  }
}

// ==== [tree] =======================================================================

const char* Window::className() const { return "Window"; }

// A no-op without a parent. parent_ itself is left set; callers decide whether to clear or reuse
// it. childCount_ is decremented here.
void Window::unlinkFromSiblings() {
  if (!parent_) return;
  if (prevSibling_) prevSibling_->nextSibling_ = nextSibling_;
  else parent_->firstChild_ = nextSibling_;
  if (nextSibling_) nextSibling_->prevSibling_ = prevSibling_;
  else parent_->lastChild_ = prevSibling_;
  prevSibling_ = nextSibling_ = nullptr;
  --parent_->childCount_;
}

// Reparenting to the current parent does nothing and sends no notifications.
void Window::setParent(Window* newParent) {
  Window* old = parent_;
  if (newParent == old) return;
  // A window cannot go under itself or one of its descendants: the tree
  // would become a loop that every walk follows forever.
  if (newParent && isAncestorOf(newParent)) return;
  // The old parent must not keep an active-child or delegate pointer to a window that has left it.
  if (old) {
    if (old->activeChild_ == this) old->activeChild_ = nullptr;
    if (old->focusDelegate_ == this) old->focusDelegate_ = nullptr;
  }
  // A focusable window becomes the new parent's active child at once, so focusing the parent later
  // reaches it.
  if (newParent && (flags_ & kWinFocusable)) newParent->activeChild_ = this;
  // onParentChanged runs before the unlink, so handlers still see the window in its old place.
  onParentChanged(old, newParent);
  if (old) {
    old->onChildRemoved(this);
    unlinkFromSiblings();
  }
  parent_ = newParent;
  if (!newParent) {
    prevSibling_ = nextSibling_ = nullptr;
    return;
  }
  // The window is appended at the back and then brought to the front, so a new child starts
  // frontmost. Layers, which bringToFront skips, stay at the back.
  prevSibling_ = newParent->lastChild_;
  nextSibling_ = nullptr;
  if (newParent->lastChild_) newParent->lastChild_->nextSibling_ = this;
  else newParent->firstChild_ = this;
  newParent->lastChild_ = this;
  ++newParent->childCount_;
  bringToFront();
  newParent->onChildAdded(this);
}

void Window::bringToFront() {
  // Layers never move in the stacking order, and a window already first is left alone with no
  // repaint.
  if ((flags_ & kWinLayer) || !parent_ || parent_->firstChild_ == this) return;
  Window* oldFront = parent_->firstChild_;
  Window* p = parent_;
  // unlinkFromSiblings decremented childCount_ and kept parent_, so the count is raised again
  // after relinking at the head.
  unlinkFromSiblings();
  parent_ = p;
  nextSibling_ = p->firstChild_;
  prevSibling_ = nullptr;
  if (p->firstChild_) p->firstChild_->prevSibling_ = this;
  else p->lastChild_ = this;
  p->firstChild_ = this;
  ++p->childCount_;
  // Both the old front window and this one are repainted, since their overlap now draws the other
  // way.
  if (oldFront) oldFront->invalidateFrame(false);
  invalidateFrame(false);
}

void Window::sendToBack() {
  // A window with no next sibling is already the backmost, so nothing happens.
  if ((flags_ & kWinLayer) || !parent_ || !nextSibling_) return;
  Window* oldBack = parent_->lastChild_;
  Window* p = parent_;
  unlinkFromSiblings();
  parent_ = p;
  prevSibling_ = p->lastChild_;
  nextSibling_ = nullptr;
  if (p->lastChild_) p->lastChild_->nextSibling_ = this;
  else p->firstChild_ = this;
  p->lastChild_ = this;
  ++p->childCount_;
  if (oldBack) oldBack->invalidateFrame(false);
  invalidateFrame(false);
}

// Climbs until the parent is a layer. A window under no layer returns its topmost ancestor, and an
// unparented window returns itself.
Window* Window::topLevelWindow() {
  Window* w = this;
  while (w->parent_ && !(w->parent_->flags_ & kWinLayer)) w = w->parent_;
  return w;
}

// A window counts as its own ancestor. setParent depends on this to refuse making a window its own
// parent.
bool Window::isAncestorOf(const Window* w) const {
  for (; w; w = w->parent_) {
    if (w == this) return true;
  }
  return false;
}

// -1 is root and 0 and 1 are the two layers; any other index gives null.
Window* GetLayer(int index) {
  switch (index) {
    case -1: return ws().root;
    case 0: return ws().layer0;
    case 1: return ws().layer1;
    default: return nullptr;
  }
}

// The next sibling is read before c is visited, so a callback that unlinks c does not end the walk
// early. The first nonzero callback result stops the walk and is returned.
int WalkPostOrder(Window* start, int (*cb)(Window*, void*), void* ctx) {
  if (!start) return 0;
  for (Window* c = start->firstChild(); c;) {
    Window* next = c->nextSibling();
    if (int r = WalkPostOrder(c, cb, ctx)) return r;
    c = next;
  }
  return cb(start, ctx);
}

// Unlike the post-order walk, this reads nextSibling after visiting, so callbacks here must not
// unlink the child being walked.
int WalkPreOrder(Window* start, int (*cb)(Window*, void*), void* ctx) {
  if (!start) return 0;
  if (int r = cb(start, ctx)) return r;
  for (Window* c = start->firstChild(); c; c = c->nextSibling()) {
    if (int r = WalkPreOrder(c, cb, ctx)) return r;
  }
  return 0;
}

// Each layer under root is searched pre-order, front to back. Root itself is never tested. Text
// and class name both compare through StrEq, so null matches only null.
Window* FindWindowByText(const char* text, const char* className) {
  struct Query {
    const char* text;
    const char* cls;
    Window* found;
  } q = {text, className, nullptr};
  Window* root = ws().root;
  if (!root) return nullptr;
  for (Window* c = root->firstChild(); c; c = c->nextSibling()) {
    int hit = WalkPreOrder(
        c,
        [](Window* w, void* ctx) {
          Query* q = static_cast<Query*>(ctx);
          if (StrEq(w->getText(), q->text) && StrEq(w->className(), q->cls)) {
            q->found = w;
            return 1;
          }
          return 0;
        },
        &q);
    if (hit) return q.found;
  }
  return nullptr;
}

// ==== [flags] ======================================================================

void Window::setFlags(uint32_t flags) {
  // Only the bits that differ are reported, and setting the same flags again calls nothing.
  uint32_t changed = flags_ ^ flags;
  flags_ = flags;
  if (changed) onFlagsChanged(changed);
}

void Window::addFlags(uint32_t flags) { setFlags(flags_ | flags); }
void Window::clearFlags(uint32_t flags) { setFlags(flags_ & ~flags); }
void Window::setVisible(bool v) { v ? addFlags(kWinVisible) : clearFlags(kWinVisible); }
void Window::setEnabled(bool e) { e ? addFlags(kWinEnabled) : clearFlags(kWinEnabled); }

// Borderless windows ignore the mask. Reporting both border bits as changed sends the window
// through the re-layout path of onFlagsChanged.
void Window::setBorderEdges(uint32_t mask) {
  if (!(flags_ & (kWinThinBorder | kWinThickBorder))) return;
  borderEdges_ = mask;
  onFlagsChanged(kWinThinBorder | kWinThickBorder);
}

// A window counts as hidden if it or any ancestor is invisible, or any ancestor is collapsed. The
// climb stops at an ancestor being destroyed.
bool Window::isHiddenInTree() const {
  if (!isVisible()) return true;
  for (const Window* a = parent_; a; a = a->parent_) {
    if (a->renderFlags_ & kRenderDestroying) break;
    if (!a->isVisible() || a->state_ == kStateCollapsed) return true;
  }
  return false;
}

void Window::onFlagsChanged(uint32_t changed) {
  // Showing a window repaints it and recomputes hover, since the pointer may now be over it.
  if (changed & kWinVisible) {
    if (isVisible()) {
      invalidateFrame(false);
      UpdateHover();
    } else {
      // force is needed: invalidateRect drops requests from invisible windows, and the area this
      // window covered must still be redrawn.
      invalidateFrame(true);
      // Only a window that held the keyboard hands it on: hiding a pane of
      // a hidden window (the Log Viewer switching channels for a new line)
      // must not pull the keyboard away from the window the user types in.
      const Window* f = ws().focus;
      if (parent_ && f && (f == this || isAncestorOf(f))) focusFirstVisibleBehind();
      UpdateHover();
    }
  } else if (changed & kWinEnabled) {
    invalidateFrame(false);
  }
  // One repaint of the frame grown by the shadow extent covers both turning the shadow on and
  // turning it off.
  if ((changed & kWinShadow) && !isHiddenInTree()) {
    Rect r = frameRect_;
    r.right += kShadowExtent;
    r.bottom += kShadowExtent;
    invalidateRect(&r, false);
  }
  // For any bit in the 0x37 mask the rect is re-applied, so frame constraint and client rect
  // follow the new flags.
  if (changed & 0x37) {
    const Point oldClientSize = clientSize();
    const Point oldOffset = {clientRect_.left - frameRect_.left, clientRect_.top - frameRect_.top};
    reapplyRect();
    // For the 0x34 subset the client size is kept and children follow the client origin. If the
    // client offset goes from (4, 24) to (0, 0), every descendant moves by (-4, -24).
    if (changed & 0x34) {
      const Point newOffset = {clientRect_.left - frameRect_.left, clientRect_.top - frameRect_.top};
      moveDescendants(newOffset.x - oldOffset.x, newOffset.y - oldOffset.y);
      setClientSize(oldClientSize.x, oldClientSize.y);
    }
  }
  // On any change of the focusable bit, the parent's active-child pointer to this window is
  // dropped.
  if ((changed & kWinFocusable) && parent_ && parent_->activeChild_ == this) {
    parent_->activeChild_ = nullptr;
  }
}

// The copy is made before the old text is freed, so passing getText() back in works. Null clears
// the text. Only the title-bar strip is repainted: it starts one border width inside the frame, is
// clientWidth() wide and kTitleBarHeight tall.
void Window::setText(const char* text) {
  char* copy = nullptr;
  if (text) {
    size_t n = std::strlen(text) + 1;
    copy = static_cast<char*>(std::malloc(n));
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy, text, n);
  }
  std::free(text_);
  text_ = copy;
  const int b = ws().metrics.borderWidth;
  Rect r = {frameRect_.left + b, frameRect_.top + b, 0, 0};
  r.right = r.left + clientWidth();
  r.bottom = r.top + kTitleBarHeight;
  invalidateRect(&r, false);
}

// Formatted text longer than 1023 characters is cut off by vsnprintf.
void Window::setTextF(const char* format, ...) {
  char buffer[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buffer, sizeof buffer, format, ap);
  va_end(ap);
  setText(buffer);
}

// Windows without their own font follow the default at call time, so SetDefaultFont also changes
// them.
BitmapFont* Window::font() const { return font_ ? font_ : ws().defaultFont; }

void SetDefaultFont(BitmapFont* f) { ws().defaultFont = f; }
SkinPainter* GetSkinPainter() { return ws().skin; }

// ==== [geometry] ===================================================================

namespace {
// Window rects are stored in screen coordinates. The parent's client origin converts between them
// and the parent-relative rects that callers pass; an unparented window uses (0, 0).
Point ParentClientOrigin(const Window* w) {
  return w->parent() ? w->parent()->clientOrigin() : Point{0, 0};
}
}  // namespace

// Descendants store absolute rects, so every level, including the display rects, is offset by the
// same delta.
void Window::moveDescendants(int dx, int dy) {
  if (!dx && !dy) return;
  for (Window* c = firstChild_; c; c = c->nextSibling_) {
    c->frameRect_ = geom::Offset(c->frameRect_, dx, dy);
    c->clientRect_ = geom::Offset(c->clientRect_, dx, dy);
    c->displayFrameRect_ = geom::Offset(c->displayFrameRect_, dx, dy);
    c->displayClientRect_ = geom::Offset(c->displayClientRect_, dx, dy);
    c->moveDescendants(dx, dy);
  }
}

// The caller's rect is parent-client-relative. With the parent client at (100, 50), the rect (10,
// 10, 210, 110) becomes (110, 60, 310, 160) before constraint.
void Window::setRect(const Rect* r) {
  const Point po = ParentClientOrigin(this);
  const Rect proposed = geom::Offset(*r, po.x, po.y);
  Rect frame;
  constrainRect(&frameRect_, &proposed, &frame);
  Rect client;
  clientRectForFrame(&frame, &client);

  const Rect oldFrame = frameRect_;
  const Rect oldClient = clientRect_;
  frameRect_ = frame;
  clientRect_ = client;
  // The restore rect is recorded only in the normal state. The collapsed or zoomed sizes set
  // afterwards therefore never overwrite the size to return to.
  if (state_ == kStateNormal) restoreRect_ = geom::Offset(frame, -po.x, -po.y);
  // While the overview is shown and has placed this window, the display rects keep the overview's
  // placement and only the real rects change.
  const bool overviewPlaced =
      (ws().systemFlags & kSysOverviewShown) && (renderFlags_ & kRenderOverviewPlaced);
  const Rect oldDisplayClient = displayClientRect_;
  if (!overviewPlaced) {
    displayFrameRect_ = frame;
    displayClientRect_ = client;
  }

  // A moved origin shifts every descendant by the same delta before onMoved runs.
  const bool originChanged = frame.left != oldFrame.left || frame.top != oldFrame.top;
  if (originChanged) {
    moveDescendants(frame.left - oldFrame.left, frame.top - oldFrame.top);
    onMoved(Point{oldFrame.left, oldFrame.top}, Point{frame.left, frame.top});
  }
  const bool sizeChanged = geom::Width(frame) != geom::Width(oldFrame) ||
                           geom::Height(frame) != geom::Height(oldFrame) ||
                           geom::Width(client) != geom::Width(oldClient) ||
                           geom::Height(client) != geom::Height(oldClient);
  if (sizeChanged) onResized();
  const bool clientMoved = client.left != oldClient.left || client.top != oldClient.top;
  const bool displayDiffers = geom::Width(client) != geom::Width(oldDisplayClient) ||
                              geom::Height(client) != geom::Height(oldDisplayClient);
  // With nothing changed there is no hover update and no repaint.
  if (!originChanged && !sizeChanged && !clientMoved && !displayDiffers) return;

  if (isHiddenInTree()) return;
  UpdateHover();
  const Rect newExt = WithShadow(frame, flags_);
  // On the first placement from an empty frame only the new extent is repainted; otherwise old and
  // new extents are repainted together, shadows included.
  if (geom::IsEmpty(oldFrame)) {
    invalidateRect(&newExt, false);
  } else {
    const Rect both = geom::Union(WithShadow(oldFrame, flags_), newExt);
    invalidateRect(&both, false);
  }
}

// Keeps the current frame size and moves to parent-relative (x, y).
void Window::moveTo(int x, int y) {
  Rect r = rect();
  Rect n = {x, y, x + geom::Width(r), y + geom::Height(r)};
  setRect(&n);
}

// w and h are frame sizes; the top-left corner stays.
void Window::setSize(int w, int h) {
  Rect r = rect();
  Rect n = {r.left, r.top, r.left + w, r.top + h};
  setRect(&n);
}

void Window::setBounds(int x, int y, int w, int h) {
  Rect n = {x, y, x + w, y + h};
  setRect(&n);
}

void Window::setClientSize(int w, int h) {
  // Size the frame as asked, measure the decoration that the client lost
  // to it, and add that. (Twice the frame minus the client is the same
  // while the first size is not held at the minimum; when it is, only the
  // decoration gives the right frame.)
  setSize(w, h);
  // With a decoration 8 pixels wide and 32 tall, a request for 200x100 first gives a 192x68
  // client; the second call sizes the frame to 208x132, giving a 200x100 client.
  setSize(w + frameWidth() - clientWidth(), h + frameHeight() - clientHeight());
}

// Fills the parent's client area from its origin; an unparented window is left alone.
void Window::fillParent() {
  if (!parent_) return;
  setBounds(0, 0, parent_->clientWidth(), parent_->clientHeight());
}

// Re-running setRect with the unchanged parent-relative rect re-derives constraint and client rect
// after flags or metrics change.
void Window::reapplyRect() {
  Rect r = rect();
  setRect(&r);
}

// Parent-client-relative, the inverse of the offset setRect applies.
Rect Window::rect() const {
  const Point po = ParentClientOrigin(this);
  return geom::Offset(frameRect_, -po.x, -po.y);
}

Point Window::position() const {
  Rect r = rect();
  return Point{r.left, r.top};
}

// Client coordinates are relative to the client rect's top-left in screen space.
void Window::clientToScreenPoints(Point* p, int n) const {
  for (int i = 0; i < n; ++i) p[i].x += clientRect_.left, p[i].y += clientRect_.top;
}
void Window::clientToScreenRects(Rect* r, int n) const {
  for (int i = 0; i < n; ++i) r[i] = geom::Offset(r[i], clientRect_.left, clientRect_.top);
}
void Window::screenToClientPoints(Point* p, int n) const {
  for (int i = 0; i < n; ++i) p[i].x -= clientRect_.left, p[i].y -= clientRect_.top;
}
void Window::screenToClientRects(Rect* r, int n) const {
  for (int i = 0; i < n; ++i) r[i] = geom::Offset(r[i], -clientRect_.left, -clientRect_.top);
}
// Frame coordinates are relative to the frame's top-left. titleBoxRect works in this space.
void Window::screenToFramePoints(Point* p, int n) const {
  for (int i = 0; i < n; ++i) p[i].x -= frameRect_.left, p[i].y -= frameRect_.top;
}

// A window larger than its parent is pinned at (0, 0) instead of a negative offset. It is brought
// to front even when nothing moved.
void Window::centerInParent() {
  if (parent_) {
    int left = (parent_->clientWidth() - frameWidth()) / 2;
    int top = (parent_->clientHeight() - frameHeight()) / 2;
    moveTo(left < 0 ? 0 : left, top < 0 ? 0 : top);
  }
  bringToFront();
}

// Caps the size at layer0's frame size, then pulls left and top back so the right and bottom edges
// fit. With lw 800 and w 300, a left of 600 becomes 500.
void Window::clampToDesktop() {
  Window* l0 = ws().layer0;
  if (!l0) return;
  Rect r = rect();
  int w = geom::Width(r), h = geom::Height(r);
  const int lw = l0->frameWidth(), lh = l0->frameHeight();
  if (w > lw) w = lw;
  if (h > lh) h = lh;
  int left = r.left < lw - w ? r.left : lw - w;
  int top = r.top < lh - h ? r.top : lh - h;
  setBounds(left, top, w, h);
}

Point GetScreenSize() { return Point{ws().screenWidth, ws().screenHeight}; }
Rect GetScreenRect() { return Rect{0, 0, ws().screenWidth, ws().screenHeight}; }

// Returns the origin plus 64, then advances the origin by 48. The origin resets once a 512 box at
// it would leave the screen; on 1024x768 this gives six positions, 64 through 304, before
// wrapping.
Point NextCascadePosition() {
  WindowSystem& s = ws();
  Point result = {s.cascadeOrigin.x + 64, s.cascadeOrigin.y + 64};
  s.cascadeOrigin.x += 48;
  s.cascadeOrigin.y += 48;
  if (s.cascadeOrigin.x + 512 > s.screenWidth || s.cascadeOrigin.y + 512 > s.screenHeight) {
    s.cascadeOrigin = Point{0, 0};
  }
  return result;
}

// ==== [frame] ======================================================================

void Window::constrainRect(const Rect* current, const Rect* proposed, Rect* out) {
  *out = *proposed;
  if (state_ == kStateCollapsed) return;
  Point min;
  frameSizeForClient(&min, Point{0, 0});
  // If only the left edge moved, as in a left-edge drag, the right edge is pinned. With current
  // (0, 100), min width 50 and proposed (80, 100), the result is (50, 100). A moved right edge
  // keeps the proposed left; an unchanged left edge grows rightwards.
  if (proposed->right - proposed->left < min.x) {
    if (proposed->left == current->left) {
      out->left = current->left;
      out->right = current->left + min.x;
    } else if (proposed->right != current->right) {
      out->left = proposed->left;
      out->right = proposed->left + min.x;
    } else {
      out->left = current->right - min.x;
      out->right = current->right;
    }
  }
  if (proposed->bottom - proposed->top < min.y) {
    if (proposed->top == current->top) {
      out->top = current->top;
      out->bottom = current->top + min.y;
    } else if (proposed->bottom != current->bottom) {
      out->top = proposed->top;
      out->bottom = proposed->top + min.y;
    } else {
      out->top = current->bottom - min.y;
      out->bottom = current->bottom;
    }
  }
}

// Border thickness depends on the border flag, and each edge bit decides whether that side is
// inset. A title bar takes kTitleBarHeight from the top, plus one more border width on
// thick-border frames.
void Window::clientRectForFrame(const Rect* frame, Rect* out) {
  const FrameMetrics& m = ws().metrics;
  const int b = (flags_ & kWinThickBorder) ? m.borderWidth
                : (flags_ & kWinThinBorder) ? m.thinBorderWidth
                                            : 0;
  *out = *frame;
  if (borderEdges_ & 1) out->left += b;
  if (borderEdges_ & 2) out->top += b;
  if (borderEdges_ & 4) out->right -= b;
  if (borderEdges_ & 8) out->bottom -= b;
  if (flags_ & kWinTitleBar) {
    out->top += kTitleBarHeight;
    if (flags_ & kWinThickBorder) out->top += m.borderWidth;
  }
}

// Only thick borders add edge widths here; thin borders add nothing. A title bar without a thick
// border adds two border widths. A dialog frame adds 64 each way and takes the title-bar part back
// out.
void Window::frameSizeForClient(Point* out, Point c) {
  const int b = ws().metrics.borderWidth;
  *out = c;
  if (flags_ & kWinThickBorder) {
    if (borderEdges_ & 1) out->x += b;
    if (borderEdges_ & 4) out->x += b;
    if (borderEdges_ & 2) out->y += b;
    if (borderEdges_ & 8) out->y += b;
  }
  if (flags_ & kWinTitleBar) {
    out->y += kTitleBarHeight;
    if (!(flags_ & kWinThickBorder)) out->y += 2 * b;
  }
  if (flags_ & kWinDialogFrame) {
    out->x += 64;
    if (flags_ & kWinTitleBar) out->y -= 2 * b + kTitleBarHeight;
    out->y += 64;
  }
}

// Counts the close, zoom and collapse boxes the flags ask for, from 0 to 3.
int Window::titleBoxCount() const {
  return ((flags_ & kWinCloseBox) ? 1 : 0) + ((flags_ & kWinZoomBox) ? 1 : 0) +
         ((flags_ & kWinCollapseBox) ? 1 : 0);
}

// Boxes run right to left in the order close, zoom, collapse, skipping absent ones, in
// frame-relative coordinates. With clientWidth 300, box width 16 and b 4, close spans 284..300 and
// zoom spans 260..276.
Rect Window::titleBoxRect(int box) const {
  static const uint32_t kBoxFlag[3] = {kWinCloseBox, kWinZoomBox, kWinCollapseBox};
  if (box < 0 || box > 2 || !(flags_ & kBoxFlag[box])) return Rect{0, 0, 0, 0};
  int n = 0;
  for (int i = 0; i < box; ++i) {
    if (flags_ & kBoxFlag[i]) ++n;
  }
  const FrameMetrics& m = ws().metrics;
  const int w = m.titleBoxSize.x, h = m.titleBoxSize.y, b = m.borderWidth;
  Rect r;
  r.right = clientWidth() - n * (w + 2 * b);
  r.left = r.right - w;
  r.top = 2 * b;
  r.bottom = 2 * b + h;
  return r;
}

// Edges count as inside, and the client rect wins over the frame. Border bits are ORed onto a
// title or box part, so a corner press yields kHitTop | kHitLeft. A point in the frame that is no
// part gives kHitNoPart.
uint32_t Window::hitTest(Point p) {
  if (!geom::ContainsInclusive(frameRect_, p)) return kHitNone;
  if (geom::ContainsInclusive(clientRect_, p)) return kHitClient;
  const int b = ws().metrics.borderWidth;
  const int dx = p.x - frameRect_.left, dy = p.y - frameRect_.top;
  uint32_t part = 0;
  if ((flags_ & kWinTitleBar) && dx >= b && dx <= clientWidth() + b && dy >= b &&
      dy <= b + kTitleBarHeight) {
    static const uint32_t kBoxPart[3] = {kHitCloseBox, kHitZoomBox, kHitCollapseBox};
    part = kHitTitle;
    for (int i = 0; i < 3; ++i) {
      Rect box = titleBoxRect(i);
      if (!geom::IsEmpty(box) && geom::ContainsInclusive(box, Point{dx, dy})) {
        part = kBoxPart[i];
        break;
      }
    }
  }
  if (flags_ & kWinThickBorder) {
    if ((borderEdges_ & 2) && dy < b) part |= kHitTop;
    else if ((borderEdges_ & 8) && dy >= frameHeight() - b) part |= kHitBottom;
    if ((borderEdges_ & 1) && dx < b) part |= kHitLeft;
    else if ((borderEdges_ & 4) && dx >= frameWidth() - b) part |= kHitRight;
  }
  return part ? part : kHitNoPart;
}

// Frame interaction, one capture at a time:
//
//   state         | input                            | effect
//   --------------+----------------------------------+-----------------------------------
//   idle          | press on a border, resizable     | resizing; the frame is saved
//   idle          | press on the title bar, movable  | moving; the frame is saved
//   idle          | press on a title box             | box tracking; the box shows pressed
//   idle          | double click on the title bar    | toggle zoom
//   moving/resize | move, release                    | saved frame + clamped mouse delta
//   box tracking  | move off / back onto the box     | box shows released / pressed
//   box tracking  | release on the box               | collapse / zoom / close, then idle
//   box tracking  | release elsewhere                | idle
namespace {

// Move/resize tracker state (one capture at a time).
struct FrameDrag {
  // The hit part pressed on, set by onFrameMouseButton just before capture starts.
  uint32_t part;
  Rect saved;  // parent-relative frame at the start
  // The smallest mouse y the drag accepts.
  int lowestY;
};
FrameDrag g_frameDrag;
// Title-box tracker state.
uint32_t g_trackedBox;

// At start, c is the frame top's distance below layer0's client top; a modal window measures from
// the screen top instead. A move or left or top edge then gets lowestY = start.y - c. With frame
// top 120, client top 20 and a press at y 130, lowestY is 30, so the frame top stops at 20.
void MoveResizeTracker(Window* w, Point start, Point current, CapturePhase phase) {
  WindowSystem& s = TheWindowSystem();
  if (phase == CapturePhase::Start) {
    const Rect f = w->frameRect();
    int c = f.top - (s.layer0 ? s.layer0->clientRect().top : 0);
    if (w->isModal(false)) c = f.top;
    const uint32_t part = g_frameDrag.part;
    g_frameDrag.lowestY = (part == kHitTitle || (part & (kHitLeft | kHitTop))) ? start.y - c : c;
    g_frameDrag.saved = w->rect();
    return;
  }
  // The mouse is clamped to the screen. A title drag then moves all four edges by the delta, while
  // a border drag moves only its own edges. The result goes through setRect and so through the
  // minimum-size rules.
  Point p = current;
  if (p.x < 0) p.x = 0;
  if (p.x > s.screenWidth) p.x = s.screenWidth;
  if (p.y < g_frameDrag.lowestY) p.y = g_frameDrag.lowestY;
  if (p.y > s.screenHeight) p.y = s.screenHeight;
  const int dx = p.x - start.x, dy = p.y - start.y;
  uint32_t edges = g_frameDrag.part & kHitBorders;
  if (g_frameDrag.part == kHitTitle) edges = kHitBorders;
  Rect r = g_frameDrag.saved;
  if (edges & kHitLeft) r.left += dx;
  if (edges & kHitRight) r.right += dx;
  if (edges & kHitTop) r.top += dy;
  if (edges & kHitBottom) r.bottom += dy;
  w->setRect(&r);
}

void TitleBoxTracker(Window* w, Point, Point current, CapturePhase phase) {
  WindowTreeAccess::trackTitleBox(w, current, phase, g_trackedBox);
}

}  // namespace

// The box shows pressed only while the pointer is over the box the press began on. Each change
// repaints all boxes together, grown by a border width and moved to screen coordinates.
void WindowTreeAccess::trackTitleBox(Window* w, Point current, CapturePhase phase, uint32_t box) {
  const uint32_t under = w->hitTest(current);
  const uint32_t pressed = (under == box) ? box : 0;
  if (pressed != w->pressedTitleBoxes_) {
    w->pressedTitleBoxes_ = pressed;
    Rect area = w->titleBoxRect(0);
    for (int i = 1; i < 3; ++i) {
      Rect r = w->titleBoxRect(i);
      if (!geom::IsEmpty(r)) area = geom::IsEmpty(area) ? r : geom::Union(area, r);
    }
    const int b = TheWindowSystem().metrics.borderWidth;
    area = Rect{area.left - b, area.top - b, area.right + b, area.bottom + b};
    area = geom::Offset(area, w->frameRect_.left, w->frameRect_.top);
    w->invalidateRect(&area, false);
  }
  // On release the pressed look always clears, but the box acts only if the pointer is still over
  // it.
  if (phase != CapturePhase::Release) return;
  w->pressedTitleBoxes_ = 0;
  if (under != box) return;
  if (box == kHitCollapseBox) {
    w->collapse(StateChange::Toggle);
  } else if (box == kHitZoomBox) {
    w->toggleZoom();
  } else if (box == kHitCloseBox) {
    if (w->requestClose(CloseReason::ByUser)) w->close();
  }
}

void Window::onFrameMouseButton(Event* e) {
  // Only presses of a non-right button start frame interaction; releases arrive through the
  // capture.
  if (!e->buttonPressed() || e->isRightButton()) return;
  const uint32_t part = e->hitPart();
  // Resizing needs every kWinSizingFrame bit and the normal state; moving needs a title bar and no
  // zoom.
  const bool resizable = (flags_ & kWinSizingFrame) == kWinSizingFrame && state_ == kStateNormal;
  const bool movable = (flags_ & kWinTitleBar) && state_ != kStateZoomed;
  if (((part & kHitBorders) && part != kHitNoPart && resizable) ||
      (part == kHitTitle && movable)) {
    // A capture already in progress wins; the press is ignored.
    if (GetCaptureWindow()) return;
    g_frameDrag.part = part;
    captureMouse(MoveResizeTracker);
  } else if (part == kHitCloseBox || part == kHitZoomBox || part == kHitCollapseBox) {
    if (GetCaptureWindow()) return;
    g_trackedBox = part;
    captureMouse(TitleBoxTracker);
  }
}

// A double click anywhere else on the frame does nothing.
void Window::onFrameDoubleClick(Event* e) {
  if (e->hitPart() == kHitTitle) toggleZoom();
}

void Window::collapse(StateChange change) {
  // Toggle resolves to Clear when collapsed and to Set otherwise.
  if (change == StateChange::Toggle) change = state_ == kStateCollapsed ? StateChange::Clear : StateChange::Set;
  if (state_ == kStateCollapsed && change == StateChange::Clear) {
    // The state is reset before setSize, so the unconstrained height comes back and restoreRect_
    // is updated again.
    state_ = kStateNormal;
    setSize(geom::Width(restoreRect_), geom::Height(restoreRect_));
    return;
  }
  if (state_ == kStateClosing || change == StateChange::Clear) return;
  if (state_ == kStateCollapsed) return;
  // A zoomed window is unzoomed first, so restoreRect_ keeps the normal frame.
  if (state_ == kStateZoomed) toggleZoom();
  // The state is set before setSize: constrainRect then allows kCollapsedHeight, and setRect
  // leaves restoreRect_ alone.
  state_ = kStateCollapsed;
  setSize(frameWidth(), kCollapsedHeight);
}

void Window::zoom(StateChange change) {
  if (change == StateChange::Toggle) change = state_ == kStateZoomed ? StateChange::Clear : StateChange::Set;
  // Zooming needs the full sizing frame and a parent whose client area it fills.
  if ((flags_ & kWinSizingFrame) != kWinSizingFrame || !parent_) return;
  if (state_ == kStateZoomed && change == StateChange::Clear) {
    toggleZoom();
  } else if (change == StateChange::Set) {
    if (state_ == kStateClosing) return;
    if (state_ == kStateCollapsed) collapse(StateChange::Clear);
    // The state is set before setBounds so restoreRect_ keeps the pre-zoom rect.
    state_ = kStateZoomed;
    setBounds(0, 0, parent_->clientWidth(), parent_->clientHeight());
  }
}

void Window::toggleZoom() {
  if (state_ == kStateZoomed) {
    // The state returns to normal first, so setRect records the restored rect as restoreRect_
    // again.
    state_ = kStateNormal;
    Rect r = restoreRect_;
    setRect(&r);
  } else if (state_ == kStateCollapsed) {
    collapse(StateChange::Clear);
  } else if (state_ == kStateNormal && (flags_ & kWinSizingFrame) == kWinSizingFrame && parent_) {
    state_ = kStateZoomed;
    setBounds(0, 0, parent_->clientWidth(), parent_->clientHeight());
  }
}

// The rect reported is the current rect in the normal state and the saved restore rect otherwise,
// so reapplying it restores the normal size.
void Window::getPlacement(WindowPlacement* out) const {
  out->state = state_;
  out->rect = (state_ == kStateNormal) ? rect() : restoreRect_;
}

// The rect is applied and clamped to the desktop, then the state transition is requested; an
// unknown state just sets the normal state.
void Window::applyPlacement(const WindowPlacement* p) {
  Rect r = p->rect;
  setRect(&r);
  clampToDesktop();
  if (p->state == state_) return;
  switch (p->state) {
    case kStateNormal: toggleZoom(); break;
    case kStateCollapsed: collapse(StateChange::Toggle); break;
    case kStateZoomed: zoom(StateChange::Toggle); break;
    default: state_ = kStateNormal; break;
  }
}

// ==== [events] =====================================================================

int Window::dispatchEvent(int type, Event* event) {
  // Ancestors are offered the event from the root downwards, and the target comes last. Any
  // nonzero result consumes the event. Beyond 256 ancestors only the nearest 256 are asked.
  Window* chain[256];
  int n = 0;
  for (Window* a = parent_; a && n < 256; a = a->parent_) chain[n++] = a;
  while (n > 0) {
    if (chain[--n]->handleEvent(this, type, event)) return 1;
  }
  return handleEvent(this, type, event);
}

int Window::handleEvent(Window* target, int type, Event* e) {
  // The close shortcut is checked by every window in the chain, not just the target. An ancestor
  // with a close box therefore closes on a key sent to any of its descendants, unless a modal
  // window lies inside it.
  if (type == kEventKey && (flags_ & kWinCloseBox) && e->isPress() &&
      ((e->keyCode() == 'W' && e->ctrl()) || (e->keyCode() == kKeyF1 + 3 && (e->modifiers() & kModCtrlAlso)))) {
    Window* modal = TopModalEntry().window;
    // A window already closing is not asked again (a held key repeats).
    if (!(modal && isAncestorOf(modal)) && state_ != kStateClosing) {
      if (requestClose(CloseReason::ByUser)) close();
    }
  }
  // Past the shortcut, only the target handles the event; ancestors return 0 so dispatch carries
  // on.
  if (target != this) return 0;
  switch (type) {
    case kEventKey:
      // In a tab ring, Tab is consumed on release too, and only a press moves focus.
      if (e->keyCode() == kKeyTab && (tabNext_ || tabPrev_)) {
        if (e->isPress()) focusNextInTabRing((GetModifiers() & kModShift) != 0);
        break;
      }
      // Keys bubble from the target up through the ancestors until one onKey returns true.
      for (Window* w = this; w; w = w->parent_) {
        if (w->onKey(e)) break;
      }
      break;
    case kEventChar:
      onChar(e);
      break;
    case kEventMouseButton: {
      Window* focusResult = nullptr;
      if (e->buttonPressed()) {
        // A press raises the whole top-level window before focusing. If focus handling returns the
        // swallow marker, the client press is not delivered.
        topLevelWindow()->bringToFront();
        if (!hasFocus()) focusResult = setFocus(FocusCause::MousePress);
      }
      if (e->hitPart() == kHitClient) {
        if (focusResult != FocusSwallowPress()) onMouseButton(e);
      } else {
        onFrameMouseButton(e);
      }
      break;
    }
    case kEventDoubleClick:
      e->hitPart() == kHitClient ? onDoubleClick(e) : onFrameDoubleClick(e);
      break;
    case kEventMouseMove:
      e->hitPart() == kHitClient ? onMouseMove(e) : onFrameMouseMove(e);
      break;
    case kEventWheel:
      e->hitPart() == kHitClient ? onWheel(e) : onFrameWheel(e);
      break;
    // Unlisted event types stay unhandled, so the caller sees 0.
    default:
      return 0;
  }
  return 1;
}

// ==== [focus] ======================================================================

Window* Window::setFocus(FocusCause how) {
  WindowSystem& s = ws();
  Window* f = this;
  // A window that cannot take focus forwards it to the deepest window on its active-child chain,
  // or returns null when it has none.
  if (!(f->flags_ & kWinFocusable)) {
    if (!f->activeChild_) return nullptr;
    while (f->activeChild_) f = f->activeChild_;
  }
  // The active chain is recorded up to the root, so focusing any ancestor later returns here.
  for (Window* c = f; c->parent_; c = c->parent_) c->parent_->activeChild_ = c;
  Window* old = s.focus;
  if (old == f) return nullptr;
  Window* r = nullptr;
  if (old) {
    // The old window hears about the loss through the signal first, then the virtual.
    old->focusLost.emit(how);
    old->onFocusLost(f, how);
  }
  // onFocusGained can name another window to receive focus, or the swallow marker to stop the
  // pending press.
  r = f->onFocusGained(old, how);
  // A window passing the focus to itself keeps it; so does the last of a
  // chain of hand-ons that would never end (two windows naming each other).
  static int passDepth = 0;
  if (r == f || (r && r != FocusSwallowPress() && passDepth >= 16)) r = nullptr;
  if (r && r != FocusSwallowPress()) {
    // passDepth is static, so it counts nested hand-ons across the recursion. The recursive call,
    // not this one, stores the focus.
    ++passDepth;
    r->setFocus(how);
    --passDepth;
    return r;
  }
  s.focus = f;
  f->invalidateFrame(false);
  if (old) old->invalidateFrame(false);
  return r;
}

// Focus held by the delegate also counts as this window's.
bool Window::hasFocus() const {
  Window* f = ws().focus;
  return f && (f == this || f == focusDelegate_);
}

// Returns the previous delegate so a caller can restore it.
Window* Window::setFocusDelegate(Window* w) {
  Window* prev = focusDelegate_;
  focusDelegate_ = w;
  return prev;
}

void Window::setTabNext(Window* next) {
  // Keep the links paired (a.next == b exactly when b.prev == a), so that a
  // destructor joining its neighbours never reaches a window already gone.
  if (tabNext_ && tabNext_->tabPrev_ == this) tabNext_->tabPrev_ = nullptr;
  // If a→b and c→d, then a.setTabNext(d) clears b's prev and c's next before linking a→d.
  if (next && next->tabPrev_ && next->tabPrev_->tabNext_ == next) next->tabPrev_->tabNext_ = nullptr;
  tabNext_ = next;
  if (next) next->tabPrev_ = this;
}

// At an open end of the chain, the walk wraps by following links the other way to the far end.
// Invisible or disabled windows are skipped. Arriving back at this window means no change and
// null; each walk is capped at 4096 steps.
Window* Window::focusNextInTabRing(bool backwards) {
  // One lap at most: a ring with nothing eligible ends without a focus change.
  Window* from = this;
  for (int guard = 0; guard < 4096; ++guard) {
    Window* cand = backwards ? from->tabPrev_ : from->tabNext_;
    if (!cand) {
      cand = from;
      for (int steps = 0; steps < 4096; ++steps) {
        Window* further = backwards ? cand->tabNext_ : cand->tabPrev_;
        if (!further || further == from) break;
        cand = further;
      }
    }
    if (cand == this) return nullptr;
    if ((cand->flags_ & (kWinVisible | kWinEnabled)) == (kWinVisible | kWinEnabled)) {
      cand->setFocus(FocusCause::Keyboard);
      return cand;
    }
    from = cand;
  }
  return nullptr;
}

bool Window::isHovered() const { return ws().hover == this; }

void Window::setCursor(int shape, bool update) {
  // Only stores the shape; update asks UpdateHover to recompute hover now.
  if (cursor_ != shape) cursor_ = shape;
  if (update) UpdateHover();
}

// ==== [modal] ======================================================================

int Window::requestClose(CloseReason) {
  // The default always agrees to close, ending this window's modal loop first with result 0 if it
  // has one anywhere in the stack.
  if (isModal(false)) endModal(0);
  return 1;
}

intptr_t Window::runModal(uint32_t flags, int* cancelledOut) {
  WindowSystem& s = ws();
  // Steps do nothing while the window system is not running (before the
  // main loop starts, after an agreed quit, around native dialogs): no
  // answer could ever arrive, so the loop ends at once as cancelled.
  if (!s.running) {
    if (cancelledOut) *cancelledOut = 1;
    return 0;
  }
  // Dimming repaints the whole screen at start and end, since the dim covers everything.
  if (flags & kModalDim) RequestFullRedraw();
  PushEventHandler(ModalFilter);
  UpdateHover();
  s.modalStack.push_back(ModalEntry{this, flags});
  if (isVisible()) {
    bringToFront();
    setFocus();
  }
  // The top entry is tested each time round, never a pointer kept across
  // the pump: a nested flush may delete this window, which also removes
  // its entry.
  while (s.modalStack.back().window == this) {
    // If the pump reports it cannot run, the loop ends with whatever result and cancel flag the
    // system holds.
    if (!RunPump()) break;
  }
  if (flags & kModalDim) RequestFullRedraw();
  if (cancelledOut) *cancelledOut = s.cancelled;
  return s.modalResult;
}

void Window::endModal(intptr_t result) {
  WindowSystem& s = ws();
  // The bottom entry is a sentinel, so a stack of one has no loop to end.
  if (s.modalStack.size() <= 1) return;  // only the sentinel: nothing runs
  s.cancelled = 0;
  // The unwind state is set before the level is popped; the result is read by runModal once its
  // loop sees that the top entry changed.
  s.unwind = true;
  s.unwindCounter = 0;
  s.modalResult = result;
  PopModalLevel();
}

// topOnly asks whether this window runs the innermost loop; otherwise any level counts.
bool Window::isModal(bool topOnly) const {
  const std::vector<ModalEntry>& st = ws().modalStack;
  if (st.empty()) return false;
  if (topOnly) return st.back().window == this;
  for (const ModalEntry& m : st) {
    if (m.window == this) return true;
  }
  return false;
}

void Window::setAsMenuBar() {
  WindowSystem& s = ws();
  s.menuBar = this;
  if (s.layer0) {
    // layer0 becomes the screen strip below the menu bar's frame height.
    Rect r = {0, frameHeight(), s.screenWidth, s.screenHeight};
    s.layer0->setRect(&r);
  }
}

// ==== [invalid] ====================================================================

void Window::invalidateRect(const Rect* screenRect, bool force) {
  WindowSystem& s = ws();
  // While a full redraw is pending, single rects add nothing.
  if (s.systemFlags & kSysFullRedraw) return;
  // force skips both visibility checks. A destroying window skips only the tree check, so it can
  // still clear its own area.
  if (!force) {
    if (!isVisible()) return;
    if (!(renderFlags_ & kRenderDestroying) && isHiddenInTree()) return;
  }
  AddDirtyRect(*screenRect);
}

// Only the client area; the frame and shadow go through invalidateFrame.
void Window::invalidate(bool force) { invalidateRect(&clientRect_, force); }

void Window::invalidateFrame(bool force) { invalidateFrameExtended(frameRect_, force); }

// Takes the frame explicitly so the destructor can repaint a frame it is leaving.
void Window::invalidateFrameExtended(const Rect& frame, bool force) {
  Rect r = WithShadow(frame, flags_);
  invalidateRect(&r, force);
}

bool Window::isClientRectVisible(Rect* r) const {
  // The caller's rect is converted to screen coordinates in place and stays so after the call.
  clientToScreenRects(r, 1);
  return geom::Overlaps(*r, visibleRect_);
}

// ==== text helpers ===================================================================

int Window::lineHeight() const { return FontLineHeight(font()) + 2; }

// The arguments reach the font call in its own order; with a null font this measures 0.
int Window::textWidth(int style, const char* text) const { return FontTextWidth(font(), text, style); }

// width and flags swap places on the way to the font call.
int Window::textHeight(int style, const char* text, int width, int flags) const {
  return FontTextHeight(font(), text, style, flags, width);
}

// Draws with this window's font, or the default when it has none.
void Window::drawText(const Rect* r, int style, const char* text, int textFlags) const {
  FontDrawText(font(), text, style, textFlags, r);
}
