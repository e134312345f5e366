// MeshEdit: the camera keys, the per-frame tick, the mouse and the wheel.
//
// Mouse state per frame (onFrame):
//   over the view, moved        -> stored, mouseInside 1, redraw (the brush alone
//                                  unless the button is down)
//   left the view               -> mouseInside 0, redraw (likewise)
//   no focus                    -> nothing more
//   tool 1, Alt press           -> one fill, mouseDown 0
//   tool 1, press inside        -> stroke begins
//   tool 1, held, brush moved   -> brush applied, dirty
//   tool 1, released in stroke  -> stroke ends (undoable)
// then the fixed 60 Hz ticks of camera and liquid.
#include "terrain/MeshEdit.h"

#include <algorithm>

#include "platform/KeyCode.h"
#include "toolkit/EventQueue.h"
#include "toolkit/ListWindow.h"
#include "toolkit/ToolkitPlatform.h"

namespace {

constexpr double kTickSeconds = 0.01666666753590107;
constexpr int kUnusedKey = 123;  // no key of this platform produces it

// One for all mesh editors: the next button event after a dismissed tools
// menu is swallowed.
int g_menuDismissed = 0;

}  // namespace

int MeshEdit::paletteWidth() const { return brushList && brushList->isVisible() ? brushList->frameWidth() : 0; }

bool MeshEdit::stepCamera() {
  if (!keyboardUsed) return false;
  return camera.step([](int key) { return IsKeyDown(key); });
}

void MeshEdit::onFrame() {
  Point p = GetMousePosition();
  screenToClientPoints(&p, 1);
  if (isHovered() && p.x >= 0 && p.x < clientWidth() - paletteWidth() && p.y >= 0 && p.y < clientHeight()) {
    if (p.x != mouseX || p.y != mouseY) {
      mouseX = p.x;
      mouseY = p.y;
      mouseInside = 1;
      // A move that paints redraws the view; one that does not, the brush.
      if (mouseDown) needsRedraw = 1;
      else brushRedraw = 1;
    }
  } else if (mouseInside) {
    mouseInside = 0;
    if (mouseDown) needsRedraw = 1;
    else brushRedraw = 1;
  }
  if (!hasFocus()) return;

  if (tool == 1) {
    if (mouseDown && (pressModifiers & kModAlt)) {
      model_.fillAtBrush();
      mouseDown = 0;
    }
    if (mouseDown && mouseInside && !model_.stroking()) model_.beginStroke();
    if (mouseDown) {
      if (brushMoved && model_.stroking()) {
        setDirty(1);
        model_.applyBrushStroke();
        invalidate(false);
      }
    } else if (model_.stroking()) {
      model_.endStroke();
    }
  }

  const double now = ToolkitTime();
  const bool paused = now - tickBase > 1.0;
  if (paused) {
    tickBase = now;
    ticksDone = 0;
  }
  // After a pause of more than a second the missed steps are dropped, but
  // this frame still takes its own step: on a machine where every frame
  // takes that long the camera would otherwise never move.
  const int due = paused ? 1 : static_cast<int>((now - tickBase) / kTickSeconds);
  while (ticksDone < due) {
    ++tickCount;
    bool moved = !(IsKeyDown(kKeyCtrl) || IsKeyDown(kUnusedKey)) && stepCamera();
    if (needsRedraw) {
      needsRedraw = 0;
      moved = true;
    }
    if (animateMedia) {
      needsRedraw = 1;
      brushRedraw = 0;
      invalidate(false);
    } else if (moved) {
      brushRedraw = 0;
      invalidate(false);
    } else if (brushRedraw) {
      invalidateBrush();
    }
    ++ticksDone;
  }
}

void MeshEdit::onMouseButton(Event* event) {
  brushMoved = 1;
  if (event->isRightButton()) {
    if (event->buttonPressed() && !showToolsMenu(event)) g_menuDismissed = 1;
    return;
  }
  if (!g_menuDismissed) {
    needsRedraw = 1;
    if (event->buttonPressed()) {
      if (!isModal(false)) {
        pressModifiers = event->modifiers();
        model_.brush().overrideLocks = (pressModifiers & kModShift) != 0;
        mouseDown = 1;
        runModal(kModalKeysToWindow | kModalMouseToWindow | kModalQuitEnds, nullptr);
      }
    } else if (isModal(false)) {
      mouseDown = 0;
      endModal(0);
    }
    onFrame();
  }
  g_menuDismissed = 0;
}

void MeshEdit::onWheel(Event* event) {
  float& radius = model_.brush().radius;
  radius -= static_cast<float>(event->wheelPosition() - event->wheelPrevious()) * kBrushRadiusStep;
  radius = std::clamp(radius, kMinBrushRadius, kMaxBrushRadius);
  invalidate(false);
}
