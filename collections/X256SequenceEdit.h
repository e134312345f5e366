// X256SequenceEdit: a top-level window that edits one animation sequence of
// a collection: a band of fields for the sequence's own values above a grid
// of one row per frame and one column per stored view, after a leading
// shadow column. Bitmaps are dropped onto cells from the bitmap pages or
// other cells, cleared with Delete, flagged with the check boxes, and
// imported or exported through the grid's context menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Signal.h"
#include "toolkit/Window.h"

class CheckBox;
class Collection;
class ComboBox;
class GridWindow;
class Sequence;
class TextBox;
class SequenceEditorHost;
struct FrameCell;
struct FrameShadow;
struct ListItem;

// The user data of every grid item: the frame's shadow (column 0) or a cell.
struct SequenceGridItem {
  FrameShadow* shadow = nullptr;
  FrameCell* cell = nullptr;
  uint32_t index = 0;
};

// Grid context-menu ids.
enum X256SequenceEditCommand : int {
  kSeqImportViewsThenFrames = 0,
  kSeqImportFramesThenViews = 1,
  kSeqImportPlate = 2,
  kSeqAlphaViewsThenFrames = 3,
  kSeqAlphaFramesThenViews = 4,
  kSeqAlphaPlate = 5,
  kSeqExportBitmaps = 6,
  kSeqExportPlate = 7,
  kSeqExportAlphas = 8,
  kSeqExportAlphaPlate = 9,
};

// Height of the band of fields above the grid.
constexpr int kSequenceFieldBand = 112;

// The angle of view v as the editors show it: v * 360 / views (0 without
// views) and the degree sign.
std::string SequenceViewTitle(int view, int views);
// The transfer mode a Mode entry stands for and back (others show None).
int TransferModeOfEntry(int entry);
int EntryOfTransferMode(int mode);

class X256SequenceEdit : public Window {
 public:
  X256SequenceEdit(SequenceEditorHost* editor, Sequence* sequence);
  ~X256SequenceEdit() override;

  Sequence* sequence() const { return sequence_; }
  GridWindow* grid() const { return grid_; }
  // Title, columns and items anew from the sequence; the selection is kept.
  void refresh();
  void setDimensionsEnabled(bool enabled);
  bool dimensionsEnabled() const;
  void setItem(FrameShadow* shadow, FrameCell* cell, unsigned index);

  // ---- the grid's context menu ------------------------------------------------
  void onContextClick(Point screen);
  void runCommand(int id);
  void importBitmaps(bool viewsThenFrames);
  bool importPlate();
  void importAlphas(bool viewsThenFrames);
  bool importAlphaPlate();
  void exportBitmaps(bool alphas);
  bool exportPlate(bool alphas);

  // ---- reactions ------------------------------------------------------------------
  void deleteSelected();
  void updateChecks();
  void onCellCheck(uint32_t bit, bool shadowBit, CheckBox* box);

  TextBox* framesField() const { return framesField_; }
  TextBox* viewsField() const { return viewsField_; }
  TextBox* firstSoundField() const { return soundFields_[0]; }
  CheckBox* useMirroringBox() const { return useMirroringBox_; }
  CheckBox* horzMirrorBox() const { return horzMirrorBox_; }

  Signal<Sequence*> changed;
  Signal<> bitmapsAdded;
  Signal<X256SequenceEdit*> closing;
  Signal<Sequence*, int, int> openFrameRequested;

  const char* className() const override { return "X256SequenceEdit"; }
  void frameSizeForClient(Point* out, Point clientSize) override;
  void onResized() override;
  void drawBackground() override;
  int onKey(Event* event) override;

 private:
  static void DrawCell(Window* owner, Rect* inner, void* userData);
  static void BeginDrag(Window* owner, GridWindow* grid, int index);
  static int Drop(Window* owner, GridWindow* grid, Window::DragDropData* payload, DropPhase phase, int index);
  static void Activate(Window* owner, void* userData);
  static void DeleteItems(Window* owner);

  void onFramesChanged();
  void onViewsChanged();
  void onTicksChanged();
  void onKeyFrameChanged();
  void onLoopFrameChanged();
  void onPeriodChanged();
  void onSoundChanged();
  void onModeChanged(ListItem* item, void* userData);
  void onSequenceFlags();
  void onHorzMirror() { onCellCheck(0x1, false, horzMirrorBox_); }
  void onVertMirror() { onCellCheck(0x2, false, vertMirrorBox_); }
  void on3D() { onCellCheck(0x10, false, bitmapIs3DBox_); }
  void onShadowLight() { onCellCheck(0x1, true, shadowIsLightBox_); }
  void onGridSelection() { updateChecks(); }
  // The grid items now selected.
  std::vector<SequenceGridItem*> selectedItems() const;
  // After an import: the items anew, the grid redrawn, both signals.
  void afterImport();

  SequenceEditorHost* editor_ = nullptr;
  Collection* collection_ = nullptr;
  Sequence* sequence_ = nullptr;
  GridWindow* grid_ = nullptr;
  TextBox* framesField_ = nullptr;
  TextBox* viewsField_ = nullptr;
  TextBox* ticksField_ = nullptr;
  TextBox* periodField_ = nullptr;
  ComboBox* modeCombo_ = nullptr;
  TextBox* keyFrameField_ = nullptr;
  TextBox* loopFrameField_ = nullptr;
  TextBox* soundFields_[3] = {};
  CheckBox* useMirroringBox_ = nullptr;
  CheckBox* noRotationBox_ = nullptr;
  int32_t updatingChecks_ = 0;
  int32_t building_ = 0;
  CheckBox* horzMirrorBox_ = nullptr;
  CheckBox* vertMirrorBox_ = nullptr;
  CheckBox* shadowIsLightBox_ = nullptr;
  CheckBox* bitmapIs3DBox_ = nullptr;
  std::vector<SequenceGridItem> gridItems_;
};
