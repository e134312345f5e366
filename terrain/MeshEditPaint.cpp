// MeshEdit: painting the detail layers with the brush, flood fill, and the
// undo actions of both. A stroke lasts from the press to the release of the
// button and becomes one action; each backup layer holds its live layer as
// of the end of the last recorded action, so the stroke's "before" is read
// from the backup when the stroke ends.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "terrain/FloodFill.h"
#include "terrain/MeshEdit.h"
#include "toolkit/Event.h"

namespace {

// The brush covers the point (px, pz) when it lies within radius r of the
// centre (round) or within r along both axes (square).
bool UnderBrush(int shape, float r, float x, float z, float px, float pz) {
  const float dx = x - px, dz = z - pz;
  if (shape == 0) return r * r >= dx * dx + dz * dz;
  return r * r >= dx * dx && r * r >= dz * dz;
}

// The changed rectangle of a stroke, replayed by undo and redo.
class BrushStrokeAction : public UndoableAction {
 public:
  BrushStrokeAction(MeshEdit* editor, DetailPatch* backup, DetailPatch* live, std::unique_ptr<DetailPatch> before,
                    std::unique_ptr<DetailPatch> after, const int32_t rect[4])
      : editor_(editor), backup_(backup), live_(live), before_(std::move(before)), after_(std::move(after)) {
    std::memcpy(rect_, rect, sizeof rect_);
  }
  int redo() override {
    put(*after_);
    return 1;
  }
  void undo() override { put(*before_); }

 private:
  void put(const DetailPatch& patch) {
    patch.pasteInto(*backup_);
    patch.pasteInto(*live_);
    editor_->refreshCells(rect_[0], rect_[2], rect_[1], rect_[3]);
    editor_->setDirty(1);
  }

  MeshEdit* editor_;
  DetailPatch* backup_;
  DetailPatch* live_;
  std::unique_ptr<DetailPatch> before_, after_;
  int32_t rect_[4];
};

// The runs of one fill, written with the new or the old value.
class FloodFillAction : public UndoableAction {
 public:
  FloodFillAction(MeshEdit* editor, DetailPatch* backup, DetailPatch* live, int32_t fillValue, int32_t oldValue,
                  std::vector<uint64_t> runs, const int32_t rect[4])
      : editor_(editor), backup_(backup), live_(live), fillValue_(fillValue), oldValue_(oldValue),
        runs_(std::move(runs)) {
    std::memcpy(rect_, rect, sizeof rect_);
  }
  int redo() override {
    put(fillValue_);
    return 1;
  }
  void undo() override { put(oldValue_); }

 private:
  void put(int32_t value) {
    FillRuns(backup_->cells.data(), runs_, static_cast<uint8_t>(value));
    FillRuns(live_->cells.data(), runs_, static_cast<uint8_t>(value));
    editor_->refreshCells(rect_[0], rect_[2], rect_[1], rect_[3]);
    editor_->setDirty(1);
  }

  MeshEdit* editor_;
  DetailPatch* backup_;
  DetailPatch* live_;
  int32_t fillValue_, oldValue_;
  std::vector<uint64_t> runs_;
  int32_t rect_[4];
};

}  // namespace

// ---- single positions ----------------------------------------------------------------------

namespace {

// The value painted and filled: the selected slot, at most 127.
uint8_t PaintedSlot(int selectedSlot) { return static_cast<uint8_t>(std::min(std::max(selectedSlot, 0), 127)); }

// Paints one cell of a layer unless its slot is locked and Shift was not
// down at the press.
void PaintCell(const MeshEdit& editor, uint8_t& cell) {
  if (!(editor.pressModifiers & kModShift) && cell < kMeshEditSlots && editor.slots[cell].locked) return;
  cell = PaintedSlot(editor.selectedSlot);
}

}  // namespace

void MeshEdit::paintVertex(int column, int row) {
  if (!layersAllocated || column < 0 || row < 0 || column >= vertexLayer->width || row >= vertexLayer->height)
    return;
  PaintCell(*this, vertexLayer->at(column, row));
}

void MeshEdit::paintTriangle(int column, int row, int k) {
  if (!layersAllocated || column < 0 || row < 0 || column >= triangleLayer->width || row >= triangleLayer->height)
    return;
  PaintCell(*this, triangleLayer->at(column, row, k & 1));
}

// ---- the brush -------------------------------------------------------------------------------

namespace {

// The positions a brush at (x, z) of radius r may reach, clipped to the grid;
// false when none.
bool BrushRange(float x, float z, float r, int columns, int rows, int range[4]) {
  range[0] = std::max(0, static_cast<int>(std::floor(x - r)));
  range[1] = std::max(0, static_cast<int>(std::floor(z - r)));
  range[2] = std::min(columns - 1, static_cast<int>(std::ceil(x + r)));
  range[3] = std::min(rows - 1, static_cast<int>(std::ceil(z + r)));
  return range[0] <= range[2] && range[1] <= range[3];
}

// Grows rect (inclusive corners; x0 > x1 when empty) to hold range.
void MergeRect(int32_t rect[4], const int range[4]) {
  if (rect[0] > rect[2]) {
    std::memcpy(rect, range, 4 * sizeof(int32_t));
    return;
  }
  rect[0] = std::min(rect[0], range[0]);
  rect[1] = std::min(rect[1], range[1]);
  rect[2] = std::max(rect[2], range[2]);
  rect[3] = std::max(rect[3], range[3]);
}

}  // namespace

void MeshEdit::applyBrushToVertices(float x, float z, float radius) {
  if (!layersAllocated || x < 0 || z < 0) return;
  int range[4];
  if (!BrushRange(x, z, radius, vertexLayer->width, vertexLayer->height, range)) return;
  for (int i = range[1]; i <= range[3]; ++i)
    for (int j = range[0]; j <= range[2]; ++j)
      if (UnderBrush(brushShape, radius, x, z, static_cast<float>(j), static_cast<float>(i))) paintVertex(j, i);
  MergeRect(strokeRect, range);
  refreshCells(range[0], range[2], range[1], range[3]);
}

void MeshEdit::applyBrushToTriangles(float x, float z, float radius) {
  if (!layersAllocated || x < 0 || z < 0) return;
  int range[4];
  if (!BrushRange(x, z, radius, triangleLayer->width, triangleLayer->height, range)) return;
  for (int i = range[1]; i <= range[3]; ++i) {
    for (int j = range[0]; j <= range[2]; ++j) {
      for (int k = 0; k < 2; ++k) {
        float cx, cz;
        TriangleCentre(j, i, k, &cx, &cz);
        if (UnderBrush(brushShape, radius, x, z, cx, cz)) paintTriangle(j, i, k);
      }
    }
  }
  MergeRect(strokeRect, range);
  refreshCells(range[0], range[2], range[1], range[3]);
}

// ---- strokes -----------------------------------------------------------------------------------

void MeshEdit::beginStroke() {
  stroking = 1;
  // Empty: the first brush application replaces it.
  strokeRect[0] = strokeRect[1] = 0;
  strokeRect[2] = strokeRect[3] = -1;
}

void MeshEdit::applyBrushStroke() {
  if (paintMode == 0)
    applyBrushToVertices(brushX, brushZ, brushRadius);
  else
    applyBrushToTriangles(brushX, brushZ, brushRadius);
}

void MeshEdit::endStroke() {
  stroking = 0;
  if (!layersAllocated || strokeRect[0] > strokeRect[2]) return;
  DetailPatch* backup = paintMode == 0 ? vertexBackup.get() : triangleBackup.get();
  DetailPatch* live = paintMode == 0 ? vertexLayer.get() : triangleLayer.get();
  auto before = DetailPatch::copyRegion(*backup, strokeRect[0], strokeRect[1], strokeRect[2], strokeRect[3]);
  auto after = DetailPatch::copyRegion(*live, strokeRect[0], strokeRect[1], strokeRect[2], strokeRect[3]);
  if (!before || !after) return;
  after->pasteInto(*backup);
  undoHistory.add(new BrushStrokeAction(this, backup, live, std::move(before), std::move(after), strokeRect), 1);
}

// ---- flood fill ----------------------------------------------------------------------------------

void MeshEdit::fillAtBrush() {
  if (paintMode == 0)
    fillVertices(brushX, brushZ);
  else
    fillTriangles(brushX, brushZ);
}

void MeshEdit::fillVertices(float x, float z) {
  if (!layersAllocated || x < 0 || z < 0) return;
  FloodFill fill;
  fill.data = vertexLayer->cells.data();
  fill.width = vertexLayer->width;
  fill.height = vertexLayer->height;
  fill.seedX = static_cast<int32_t>(x + 0.5f);
  fill.seedY = static_cast<int32_t>(z + 0.5f);
  fill.fillValue = PaintedSlot(selectedSlot);
  fill.recordRuns = 1;
  fill.run();
  if (!fill.changed) return;
  const int32_t rect[4] = {fill.minX, fill.minY, fill.maxX, fill.maxY};
  refreshCells(rect[0], rect[2], rect[1], rect[3]);
  FillRuns(vertexBackup->cells.data(), fill.runs, static_cast<uint8_t>(fill.fillValue));
  undoHistory.add(new FloodFillAction(this, vertexBackup.get(), vertexLayer.get(), static_cast<int32_t>(fill.fillValue),
                                      static_cast<int32_t>(fill.originalValue), std::move(fill.runs), rect),
                  1);
  setDirty(1);
  refreshAllCells();
}

void MeshEdit::fillTriangles(float x, float z) {
  if (!layersAllocated || x < 0 || z < 0) return;
  const int column = static_cast<int>(x), row = static_cast<int>(z);
  const float fx = x - column, fz = z - row;
  const bool odd = ((column + row) & 1) != 0;
  const int k = (odd && fx + fz >= 1) || (!odd && fx >= fz) ? 1 : 0;
  FloodFill fill;
  fill.data = triangleLayer->cells.data();
  fill.width = triangleLayer->width * 2;
  fill.height = triangleLayer->height;
  fill.seedX = column * 2 + k;
  fill.seedY = row;
  fill.fillValue = PaintedSlot(selectedSlot);
  fill.recordRuns = 1;
  fill.triangleAdjacency = 1;
  fill.run();
  if (!fill.changed) return;
  const int32_t rect[4] = {fill.minX / 2, fill.minY - 1, fill.maxX / 2 + 1, fill.maxY + 1};
  refreshCells(rect[0], rect[2], rect[1], rect[3]);
  FillRuns(triangleBackup->cells.data(), fill.runs, static_cast<uint8_t>(fill.fillValue));
  undoHistory.add(new FloodFillAction(this, triangleBackup.get(), triangleLayer.get(),
                                      static_cast<int32_t>(fill.fillValue), static_cast<int32_t>(fill.originalValue),
                                      std::move(fill.runs), rect),
                  1);
  setDirty(1);
}

void MeshEdit::commitLayers() {
  if (!layersAllocated) return;
  vertexBackup->cells = vertexLayer->cells;
  triangleBackup->cells = triangleLayer->cells;
  refreshAllCells();
  setDirty(1);
  invalidate(false);
}
