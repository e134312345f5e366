// MeshEdit: the camera keys, the per-frame tick, the mouse and the wheel.
//
// Mouse state per frame (onFrame):
//   over the view, moved        -> stored, mouse_.inside set, redraw (the brush alone
//                                  unless the button is down)
//   left the view               -> mouse_.inside cleared, redraw (likewise)
//   no focus                    -> nothing more
//   tool 1, Alt press           -> one fill, mouse_.down cleared
//   tool 1, press inside        -> stroke begins
//   tool 1, held, brush moved   -> brush applied, dirty
//   tool 1, released in stroke  -> stroke ends (undoable)
// then the fixed 60 Hz ticks of camera and liquid. A press over the view
// takes the mouse and the brush where it went down, and starts the stroke
// (its first dab) or runs the fill itself, before its release can be read.
#include "terrainui/MeshEdit.h"

#include <algorithm>

#include "platform/KeyCode.h"
#include "toolkit/EventQueue.h"
#include "toolkit/ListWindow.h"
#include "toolkit/Render.h"
#include "toolkit/ToolkitPlatform.h"

namespace {

constexpr double kTickSeconds = 0.01666666753590107;
constexpr int kUnusedKey = 123;  // no key of this platform produces it

// One for all mesh editors: the next button event after a dismissed tools
// menu is swallowed.
int g_menuDismissed = 0;

}  // namespace

int MeshEdit::paletteWidth() const { return brushList_ && brushList_->isVisible() ? brushList_->frameWidth() : 0; }

bool MeshEdit::stepCamera() {
  if (!frame_.keyboardUsed) return false;
  return camera_.step([](int key) { return IsKeyDown(key); });
}

void MeshEdit::onFrame() {
  Point p = GetMousePosition();
  screenToClientPoints(&p, 1);
  if (isHovered() && p.x >= 0 && p.x < clientWidth() - paletteWidth() && p.y >= 0 && p.y < clientHeight()) {
    // Back over the view where it left it, the pointer counts as moved.
    if (p.x != mouse_.x || p.y != mouse_.y || !mouse_.inside) {
      mouse_.x = p.x;
      mouse_.y = p.y;
      mouse_.inside = 1;
      // A move that paints redraws the view; one that does not, the brush.
      if (mouse_.down) frame_.needsRedraw = 1;
      else mouse_.brushRedraw = 1;
    }
  } else if (mouse_.inside) {
    mouse_.inside = 0;
    if (mouse_.down) frame_.needsRedraw = 1;
    else mouse_.brushRedraw = 1;
  }
  if (!hasFocus()) return;
  paintStep();

  const double now = ToolkitTime();
  const bool paused = now - frame_.tickBase > 1.0;
  if (paused) {
    frame_.tickBase = now;
    frame_.ticksDone = 0;
  }
  // After a pause of more than a second the missed steps are dropped, but
  // this frame still takes its own step: on a machine where every frame
  // takes that long the camera would otherwise never move.
  const int due = paused ? 1 : static_cast<int>((now - frame_.tickBase) / kTickSeconds);
  while (frame_.ticksDone < due) {
    ++frame_.tickCount;
    bool moved = !(IsKeyDown(kKeyCtrl) || IsKeyDown(kUnusedKey)) && stepCamera();
    if (frame_.needsRedraw) {
      frame_.needsRedraw = 0;
      moved = true;
    }
    if (view_.animateMedia) {
      frame_.needsRedraw = 1;
      mouse_.brushRedraw = 0;
      invalidate(false);
    } else if (moved) {
      mouse_.brushRedraw = 0;
      invalidate(false);
    } else if (mouse_.brushRedraw) {
      invalidateBrush();
    }
    ++frame_.ticksDone;
  }
}

void MeshEdit::paintStep() {
  if (tool_ != MeshTool::DetailMap) return;
  if (mouse_.down && (mouse_.pressModifiers & kModAlt)) {
    model_.fillAtBrush();
    mouse_.down = 0;
  }
  if (mouse_.down && mouse_.inside && !model_.stroking()) model_.beginStroke();
  if (mouse_.down) {
    if (mouse_.brushMoved && model_.stroking()) {
      setDirty(true);
      model_.applyBrushStroke();
      invalidate(false);
    }
  } else if (model_.stroking()) {
    model_.endStroke();
  }
}

void MeshEdit::onMouseButton(Event* event) {
  mouse_.brushMoved = 1;
  if (event->isRightButton()) {
    if (event->buttonPressed() && !showToolsMenu(event)) g_menuDismissed = 1;
    return;
  }
  if (!g_menuDismissed) {
    frame_.needsRedraw = 1;
    if (event->buttonPressed()) {
      if (!isModal(false)) {
        pickBrushAtPress(event->position());
        mouse_.pressModifiers = event->modifiers();
        model_.brush().overrideLocks = (mouse_.pressModifiers & kModShift) != 0;
        mouse_.down = 1;
        // The release may already wait in the queue (a quick click read by
        // one poll), and the loop below would read it before any frame:
        // the press paints its first dab, or fills, here.
        if (hasFocus()) paintStep();
        runModal(kModalKeysToWindow | kModalMouseToWindow | kModalQuitEnds, nullptr);
      }
    } else if (isModal(false)) {
      mouse_.down = 0;
      endModal(0);
    }
    onFrame();
  }
  g_menuDismissed = 0;
}

void MeshEdit::pickBrushAtPress(Point p) {
  screenToClientPoints(&p, 1);
  if (p.x < 0 || p.x >= clientWidth() - paletteWidth() || p.y < 0 || p.y >= clientHeight()) return;
  mouse_.x = p.x;
  mouse_.y = p.y;
  mouse_.inside = 1;
  // The pointer may have moved since the last frame was drawn (a frame can
  // take longer than the move and the press together): the stroke or fill
  // starts under the pointer, found in the depth that frame left there.
  if (!drawnValid_ || IsHeadlessRendering() || !model_.mesh()) return;
  TerrainBrush& brush = model_.brush();
  gridUnderMouse(depthUnderMouse(), drawnModel_, drawnProjection_, &brush.x, &brush.z);
  mouse_.lastBrushX = brush.x;
  mouse_.lastBrushZ = brush.z;
}

void MeshEdit::onWheel(Event* event) {
  float& radius = model_.brush().radius;
  radius -= static_cast<float>(event->wheelPosition() - event->wheelPrevious()) * kBrushRadiusStep;
  radius = std::clamp(radius, kMinBrushRadius, kMaxBrushRadius);
  invalidate(false);
}
