// MeshEdit: the key commands and the tools menu (right button).
#include <algorithm>
#include <cstring>

#include "platform/KeyCode.h"
#include "terrainui/MeshEdit.h"
#include "terrainui/TerrainTypesDialog.h"
#include "toolkit/Event.h"
#include "toolkit/ListWindow.h"
#include "toolkit/Menu.h"

int MeshEdit::onKey(Event* event) {
  if (!event->isPress() || model_.stroking()) return 1;
  frame_.keyboardUsed = 1;
  const int key = event->keyCode();
  const int mods = event->modifiers();
  const bool ctrl = (mods & kModCtrl) != 0;
  // Ctrl+Y redoes and Ctrl+Z undoes, and these are checked before any other key. The document is
  // marked dirty only when the model reports that a step was actually taken. The comma operator
  // puts both calls under the one if.
  if (ctrl && key == 'Y') {
    if (model_.redo()) setDirty(true), invalidate(false);
  } else if (ctrl && key == 'Z') {
    if (model_.undo()) setDirty(true), invalidate(false);
  } else if (key == '`') {
    view_.info = !view_.info;
  } else if (key == kKeyF1) {
    view_.wireframe = !view_.wireframe;
  } else if (key == kKeyF1 + 1) {
    if (model_.hasDetailMap()) view_.detailTextures = !view_.detailTextures;
  } else if (key == kKeyF1 + 5) {
    view_.animateMedia = !view_.animateMedia;
  } else if (key == kKeyF1 + 6) {
    // Cycles 0, 1, 2, 0, in the same order as kHighlightModeNames, so F7 walks texture index,
    // reflectivity and terrain type in turn.
    highlightMode_ = (highlightMode_ + 1) % 3;
  } else if (tool_ == MeshTool::DetailMap) {
    TerrainBrush& brush = model_.brush();
    switch (key) {
      case '-': setBrushScale(brush.slot, model_.slot(brush.slot).brushScale - 1); break;
      case '=': setBrushScale(brush.slot, model_.slot(brush.slot).brushScale + 1); break;
      // The radius may step past its limits here. The clamp after the branches brings it back into
      // [kMinBrushRadius, kMaxBrushRadius].
      case '[': brush.radius -= kBrushRadiusStep; break;
      case ']': brush.radius += kBrushRadiusStep; break;
      case kKeyF1 + 2:
        view_.highlights = !view_.highlights;
        renderPasses_[kPassHighlight].enabled = view_.highlights;
        // Shift+F3 also sets every slot's highlighted flag to the new overall state and refreshes
        // its row. Every slot ends up highlighted, or none does.
        if (mods & kModShift) {
          for (int k = 0; k < kMeshEditSlots; ++k) {
            model_.slot(k).highlighted = view_.highlights;
            updateSlotRow(k);
          }
        }
        break;
      case kKeyF1 + 3: brush.toggleShape(); break;
      case kKeyF1 + 4:
        brush.toggleMode();
        // The triangle-centre pass is drawn only while the brush paints triangles.
        renderPasses_[kPassCentres].enabled = brush.mode == BrushMode::Triangles;
        break;
      case kKeyTab: togglePalette(StateChange::Toggle); break;
      default: break;
    }
  }
  // Runs after every key that gets past the first check, so the radius is always left within
  // range, whichever key changed it.
  model_.brush().radius = std::clamp(model_.brush().radius, kMinBrushRadius, kMaxBrushRadius);
  // F1 flips only the view flag. The wireframe render pass is brought in line with it here, on
  // every key.
  renderPasses_[kPassWireframe].enabled = view_.wireframe;
  invalidate(false);
  return TagEdit::onKey(event);
}

// Each entry is {text, command, enabled, level}. Level 1 opens a submenu, level 2 goes into the
// latest level-1 item, and a null text is a separator. Commands that need a detail map are greyed
// out without one. Brush and palette toggles are greyed out while no tool is chosen.
std::vector<MeshMenuEntry> MeshEdit::toolsMenuEntries() const {
  const bool map = model_.hasDetailMap() != 0, withTool = tool_ != MeshTool::None;
  return {
      {"Switch Tool", 0, true, 1},
      {"No Tool", kMeshNoTool, true, 2},
      {"Detail Map Tool", kMeshDetailMapTool, map, 2},
      {nullptr, 0, true, 0},
      {"New Detail Map (From Terrain)", kMeshNewFromTerrain, true, 0},
      {"New Detail Map (Blank)", kMeshNewBlank, true, 0},
      {"Import Vertex Detail", kMeshImportVertex, map, 0},
      {"Export Vertex Detail", kMeshExportVertex, map, 0},
      {"Import Triangle Detail", kMeshImportTriangle, map, 0},
      {"Export Triangle Detail", kMeshExportTriangle, map, 0},
      {"Import Highlight CLUT", kMeshImportClut, map, 0},
      {nullptr, 0, true, 0},
      {"Toggle Info (~)", kMeshToggleInfo, true, 0},
      {"Toggle Palette (tab)", kMeshTogglePalette, withTool, 0},
      {"Toggle Wireframe (f1)", kMeshToggleWireframe, true, 0},
      {"Toggle Detail Textures (f2)", kMeshToggleDetail, map, 0},
      {"Toggle Texture Highlighting (f3)", kMeshToggleHighlight, map, 0},
      {"Toggle Brush Shape (f4)", kMeshToggleBrushShape, withTool, 0},
      {"Toggle Triangle Mode (f5)", kMeshToggleTriangleMode, withTool, 0},
      {"Toggle Media Animation (f6)", kMeshToggleAnimation, true, 0},
      {"Toggle Highlight mode (f7)", kMeshNextHighlightMode, withTool, 0},
  };
}

// submenu tracks the latest level-1 item, so level-2 entries nest under whichever came before
// them. A dismissed popup returns -1. runToolCommand still runs and reaches its default branch,
// and the function returns false.
bool MeshEdit::showToolsMenu(Event* event) {
  Menu* menu = new Menu(false);
  MenuItem* submenu = nullptr;
  for (const MeshMenuEntry& e : toolsMenuEntries()) {
    if (!e.text) {
      menu->addSeparator(nullptr);
    } else if (e.level == 1) {
      submenu = menu->addItem(e.text, nullptr, e.command, e.enabled);
    } else {
      menu->addItem(e.text, e.level == 2 ? submenu : nullptr, e.command, e.enabled);
    }
  }
  const int chosen = menu->popup(event->position());
  menu->close();
  runToolCommand(chosen);
  return chosen != -1;
}

// newTool starts as the current tool, so commands that are not tool switches leave it as it is.
// setTool runs for every command, including a dismissal, and always invalidates the view.
void MeshEdit::runToolCommand(int command) {
  MeshTool newTool = tool_;
  switch (command) {
    case kMeshNoTool: newTool = MeshTool::None; break;
    case kMeshDetailMapTool: newTool = MeshTool::DetailMap; break;
    case kMeshNewBlank:
      // A blank map always switches to the detail-map tool. A map from terrain switches only when
      // its dialog was accepted.
      newBlankDetailMap();
      newTool = MeshTool::DetailMap;
      break;
    case kMeshNewFromTerrain:
      if (newDetailMapFromTerrain()) newTool = MeshTool::DetailMap;
      break;
    case kMeshExportVertex: ExportVertexDetails(this); break;
    case kMeshImportVertex: ImportVertexDetails(this); break;
    case kMeshExportTriangle: ExportTriangleDetails(this); break;
    case kMeshImportTriangle: ImportTriangleDetails(this); break;
    case kMeshImportClut: importHighlightPalette(); break;
    case kMeshToggleInfo: view_.info = !view_.info; break;
    // Only under the detail-map tool. togglePalette would hide the palette under any other tool
    // anyway.
    case kMeshTogglePalette:
      if (tool_ == MeshTool::DetailMap) togglePalette(StateChange::Toggle);
      break;
    case kMeshToggleWireframe:
      view_.wireframe = !view_.wireframe;
      renderPasses_[kPassWireframe].enabled = view_.wireframe;
      break;
    case kMeshToggleDetail: view_.detailTextures = !view_.detailTextures; break;
    case kMeshToggleHighlight:
      view_.highlights = !view_.highlights;
      renderPasses_[kPassHighlight].enabled = view_.highlights;
      break;
    case kMeshToggleBrushShape: model_.brush().toggleShape(); break;
    case kMeshToggleTriangleMode:
      model_.brush().toggleMode();
      renderPasses_[kPassCentres].enabled = model_.brush().mode == BrushMode::Triangles;
      break;
    case kMeshToggleAnimation: view_.animateMedia = !view_.animateMedia; break;
    case kMeshNextHighlightMode: highlightMode_ = (highlightMode_ + 1) % 3; break;
    default: break;  // dismissed
  }
  setTool(newTool);
}

// Checked against the old tool_, before it is replaced. On leaving the detail-map tool, the
// palette is cleared when there is no map or when it is showing. togglePalette still sees tool_ as
// DetailMap at that point, so the Clear hides it only when it is visible or there is no map.
void MeshEdit::setTool(MeshTool t) {
  const bool leaving = t != MeshTool::DetailMap && tool_ == MeshTool::DetailMap;
  if (leaving && (!model_.hasDetailMap() || (brushList_ && brushList_->isVisible())))
    togglePalette(StateChange::Clear);
  tool_ = t;
  invalidate(false);
}

// Hides when there is no map, the tool is not DetailMap, or (for Toggle and Clear) the palette is
// visible. Otherwise Toggle and Set show it, and Clear leaves it hidden. Focus and the focusable
// flag move together, so only one of the editor and the brush list can take focus. onResized runs
// in every case once a brush list exists.
void MeshEdit::togglePalette(StateChange change) {
  if (!brushList_) return;
  const bool hide = !model_.hasDetailMap() || tool_ != MeshTool::DetailMap ||
                    (change != StateChange::Set && brushList_->isVisible());
  if (hide) {
    brushList_->setVisible(false);
    brushList_->clearFlags(kWinFocusable);
    setFocusDelegate(nullptr);
    addFlags(kWinFocusable);
    setFocus();
  } else if (change != StateChange::Clear) {
    setFocusDelegate(brushList_);
    clearFlags(kWinFocusable);
    brushList_->setVisible(true);
    brushList_->addFlags(kWinFocusable);
    brushList_->setFocus();
  }
  onResized();
}

// Without a mesh there is nothing to paint, so it returns false with no dialog. Each of the 16
// terrain types becomes one dialog row with its default name, tag and colour. A runModal result of
// 1 counts as accepted.
bool MeshEdit::newDetailMapFromTerrain() {
  if (!model_.mesh()) return false;
  TerrainTypesDialog* dialog = new TerrainTypesDialog;
  for (int type = 0; type < 16; ++type)
    dialog->addRow(kTerrainTypeDefaults[type].name, kTerrainTypeDefaults[type].tagId, kTerrainTypeColors[type]);
  const bool accepted = dialog->runModal(kModalKeysToWindow | kModalDim, nullptr) == 1;
  if (accepted) {
    // The layers are made blank first, then every cell is painted from the type table the dialog
    // rows hold.
    newBlankDetailMap();
    DetailMapEntry types[16];
    // Reads rows 0 to 15, which are the 16 rows added above in type order.
    for (int k = 0; k < 16; ++k) types[k] = dialog->rows[k]->entry;
    model_.paintTerrainTypes(types);
    view_.detailTextures = 1;
    rebuildSlotList();
  }
  // The dialog is closed whether it was accepted or not.
  dialog->close();
  return accepted;
}
