// MeshEdit: the detail layers, the chunk refreshes and the slot textures.
#include <algorithm>

#include "terrain/DtexTag.h"
#include "terrain/MeshEdit.h"

// The first call allocates the four patches at the mesh's vertex grid size and returns; later
// calls only zero their cells in place, which keeps each backup equal to its live layer.
void MeshEdit::prepareLayers() {
  if (!mesh) return;
  const int w = mesh->vertexColumns, h = mesh->vertexRows;
  if (!layersAllocated) {
    vertexLayer = std::make_unique<DetailPatch>(0, 0, w, h, 0);
    vertexBackup = std::make_unique<DetailPatch>(0, 0, w, h, 0);
    triangleLayer = std::make_unique<DetailPatch>(0, 0, w, h, 1);
    triangleBackup = std::make_unique<DetailPatch>(0, 0, w, h, 1);
    layersAllocated = 1;
    return;
  }
  for (DetailPatch* layer : {vertexLayer.get(), vertexBackup.get(), triangleLayer.get(), triangleBackup.get()})
    std::fill(layer->cells.begin(), layer->cells.end(), 0);
}

void MeshEdit::newBlankDetailMap() {
  if (!mesh) return;
  hasDetailMap = 1;
  readHighlightPalette();
  // The history is cleared before the layers are zeroed, since its actions would otherwise replay
  // old values onto the blank layers.
  undoHistory.clear();
  prepareLayers();
  rebuildSlotList();
  setDirty(1);
  refreshAllCells();
  invalidate(false);
}

void MeshEdit::updateChunkCells(MeshChunk& chunk, int x0, int y0, int x1, int y1) {
  if (!mesh) return;
  // Without a detail map or allocated layers, the chunk is rebuilt with null layers in place of
  // the slot codes.
  const bool codes = hasDetailMap && layersAllocated;
  UpdateChunkCells(chunk, *mesh, codes ? vertexLayer.get() : nullptr, codes ? triangleLayer.get() : nullptr, x0,
                   y0, x1, y1);
}

// Takes x0, x1, y0, y1 in that order, unlike updateChunkCells; any chunk index from PlanRefresh
// outside the chunk list is skipped.
void MeshEdit::refreshCells(int x0, int x1, int y0, int y1) {
  if (!mesh) return;
  for (const ChunkRefresh& r :
       PlanRefresh(mesh->vertexColumns, mesh->vertexRows, chunkColumns(), chunkRows(), x0, x1, y0, y1)) {
    if (r.chunk >= 0 && static_cast<size_t>(r.chunk) < chunks.size())
      updateChunkCells(*chunks[r.chunk], r.x0, r.y0, r.x1, r.y1);
  }
}

void MeshEdit::refreshAllCells() {
  if (mesh) refreshCells(0, mesh->vertexColumns, 0, mesh->vertexRows);
}

void MeshEdit::refreshSlot(int k, int forget) {
  if (k < 0 || k >= kMeshEditSlots) return;
  DetailSlot& slot = slots[k];
  updateSlotRow(k);
  // The new reference first, so that a texture held already is not dropped
  // from the cache and read again.
  DtexTag* texture = nullptr;
  // Slot 0 never holds a texture, and a nonzero forget leaves the slot with none once the old one
  // is released.
  if (!forget && k != 0) texture = static_cast<DtexTag*>(DtexResources().acquire(kDtexGroup, slot.entry.tagId));
  if (slot.texture) DtexResources().release(slot.texture);
  slot.texture = texture;
  setBrushScale(k, slot.brushScale);
  setSlotText(k);
}

void MeshEdit::setBrushScale(int k, int scale) {
  if (k < 0 || k >= kMeshEditSlots) return;
  DetailSlot& slot = slots[k];
  // The scale is kept within 1 to 256, so 300 becomes 256. With a 256-wide texture, a scale of 64
  // gives uScale 0.25; without a sized texture the old factors stay.
  scale = std::min(std::max(scale, 1), 256);
  if (scale != slot.brushScale) {
    slot.brushScale = scale;
    setDirty(1);
  }
  if (slot.texture && slot.texture->width > 0 && slot.texture->height > 0) {
    slot.uScale = static_cast<float>(scale) / static_cast<float>(slot.texture->width);
    slot.vScale = static_cast<float>(scale) / static_cast<float>(slot.texture->height);
  }
}
