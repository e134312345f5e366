// TerrainEditModel: what the mesh editor edits, apart from how it is shown.
// It holds the mesh and its chunks' cell codes, the detail layers with their
// backups, the 128 slots' entries, locks and highlights, the highlight
// palette, the brush, and the undo history of strokes and fills. It makes,
// reads and writes detail maps. It draws nothing and asks nobody: the
// window (MeshEdit) turns input into calls here and draws what is here.
//
// Each backup layer holds its live layer as of the end of the last recorded
// action, so a stroke's "before" is read from the backup when it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "terrain/DetailMap.h"
#include "terrain/DetailPatch.h"
#include "terrain/MeshChunk.h"
#include "terrain/TerrainMesh.h"
#include "core/UndoHistory.h"

// The model half of a detail-texture slot: what a detail map keeps of it,
// and how painting treats it.
struct TerrainSlot {
  DetailMapEntry entry{};  // tag id, description; scale and colour live elsewhere while editing
  int32_t brushScale = 128;  // 1 to 256 texels per grid unit
  bool locked = false;       // the slot's cells are not painted over
  bool highlighted = false;  // the overlay tints the slot's triangles
};

// Round covers a circle of the radius, square a square of twice the radius.
enum class BrushShape : int32_t { Round, Square };
// The layer a stroke or fill paints: the vertex layer or the triangle layer.
enum class BrushMode : int32_t { Vertices, Triangles };

// The brush: where it stands on the grid, its shape and what it paints.
struct TerrainBrush {
  BrushShape shape = BrushShape::Round;
  BrushMode mode = BrushMode::Vertices;
  float radius = 3.0f;
  float x = -1, z = -1;  // grid position; negative while off the mesh
  int32_t slot = 0;      // the selected slot; painted as at most 127
  bool overrideLocks = false;  // Shift was down at the press: locked cells are painted too

  void toggleShape() {
    switch (shape) {
      case BrushShape::Round: shape = BrushShape::Square; break;
      case BrushShape::Square: shape = BrushShape::Round; break;
    }
  }
  void toggleMode() { mode = mode == BrushMode::Vertices ? BrushMode::Triangles : BrushMode::Vertices; }
};

class TerrainEditModel {
 public:
  TerrainEditModel();
  TerrainEditModel(const TerrainEditModel&) = delete;
  TerrainEditModel& operator=(const TerrainEditModel&) = delete;

  // Called after every change to the map that should be saved.
  void setChangeListener(std::function<void()> listener) { changed_ = std::move(listener); }

  // ---- mesh and chunks --------------------------------------------------------------------
  void setMesh(std::unique_ptr<TerrainMesh> mesh);
  const TerrainMesh* mesh() const { return mesh_.get(); }
  int32_t chunkColumns() const { return mesh_ ? mesh_->header.chunkColumns : 0; }
  int32_t chunkRows() const { return mesh_ ? mesh_->header.chunkRows : 0; }
  // Makes one chunk per grid square with its cell codes and bounds (no
  // texture: the window uploads those).
  void buildChunks();
  std::vector<std::unique_ptr<MeshChunk>>& chunks() { return chunks_; }
  const std::vector<std::unique_ptr<MeshChunk>>& chunks() const { return chunks_; }
  // Brings the chunks' cell codes up to date after the layers changed in
  // x0..x1, y0..y1.
  void refreshCells(int x0, int x1, int y0, int y1);
  void refreshAllCells();

  // ---- detail map --------------------------------------------------------------------------
  int32_t hasDetailMap() const { return hasDetailMap_; }
  int32_t layersAllocated() const { return layersAllocated_; }
  // Takes a map's slots, colours and layers; false (nothing taken) when its
  // size is not the mesh's.
  bool takeDetailMap(const DetailMap& map);
  // The map as it would be saved; null without layers.
  std::unique_ptr<DetailMap> makeDetailMap() const;
  // A blank map: every layer 0, the history cleared, locks and highlights
  // cleared; the slots keep their entries.
  void newBlankDetailMap();
  // After a blank map: slots 1..16 take the 16 terrain types (entry and
  // colour) and every vertex the slot of its terrain type + 1, locks kept
  // unless the brush overrides them.
  void paintTerrainTypes(const DetailMapEntry types[16]);
  // Clears every slot's lock and highlight.
  void clearSlotMarks();

  // The live layers, written directly by importers (then commitLayers), and
  // the backups, as of the last recorded action.
  DetailPatch* vertexLayer() { return vertexLayer_.get(); }
  DetailPatch* triangleLayer() { return triangleLayer_.get(); }
  const DetailPatch* vertexLayer() const { return vertexLayer_.get(); }
  const DetailPatch* triangleLayer() const { return triangleLayer_.get(); }
  const DetailPatch* vertexBackup() const { return vertexBackup_.get(); }
  const DetailPatch* triangleBackup() const { return triangleBackup_.get(); }
  // The live layers become the backups; the whole mesh is refreshed.
  void commitLayers();

  // ---- slots, palette and brush -----------------------------------------------------------
  TerrainSlot& slot(int k) { return slots_[k]; }
  const TerrainSlot& slot(int k) const { return slots_[k]; }
  // The slot's brush scale, limited to 1..256; a change is a change to the map.
  void setBrushScale(int k, int scale);
  uint8_t (*highlightPalette())[3] { return palette_; }
  const uint8_t (*highlightPalette() const)[3] { return palette_; }
  TerrainBrush& brush() { return brush_; }
  const TerrainBrush& brush() const { return brush_; }

  // ---- painting ----------------------------------------------------------------------------
  // Writes the brush's slot unless the position's slot is locked and the
  // brush does not override locks.
  void paintVertex(int column, int row);
  void paintTriangle(int column, int row, int k);
  // One brush application centred at grid point (x, z); nothing off the mesh.
  void applyBrushToVertices(float x, float z, float radius);
  void applyBrushToTriangles(float x, float z, float radius);
  // A stroke lasts from the press to the release and becomes one action
  // (none when nothing was painted); applyBrushStroke paints at the brush.
  void beginStroke();
  void applyBrushStroke();
  void endStroke();
  bool stroking() const { return stroking_ != 0; }
  // One flood fill from the vertex or triangle at grid point (x, z), recorded
  // as one action; fillAtBrush fills in the brush's mode at the brush.
  void fillAtBrush();
  void fillVertices(float x, float z);
  void fillTriangles(float x, float z);

  // ---- undo --------------------------------------------------------------------------------
  // 1 when an action was undone or redone.
  int undo() { return history_.undo(); }
  int redo() { return history_.redo(); }
  void clearHistory() { history_.clear(); }
  UndoHistory& history() { return history_; }

  // Tells the listener the map changed (the undo actions call it too).
  void changed() {
    if (changed_) changed_();
  }

 private:
  // Makes the four full-grid layers, or clears them when they exist.
  void prepareLayers();
  void updateChunkCells(MeshChunk& chunk, int x0, int y0, int x1, int y1);

  std::unique_ptr<TerrainMesh> mesh_;
  std::vector<std::unique_ptr<MeshChunk>> chunks_;
  std::unique_ptr<DetailPatch> vertexLayer_, vertexBackup_, triangleLayer_, triangleBackup_;
  int32_t layersAllocated_ = 0;
  int32_t hasDetailMap_ = 0;
  TerrainSlot slots_[kDetailMapSlots];
  uint8_t palette_[256][3] = {};
  TerrainBrush brush_;
  UndoHistory history_;
  int32_t strokeRect_[4] = {0, 0, -1, -1};
  int32_t stroking_ = 0;
  std::function<void()> changed_;
};
