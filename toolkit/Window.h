// Window: the base of everything on the screen (desktop layers, top-level
// windows, dialogs, widgets, editors). Windows form one tree under the root;
// geometry goes through setRect, redraws are requested with invalidate*, and
// input arrives through handleEvent and the on* hooks.
//
// Windows are zero-filled heap objects: the class-level operator new clears
// the storage, so constructors of derived classes set only non-zero fields.
// Windows are ended with close(); the deferred list deletes them at a safe
// point, and the destructor scrubs every global reference to the window.
// Code that runs a nested loop (runModal, a pop-up) and touches a window
// afterwards holds a WindowGuard on it across the loop.
#pragma once

#include <cstdint>

#include "toolkit/Event.h"
#include "toolkit/Geometry.h"
#include "toolkit/WindowGuard.h"
#include "toolkit/WindowListener.h"
#include "toolkitdata/WindowPlacement.h"

class BitmapFont;
class SkinPainter;

// Style bits of Window::flags.
enum WindowFlags : uint32_t {
  kWinVisible = 0x1,
  kWinEnabled = 0x2,
  kWinTitleBar = 0x4,
  kWinShadow = 0x8,
  kWinThinBorder = 0x10,
  kWinThickBorder = 0x20,
  kWinResizable = 0x40,  // only together with kWinThickBorder
  kWinBackground = 0x80,
  kWinDarkBackground = 0x100,
  kWinDialogFrame = 0x200,
  kWinCloseBox = 0x400,
  kWinZoomBox = 0x800,
  kWinCollapseBox = 0x1000,
  kWinNoOverview = 0x2000,
  kWinLayer = 0x4000,
  kWinFocusable = 0x8000,
  kWinRecentre = 0x10000,
  kWinFloating = 0x40000,
};

// The frame is resized by its borders only with both bits.
constexpr uint32_t kWinSizingFrame = kWinThickBorder | kWinResizable;
// The frame of the dialogs and message boxes: a floating, shadowed dialog
// frame with a title bar, not resizable.
constexpr uint32_t kWinDialogStyle = kWinVisible | kWinEnabled | kWinTitleBar | kWinShadow | kWinThickBorder |
                                     kWinBackground | kWinDialogFrame | kWinFloating;
// The frame of the editor windows (hidden until placed): resizable, dark,
// with close, zoom and collapse boxes.
constexpr uint32_t kWinEditorStyle = kWinEnabled | kWinTitleBar | kWinShadow | kWinThickBorder | kWinResizable |
                                     kWinDarkBackground | kWinCloseBox | kWinZoomBox | kWinCollapseBox;

// Result of Window::hitTest. Corners combine a vertical and a horizontal bit.
enum HitPart : uint32_t {
  kHitNone = 0,
  kHitClient = 1,
  kHitTitle = 2,
  kHitLeft = 4,
  kHitTop = 8,
  kHitRight = 0x10,
  kHitBottom = 0x20,
  kHitBorders = 0x3C,
  kHitCloseBox = 0x400,
  kHitZoomBox = 0x800,
  kHitCollapseBox = 0x1000,
  kHitNoPart = 0x80000000u,  // inside the frame but on no part
};

// Bits of Window::renderFlags (internal to drawing and the overview).
enum RenderFlags : uint32_t {
  kRenderVisible = 1,
  kRenderFullFrame = 2,
  kRenderOverviewPlaced = 4,
  kRenderDestroying = 8,
  kRenderDrawFailed = 0x10,  // its last drawing ran out of memory (told once)
};

// Window::runModal flags.
enum ModalFlags : uint32_t {
  kModalKeysToWindow = 1,
  kModalMouseToWindow = 2,
  kModalDim = 4,
  kModalQuitEnds = 8,
};

// Height of the title bar, and of a collapsed window.
constexpr int kTitleBarHeight = 22;
constexpr int kCollapsedHeight = 30;
// Extra extent of a drop shadow to the right and below.
constexpr int kShadowExtent = 16;

class Window : public WindowListener {
 public:
  // Base of drag payloads; the type selects the feedback painter.
  struct DragDropData {
    virtual ~DragDropData() = default;
    int32_t type = 0;
  };
  using CaptureTracker = void (*)(Window* window, Point start, Point current, CapturePhase phase);

  // ---- construction -------------------------------------------------------
  // Every Window and derived object is allocated zero-filled by the base's
  // class-level operator new.
  // Attaches to parent, else to layer1 (kWinFloating) or layer0; layer
  // windows (kWinLayer) are not attached. Always adds kWinEnabled.
  Window(uint32_t flags, Window* parent);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // ---- tree and lifetime ----------------------------------------------------
  // Ends the window: onClose, disconnects its signals, queues it for deletion.
  void close();
  // 1 when requestClose(reason) agreed and the window was closed.
  int tryClose(CloseReason reason);
  // Detaches and closes every child.
  void closeChildren();
  // Moves the window under another parent; null detaches. Ignored when the
  // new parent is the window itself or one of its descendants.
  void setParent(Window* newParent);
  void bringToFront();
  void sendToBack();
  Window* parent() const { return parent_; }
  Window* firstChild() const { return firstChild_; }
  Window* lastChild() const { return lastChild_; }
  Window* nextSibling() const { return nextSibling_; }
  Window* prevSibling() const { return prevSibling_; }
  uint32_t childCount() const { return childCount_; }
  Window* activeChild() const { return activeChild_; }
  // The ancestor whose parent is a layer window (itself when its parent is).
  Window* topLevelWindow();
  // True when this window is `w` or one of its ancestors.
  bool isAncestorOf(const Window* w) const;

  // ---- flags and state ----------------------------------------------------------
  // Each setter calls onFlagsChanged with exactly the bits that changed.
  void setFlags(uint32_t flags);
  void addFlags(uint32_t flags);
  void clearFlags(uint32_t flags);
  uint32_t testFlags(uint32_t mask) const { return flags_ & mask; }
  uint32_t flags() const { return flags_; }
  void setVisible(bool visible);
  void setEnabled(bool enabled);
  bool isVisible() const { return (flags_ & kWinVisible) != 0; }
  bool isEnabled() const { return (flags_ & kWinEnabled) != 0; }
  // Only for bordered windows (kWinThinBorder or kWinThickBorder).
  void setBorderEdges(uint32_t mask);
  uint32_t borderEdges() const { return borderEdges_; }
  int32_t state() const { return state_; }
  uint32_t renderFlags() const { return renderFlags_; }
  void setRenderFlags(uint32_t f) { renderFlags_ = f; }
  // True when the window or an ancestor is hidden or collapsed (an ancestor
  // being destroyed ends the check).
  bool isHiddenInTree() const;

  // ---- text and owner data ------------------------------------------------------
  void setTextF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int32_t userTag() const { return userTag_; }
  void setUserTag(int32_t tag) { userTag_ = tag; }
  void* userData() const { return userData_; }
  void setUserData(void* data) { userData_ = data; }
  // Window font, or the default font when it has none.
  BitmapFont* font() const;
  // Font line height + 2: the height of one-line widgets.
  int lineHeight() const;
  int textWidth(int style, const char* text) const;
  int textHeight(int style, const char* text, int width, int flags) const;
  void drawText(const Rect* r, int style, const char* text, int textFlags) const;

  // ---- geometry (all parent-relative setters end in setRect) -----------------
  void setRect(const Rect* frame);
  void moveTo(int x, int y);
  void moveToPoint(Point p) { moveTo(p.x, p.y); }
  void setSize(int w, int h);
  void resize(Point size) { setSize(size.x, size.y); }
  void setWidth(int w) { setSize(w, frameHeight()); }
  void setHeight(int h) { setSize(frameWidth(), h); }
  void setBounds(int x, int y, int w, int h);
  // Sizes the frame so that the client area gets exactly (w, h).
  void setClientSize(int w, int h);
  void fillParent();
  void reapplyRect();
  void centerInParent();
  void clampToDesktop();
  void collapse(StateChange change);
  void zoom(StateChange change);
  void toggleZoom();
  void getPlacement(WindowPlacement* out) const;
  void applyPlacement(const WindowPlacement* p);

  const Rect& frameRect() const { return frameRect_; }
  const Rect& clientRect() const { return clientRect_; }
  const Rect& displayFrameRect() const { return displayFrameRect_; }
  const Rect& displayClientRect() const { return displayClientRect_; }
  void setDisplayRects(const Rect& frame, const Rect& client) {
    displayFrameRect_ = frame;
    displayClientRect_ = client;
  }
  const Rect& visibleRect() const { return visibleRect_; }
  void setVisibleRect(const Rect& r) { visibleRect_ = r; }
  Point frameOrigin() const { return Point{frameRect_.left, frameRect_.top}; }
  Point clientOrigin() const { return Point{clientRect_.left, clientRect_.top}; }
  // Frame relative to the parent's client origin.
  Rect rect() const;
  Point position() const;
  Point frameSize() const { return Point{frameWidth(), frameHeight()}; }
  int frameWidth() const { return geom::Width(frameRect_); }
  int frameHeight() const { return geom::Height(frameRect_); }
  Point clientSize() const { return Point{clientWidth(), clientHeight()}; }
  int clientWidth() const { return geom::Width(clientRect_); }
  int clientHeight() const { return geom::Height(clientRect_); }
  Rect localFrameRect() const { return Rect{0, 0, frameWidth(), frameHeight()}; }
  Rect localClientRect() const { return Rect{0, 0, clientWidth(), clientHeight()}; }
  void clientToScreenPoints(Point* p, int count) const;
  void clientToScreenRects(Rect* r, int count) const;
  void screenToClientPoints(Point* p, int count) const;
  void screenToClientRects(Rect* r, int count) const;
  void screenToFramePoints(Point* p, int count) const;
  // Frame-relative rectangle of title box 0 close, 1 zoom, 2 collapse; empty
  // when the window lacks that box.
  Rect titleBoxRect(int box) const;
  uint32_t pressedTitleBoxes() const { return pressedTitleBoxes_; }

  // ---- events ---------------------------------------------------------------------
  // Offers the event to the ancestors root-down, then to this window.
  int dispatchEvent(int type, Event* event);

  // ---- focus, hover, capture, drag and drop -------------------------------------
  // Returns null, the kFocusSwallowPress marker, or the window the focus
  // was passed on to.
  Window* setFocus(FocusCause how = FocusCause::Program);
  bool hasFocus() const;
  Window* setFocusDelegate(Window* w);
  void setTabNext(Window* next);
  Window* nextTabWindow() const { return tabNext_; }
  Window* prevTabWindow() const { return tabPrev_; }
  Window* focusNextInTabRing(bool backwards);
  bool isHovered() const;
  int cursor() const { return cursor_; }
  void setCursor(int shape, bool update);
  bool captureMouse(CaptureTracker tracker);
  // Starts a drag with a payload. When refused (a capture is active) the
  // payload is deleted here, so the caller never owns it afterwards.
  bool beginDragDrop(DragDropData* payload, CaptureTracker tracker);

  // ---- modal loops ------------------------------------------------------------------
  // Runs a nested loop on the pump until this level ends. Returns 0 with
  // *cancelledOut 1 at once while the window system is not running. The
  // window may be deleted inside the loop: hold a WindowGuard on it to touch
  // it afterwards.
  intptr_t runModal(uint32_t flags, int* cancelledOut);
  void endModal(intptr_t result);
  bool isModal(bool topOnly) const;
  void setAsMenuBar();

  // ---- drawing ------------------------------------------------------------------------
  void invalidateRect(const Rect* screenRect, bool force);
  void invalidate(bool force);
  void invalidateFrame(bool force);
  // area 0 frame, 1 client. Every drawing of a window runs between this
  // and EndDraw.
  void beginDraw(int area, bool perspective);
  bool isClientRectVisible(Rect* clientRect) const;
  int32_t screenshotRequest() const { return screenshotRequest_; }
  void setScreenshotRequest(int32_t r) { screenshotRequest_ = r; }

  // ---- virtual operations, in slot order ---------------------------------------
  virtual const char* className() const;
  virtual int handleEvent(Window* target, int type, Event* event);
  virtual void constrainRect(const Rect* current, const Rect* proposed, Rect* out);
  virtual void clientRectForFrame(const Rect* frame, Rect* out);
  virtual void frameSizeForClient(Point* out, Point clientSize);
  // Nonzero when the window may close.
  virtual int requestClose(CloseReason reason);
  virtual void onClose() {}
  virtual void onFrame() {}
  virtual void onMoved(Point /*oldOrigin*/, Point /*newOrigin*/) {}
  virtual void onResized() {}
  virtual void draw() {}
  virtual void drawFrame();
  virtual void drawBackground();
  virtual int onKey(Event*) { return 0; }
  virtual void onChar(Event*) {}
  virtual void onMouseButton(Event*) {}
  virtual void onFrameMouseButton(Event* event);
  virtual void onDoubleClick(Event*) {}
  virtual void onFrameDoubleClick(Event* event);
  virtual void onMouseMove(Event*) {}
  virtual void onFrameMouseMove(Event*) {}
  virtual void onWheel(Event*) {}
  virtual void onFrameWheel(Event*) {}
  virtual void onMouseLeave(int /*newPart*/, int /*oldPart*/) {}
  virtual void onFrameMouseLeave(int /*newPart*/, int /*oldPart*/) {}
  virtual void onChildAdded(Window*) {}
  virtual void onChildRemoved(Window*) {}
  virtual void onFocusLost(Window* /*newFocus*/, FocusCause /*how*/) {}
  // null: the focus stays; kFocusSwallowPress: it stays and the press that
  // gave it is not delivered; another window: the focus passes on to it.
  virtual Window* onFocusGained(Window* /*oldFocus*/, FocusCause /*how*/) { return nullptr; }
  virtual void onParentChanged(Window* /*oldParent*/, Window* /*newParent*/) {}
  virtual void onFlagsChanged(uint32_t changedBits);
  virtual void onMouseDrag(Point /*start*/, Point /*current*/, CapturePhase /*phase*/) {}
  virtual int onDragDrop(Point /*pos*/, DropPhase /*phase*/, DragDropData*) { return 0; }
  virtual uint32_t hitTest(Point screenPos);
  virtual void setText(const char* text);
  virtual const char* getText() const { return text_; }

  // Emitted with `how` when the window loses the focus, before onFocusLost.
  FocusLostSignal focusLost;

 private:
  friend struct WindowTreeAccess;
  friend class WindowGuard;

  void unlinkFromSiblings();
  void moveDescendants(int dx, int dy);
  int titleBoxCount() const;
  void invalidateFrameExtended(const Rect& frame, bool force);
  void focusFirstVisibleBehind();

  Window* prevSibling_ = nullptr;
  Window* nextSibling_ = nullptr;
  Window* parent_ = nullptr;
  Window* activeChild_ = nullptr;
  Window* focusDelegate_ = nullptr;
  Window* tabNext_ = nullptr;
  Window* tabPrev_ = nullptr;
  Window* firstChild_ = nullptr;
  Window* lastChild_ = nullptr;
  WindowGuard* guards_ = nullptr;  // cleared by the destructor
  uint32_t childCount_ = 0;
  uint32_t flags_ = 0;
  uint32_t borderEdges_ = 0;
  uint32_t renderFlags_ = 0;
  int32_t userTag_ = 0;
  void* userData_ = nullptr;
  char* text_ = nullptr;
  int32_t state_ = 0;
  BitmapFont* font_ = nullptr;
  uint32_t pressedTitleBoxes_ = 0;
  int32_t cursor_ = 0;
  int32_t screenshotRequest_ = 0;
  Rect displayFrameRect_ = {};
  Rect displayClientRect_ = {};
  Rect frameRect_ = {};
  Rect clientRect_ = {};
  Rect restoreRect_ = {};
  Rect visibleRect_ = {};
};

// Marker returned by onFocusGained / setFocus: keep the focus, swallow the press.
inline Window* FocusSwallowPress() { return reinterpret_cast<Window*>(uintptr_t(1)); }

// ---- tree-wide functions ----------------------------------------------------------
// -1 the root, 0 layer0, 1 layer1; anything else null.
Window* GetLayer(int index);
// Pre-order search below the root (the root itself is not compared).
Window* FindWindowByText(const char* text, const char* className);
// Each child front to back with its descendants first, then the start window.
// Stops when the callback returns nonzero, and returns that value.
int WalkPostOrder(Window* start, int (*callback)(Window*, void*), void* context);
// Each window before its children, children front to back.
int WalkPreOrder(Window* start, int (*callback)(Window*, void*), void* context);

void SetDefaultFont(BitmapFont* font);
SkinPainter* GetSkinPainter();
void SetSkinPainter(SkinPainter* painter);
