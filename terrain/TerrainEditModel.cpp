/*
 * Holds the mesh, its chunks and two detail layers, vertices and triangles, each as a live patch
 * and a backup. Brush strokes write only the live patch; endStroke turns the stroke's rectangle in
 * backup and live into an undo action and copies the result into the backup, the base the next
 * stroke is diffed against. Fills write the live patch through FloodFill and update the backup
 * from the recorded runs at once. Cell changes are followed by refreshCells, which updates the
 * touched chunks, and no chunk exists until buildChunks runs after setMesh.
 */
#include "terrain/TerrainEditModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "codex/TagHeader.h"
#include "terrain/FloodFill.h"

namespace {

// The brush covers the point (px, pz) when it lies within radius r of the
// centre (round) or within r along both axes (square).
bool UnderBrush(BrushShape shape, float r, float x, float z, float px, float pz) {
  // The square shape falls out of the switch to the last line. With r = 2, an offset of (1, 1.5)
  // lies under both shapes (4 >= 3.25), while (2, 2) lies only under the square.
  const float dx = x - px, dz = z - pz;
  switch (shape) {
    case BrushShape::Round: return r * r >= dx * dx + dz * dz;
    case BrushShape::Square: break;
  }
  return r * r >= dx * dx && r * r >= dz * dz;
}

// The changed rectangle of a stroke, replayed by undo and redo.
class BrushStrokeAction : public UndoableAction {
 public:
  BrushStrokeAction(TerrainEditModel* model, DetailPatch* backup, DetailPatch* live,
                    std::unique_ptr<DetailPatch> before, std::unique_ptr<DetailPatch> after, const int32_t rect[4])
      : model_(model), backup_(backup), live_(live), before_(std::move(before)), after_(std::move(after)) {
    // rect holds x0, y0, x1, y1 with inclusive corners.
    std::memcpy(rect_, rect, sizeof rect_);
  }
  int redo() override {
    put(*after_);
    return 1;
  }
  void undo() override { put(*before_); }

 private:
  // Pastes into the backup as well as live, so the next stroke's diff starts from the restored
  // cells; refreshCells takes x0, x1, y0, y1, hence the reordered indices.
  void put(const DetailPatch& patch) {
    patch.pasteInto(*backup_);
    patch.pasteInto(*live_);
    model_->refreshCells(rect_[0], rect_[2], rect_[1], rect_[3]);
    model_->changed();
  }

  TerrainEditModel* model_;
  DetailPatch* backup_;
  DetailPatch* live_;
  std::unique_ptr<DetailPatch> before_, after_;
  int32_t rect_[4];
};

// The runs of one fill, written with the new or the old value.
class FloodFillAction : public UndoableAction {
 public:
  FloodFillAction(TerrainEditModel* model, DetailPatch* backup, DetailPatch* live, int32_t fillValue,
                  int32_t oldValue, std::vector<uint64_t> runs, const int32_t rect[4])
      : model_(model), backup_(backup), live_(live), fillValue_(fillValue), oldValue_(oldValue),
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
    // The recorded runs are rewritten with a single value, so undo puts oldValue back on the cells
    // of those runs.
    FillRuns(backup_->cells.data(), runs_, static_cast<uint8_t>(value));
    FillRuns(live_->cells.data(), runs_, static_cast<uint8_t>(value));
    model_->refreshCells(rect_[0], rect_[2], rect_[1], rect_[3]);
    model_->changed();
  }

  TerrainEditModel* model_;
  DetailPatch* backup_;
  DetailPatch* live_;
  int32_t fillValue_, oldValue_;
  std::vector<uint64_t> runs_;
  int32_t rect_[4];
};

// The value painted and filled: the selected slot, at most 127.
uint8_t PaintedSlot(int selectedSlot) { return static_cast<uint8_t>(std::min(std::max(selectedSlot, 0), 127)); }

// The positions a brush at (x, z) of radius r may reach, clipped to the grid;
// false when none.
bool BrushRange(float x, float z, float r, int columns, int rows, int range[4]) {
  // Example: x = 3.4, r = 1.5 gives columns floor(1.9) = 1 to ceil(4.9) = 5, then clipped to the
  // grid; a brush wholly past the last column or row leaves the start above the end and returns
  // false.
  range[0] = std::max(0, static_cast<int>(std::floor(x - r)));
  range[1] = std::max(0, static_cast<int>(std::floor(z - r)));
  range[2] = std::min(columns - 1, static_cast<int>(std::ceil(x + r)));
  range[3] = std::min(rows - 1, static_cast<int>(std::ceil(z + r)));
  return range[0] <= range[2] && range[1] <= range[3];
}

// Grows rect (inclusive corners; x0 > x1 when empty) to hold range.
void MergeRect(int32_t rect[4], const int range[4]) {
  // x0 > x1 marks an empty rect, as beginStroke sets it, and the first range is copied whole.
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

TerrainEditModel::TerrainEditModel() {
  for (TerrainSlot& slot : slots_) slot.entry.tagId = kNoTagId;
}

// ---- mesh and chunks ----------------------------------------------------------------------------

void TerrainEditModel::setMesh(std::unique_ptr<TerrainMesh> mesh) {
  mesh_ = std::move(mesh);
  // The old chunks belong to the previous mesh; buildChunks must run again before any chunk
  // exists.
  chunks_.clear();
}

void TerrainEditModel::buildChunks() {
  const int columns = chunkColumns(), rows = chunkRows();
  chunks_.clear();
  // Row-major order, so each chunk's index, taken from the vector size, is cr * columns + cc.
  chunks_.reserve(static_cast<size_t>(columns) * rows);
  for (int cr = 0; cr < rows; ++cr) {
    for (int cc = 0; cc < columns; ++cc) {
      auto chunk = std::make_unique<MeshChunk>();
      chunk->index = static_cast<int32_t>(chunks_.size());
      chunk->column0 = cc * kChunkCells;
      chunk->row0 = cr * kChunkCells;
      updateChunkCells(*chunk, chunk->column0, chunk->row0, chunk->column0 + kChunkCells,
                       chunk->row0 + kChunkCells);
      const int16_t* h = &chunk->heights[0][0];
      const int count = (kChunkCells + 1) * (kChunkCells + 1);
      chunk->box[0] = static_cast<float>(chunk->column0);
      // The box is min x, min height, min z, then the maxima; heights divide by 512 into grid
      // units, so a stored 1024 gives 2.
      chunk->box[1] = *std::min_element(h, h + count) / 512.0f;
      chunk->box[2] = static_cast<float>(chunk->row0);
      chunk->box[3] = static_cast<float>(chunk->column0 + kChunkCells);
      chunk->box[4] = *std::max_element(h, h + count) / 512.0f;
      chunk->box[5] = static_cast<float>(chunk->row0 + kChunkCells);
      chunks_.push_back(std::move(chunk));
    }
  }
}

void TerrainEditModel::updateChunkCells(MeshChunk& chunk, int x0, int y0, int x1, int y1) {
  if (!mesh_) return;
  // Without a detail map or allocated layers, null layers are passed in place of the cell codes'
  // sources.
  const bool codes = hasDetailMap_ && layersAllocated_;
  UpdateChunkCells(chunk, *mesh_, codes ? vertexLayer_.get() : nullptr, codes ? triangleLayer_.get() : nullptr, x0,
                   y0, x1, y1);
}

// Rectangle arguments come as x0, x1, y0, y1, unlike the x0, y0, x1, y1 of the stroke and fill
// rects.
void TerrainEditModel::refreshCells(int x0, int x1, int y0, int y1) {
  if (!mesh_) return;
  for (const ChunkRefresh& r :
       PlanRefresh(mesh_->vertexColumns, mesh_->vertexRows, chunkColumns(), chunkRows(), x0, x1, y0, y1)) {
    // Planned chunks outside the built list are skipped, so a refresh before buildChunks does
    // nothing.
    if (r.chunk >= 0 && static_cast<size_t>(r.chunk) < chunks_.size())
      updateChunkCells(*chunks_[r.chunk], r.x0, r.y0, r.x1, r.y1);
  }
}

void TerrainEditModel::refreshAllCells() {
  if (mesh_) refreshCells(0, mesh_->vertexColumns, 0, mesh_->vertexRows);
}

// ---- detail map -------------------------------------------------------------------------------

void TerrainEditModel::prepareLayers() {
  if (!mesh_) return;
  const int w = mesh_->vertexColumns, h = mesh_->vertexRows;
  // The first call makes all four patches at the mesh's vertex size; later calls only zero the
  // cells of the patches already made.
  if (!layersAllocated_) {
    vertexLayer_ = std::make_unique<DetailPatch>(0, 0, w, h, 0);
    vertexBackup_ = std::make_unique<DetailPatch>(0, 0, w, h, 0);
    triangleLayer_ = std::make_unique<DetailPatch>(0, 0, w, h, 1);
    triangleBackup_ = std::make_unique<DetailPatch>(0, 0, w, h, 1);
    layersAllocated_ = 1;
    return;
  }
  for (DetailPatch* layer : {vertexLayer_.get(), vertexBackup_.get(), triangleLayer_.get(), triangleBackup_.get()})
    std::fill(layer->cells.begin(), layer->cells.end(), 0);
}

bool TerrainEditModel::takeDetailMap(const DetailMap& map) {
  // A map of another size is refused before anything changes, which readDetailMap turns into a
  // conflict.
  if (!mesh_ || map.width != static_cast<uint32_t>(mesh_->vertexColumns) ||
      map.height != static_cast<uint32_t>(mesh_->vertexRows))
    return false;
  for (int k = 0; k < kDetailMapSlots; ++k) {
    slots_[k].entry = map.entries[k];
    // brushScale is kept one above the stored scale, so a stored 0 gives 1; makeDetailMap
    // subtracts it back, and setBrushScale's cap of 256 stores as 255.
    slots_[k].brushScale = map.entries[k].scale + 1;
    std::memcpy(palette_[k], map.entries[k].color, 3);
  }
  prepareLayers();
  // Each copy takes as many bytes as the patch holds; backup and live start equal, so the first
  // stroke's diff holds only what it paints.
  std::memcpy(vertexLayer_->cells.data(), map.vertexLayer.data(), vertexLayer_->cells.size());
  std::memcpy(vertexBackup_->cells.data(), map.vertexLayer.data(), vertexBackup_->cells.size());
  std::memcpy(triangleLayer_->cells.data(), map.triangleLayer.data(), triangleLayer_->cells.size());
  std::memcpy(triangleBackup_->cells.data(), map.triangleLayer.data(), triangleBackup_->cells.size());
  hasDetailMap_ = 1;
  return true;
}

std::unique_ptr<DetailMap> TerrainEditModel::makeDetailMap() const {
  // Null when there are no layers or no mesh, or when the map cannot be sized.
  if (!layersAllocated_ || !mesh_) return nullptr;
  auto map = std::make_unique<DetailMap>();
  if (!map->resize(static_cast<uint32_t>(mesh_->vertexColumns), static_cast<uint32_t>(mesh_->vertexRows)))
    return nullptr;
  for (int k = 0; k < kDetailMapSlots; ++k) {
    map->entries[k] = slots_[k].entry;
    map->entries[k].scale = static_cast<uint8_t>(slots_[k].brushScale - 1);
    std::memcpy(map->entries[k].color, palette_[k], 3);
  }
  map->vertexLayer = vertexLayer_->cells;
  map->triangleLayer = triangleLayer_->cells;
  return map;
}

void TerrainEditModel::newBlankDetailMap() {
  if (!mesh_) return;
  hasDetailMap_ = 1;
  // Undo entries are dropped, since they would paste cells of the discarded map into the blank
  // layers.
  history_.clear();
  prepareLayers();
  clearSlotMarks();
  changed();
  refreshAllCells();
}

void TerrainEditModel::paintTerrainTypes(const DetailMapEntry types[16]) {
  if (!mesh_ || !layersAllocated_) return;
  // Slot 0 is cleared and the 16 types fill slots 1 to 16.
  slots_[0].entry.tagId = kNoTagId;
  for (int k = 0; k < 16; ++k) {
    slots_[k + 1].entry = types[k];
    std::memcpy(palette_[k + 1], types[k].color, 3);
  }
  for (int r = 0; r < mesh_->vertexRows; ++r) {
    for (int c = 0; c < mesh_->vertexColumns; ++c) {
      uint8_t& cell = vertexLayer_->at(c, r);
      if (!brush_.overrideLocks && slots_[cell].locked) continue;
      // Bits 4 to 7 of the vertex flags pick the type, shifted up one slot: flags 0x35 give (0x35
      // >> 4) & 15 = 3, so slot 4.
      cell = static_cast<uint8_t>(((mesh_->vertex(c, r).flags >> 4) & 15) + 1);
    }
  }
  // Records no undo entry; syncing the backups keeps the repaint out of the next stroke's diff.
  vertexLayer_->pasteInto(*vertexBackup_);
  triangleLayer_->pasteInto(*triangleBackup_);
  refreshAllCells();
  changed();
}

void TerrainEditModel::clearSlotMarks() {
  for (TerrainSlot& slot : slots_) slot.locked = slot.highlighted = false;
}

void TerrainEditModel::commitLayers() {
  if (!layersAllocated_) return;
  // The current cells become the base the next stroke is diffed against.
  vertexBackup_->cells = vertexLayer_->cells;
  triangleBackup_->cells = triangleLayer_->cells;
  refreshAllCells();
  changed();
}

void TerrainEditModel::setBrushScale(int k, int scale) {
  if (k < 0 || k >= kDetailMapSlots) return;
  // Clamped to 1 through 256 (300 gives 256, 0 gives 1); changed fires only for a real change.
  scale = std::min(std::max(scale, 1), 256);
  if (scale != slots_[k].brushScale) {
    slots_[k].brushScale = scale;
    changed();
  }
}

// ---- painting ---------------------------------------------------------------------------------

void TerrainEditModel::paintVertex(int column, int row) {
  if (!layersAllocated_ || column < 0 || row < 0 || column >= vertexLayer_->width || row >= vertexLayer_->height)
    return;
  uint8_t& cell = vertexLayer_->at(column, row);
  // Only cells holding a slot number are checked for locks; larger values are painted over
  // regardless.
  if (!brush_.overrideLocks && cell < kDetailMapSlots && slots_[cell].locked) return;
  cell = PaintedSlot(brush_.slot);
}

void TerrainEditModel::paintTriangle(int column, int row, int k) {
  if (!layersAllocated_ || column < 0 || row < 0 || column >= triangleLayer_->width ||
      row >= triangleLayer_->height)
    return;
  uint8_t& cell = triangleLayer_->at(column, row, k & 1);
  if (!brush_.overrideLocks && cell < kDetailMapSlots && slots_[cell].locked) return;
  cell = PaintedSlot(brush_.slot);
}

void TerrainEditModel::applyBrushToVertices(float x, float z, float radius) {
  if (!layersAllocated_ || x < 0 || z < 0) return;
  int range[4];
  if (!BrushRange(x, z, radius, vertexLayer_->width, vertexLayer_->height, range)) return;
  for (int i = range[1]; i <= range[3]; ++i)
    for (int j = range[0]; j <= range[2]; ++j)
      if (UnderBrush(brush_.shape, radius, x, z, static_cast<float>(j), static_cast<float>(i))) paintVertex(j, i);
  // The whole clipped range joins the stroke rect, painted or not, and its chunks are refreshed
  // now for display.
  MergeRect(strokeRect_, range);
  refreshCells(range[0], range[2], range[1], range[3]);
}

void TerrainEditModel::applyBrushToTriangles(float x, float z, float radius) {
  if (!layersAllocated_ || x < 0 || z < 0) return;
  int range[4];
  if (!BrushRange(x, z, radius, triangleLayer_->width, triangleLayer_->height, range)) return;
  for (int i = range[1]; i <= range[3]; ++i) {
    for (int j = range[0]; j <= range[2]; ++j) {
      for (int k = 0; k < 2; ++k) {
        float cx, cz;
        TriangleCentre(j, i, k, &cx, &cz);
        if (UnderBrush(brush_.shape, radius, x, z, cx, cz)) paintTriangle(j, i, k);
      }
    }
  }
  MergeRect(strokeRect_, range);
  refreshCells(range[0], range[2], range[1], range[3]);
}

void TerrainEditModel::beginStroke() {
  stroking_ = 1;
  // Empty: the first brush application replaces it.
  strokeRect_[0] = strokeRect_[1] = 0;
  strokeRect_[2] = strokeRect_[3] = -1;
}

void TerrainEditModel::applyBrushStroke() {
  if (brush_.mode == BrushMode::Vertices)
    applyBrushToVertices(brush_.x, brush_.z, brush_.radius);
  else
    applyBrushToTriangles(brush_.x, brush_.z, brush_.radius);
}

void TerrainEditModel::endStroke() {
  stroking_ = 0;
  // A stroke that applied nothing adds no undo entry.
  if (!layersAllocated_ || strokeRect_[0] > strokeRect_[2]) return;
  // The layer is chosen by the brush mode at the end of the stroke.
  DetailPatch* backup = brush_.mode == BrushMode::Vertices ? vertexBackup_.get() : triangleBackup_.get();
  DetailPatch* live = brush_.mode == BrushMode::Vertices ? vertexLayer_.get() : triangleLayer_.get();
  // The backup still holds the cells from before the stroke, the live patch those after it.
  auto before = DetailPatch::copyRegion(*backup, strokeRect_[0], strokeRect_[1], strokeRect_[2], strokeRect_[3]);
  auto after = DetailPatch::copyRegion(*live, strokeRect_[0], strokeRect_[1], strokeRect_[2], strokeRect_[3]);
  if (!before || !after) return;
  // After this the backup matches live in the rect, ready for the next stroke.
  after->pasteInto(*backup);
  history_.add(new BrushStrokeAction(this, backup, live, std::move(before), std::move(after), strokeRect_), 1);
}

void TerrainEditModel::fillAtBrush() {
  if (brush_.mode == BrushMode::Vertices)
    fillVertices(brush_.x, brush_.z);
  else
    fillTriangles(brush_.x, brush_.z);
}

void TerrainEditModel::fillVertices(float x, float z) {
  if (!layersAllocated_ || x < 0 || z < 0) return;
  FloodFill fill;
  fill.data = vertexLayer_->cells.data();
  fill.width = vertexLayer_->width;
  fill.height = vertexLayer_->height;
  // The seed rounds to the nearest vertex: x = 2.6 gives column 3.
  fill.seedX = static_cast<int32_t>(x + 0.5f);
  fill.seedY = static_cast<int32_t>(z + 0.5f);
  fill.fillValue = PaintedSlot(brush_.slot);
  fill.recordRuns = 1;
  fill.run();
  // A fill that changed nothing adds no undo entry.
  if (!fill.changed) return;
  const int32_t rect[4] = {fill.minX, fill.minY, fill.maxX, fill.maxY};
  refreshCells(rect[0], rect[2], rect[1], rect[3]);
  // The backup takes the same runs, keeping it level with live without a full copy.
  FillRuns(vertexBackup_->cells.data(), fill.runs, static_cast<uint8_t>(fill.fillValue));
  history_.add(new FloodFillAction(this, vertexBackup_.get(), vertexLayer_.get(),
                                   static_cast<int32_t>(fill.fillValue), static_cast<int32_t>(fill.originalValue),
                                   std::move(fill.runs), rect),
               1);
  changed();
  refreshAllCells();
}

void TerrainEditModel::fillTriangles(float x, float z) {
  if (!layersAllocated_ || x < 0 || z < 0) return;
  const int column = static_cast<int>(x), row = static_cast<int>(z);
  const float fx = x - column, fz = z - row;
  // Each cell's diagonal alternates with the parity of column + row. In an odd cell, fx = 0.7 and
  // fz = 0.4 sum to 1.1, so k = 1; in an even cell, fx = 0.3 and fz = 0.6 give fx < fz, so k = 0.
  const bool odd = ((column + row) & 1) != 0;
  const int k = (odd && fx + fz >= 1) || (!odd && fx >= fz) ? 1 : 0;
  FloodFill fill;
  fill.data = triangleLayer_->cells.data();
  // The two triangles of a cell sit side by side, so the fill runs over twice the columns and the
  // seed is column * 2 + k.
  fill.width = triangleLayer_->width * 2;
  fill.height = triangleLayer_->height;
  fill.seedX = column * 2 + k;
  fill.seedY = row;
  fill.fillValue = PaintedSlot(brush_.slot);
  fill.recordRuns = 1;
  fill.triangleAdjacency = 1;
  fill.run();
  if (!fill.changed) return;
  // Triangle columns halve back to cell columns, and the rect grows by one row above and by one
  // column and one row beyond.
  const int32_t rect[4] = {fill.minX / 2, fill.minY - 1, fill.maxX / 2 + 1, fill.maxY + 1};
  refreshCells(rect[0], rect[2], rect[1], rect[3]);
  FillRuns(triangleBackup_->cells.data(), fill.runs, static_cast<uint8_t>(fill.fillValue));
  history_.add(new FloodFillAction(this, triangleBackup_.get(), triangleLayer_.get(),
                                   static_cast<int32_t>(fill.fillValue), static_cast<int32_t>(fill.originalValue),
                                   std::move(fill.runs), rect),
               1);
  changed();
}
