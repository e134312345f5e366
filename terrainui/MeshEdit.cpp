/*
 * Builds the mesh editor window, opens its mesh document, and makes each chunk's colour-map
 * texture on demand. It also keeps the detail-texture slots in step with Codex changes. The
 * constructor ties the model's change listener to the dirty flag and sets up the highlight
 * palette, the brush list and the four render passes. readBody opens the document and hands its
 * colour map to makeChunkDrawings. That keeps the map, the shade table and the plane pointers only
 * until chunkTexture has made every chunk's texture. Saving writes the detail map through the
 * document, asking the user through two callbacks.
 */
#include "terrainui/MeshEdit.h"

#include <algorithm>
#include <cstring>

#include "codex/CodexIndex.h"
#include "core/Log.h"
#include "images/Collection.h"
#include "images/ColorTableFile.h"
#include "platform/VarnGL.h"
#include "tagedit/BuiltInEditors.h"
#include "terrain/ColorMapSource.h"
#include "terrain/DtexTag.h"
#include "toolkit/ListWindow.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/Render.h"
#include "toolkit/ToolkitPlatform.h"

#include <GL/gl.h>

namespace {

// The palette written when "res/dtex.act" cannot be read: 8 colours, 32 times.
const uint8_t kFallbackPalette[8][3] = {{255, 8, 51},  {221, 0, 230},  {42, 12, 255}, {0, 123, 255},
                                        {0, 246, 204}, {32, 255, 26}, {212, 242, 0}, {255, 120, 0}};

TagEdit* MakeMeshEdit(Tag* tag) { return new MeshEdit(tag); }

}  // namespace

// The pass set-ups (MeshEditDraw.cpp), for the table of render passes.
void MeshSetupTerrainPass(int begin);
void MeshSetupHighlightPass(int begin);
void MeshSetupWireframePass(int begin);
void MeshSetupPointPass(int begin);

MeshEdit::MeshEdit(Tag* tag) : TagEdit(tag) {
  // Every change to the model marks the editor dirty.
  model_.setChangeListener([this] { setDirty(true); });
  // highlightColors_ points into the model's palette, so palette rewrites below and later show
  // through it.
  highlightColors_ = model_.highlightPalette();
  if (!readHighlightPalette()) {
    uint8_t(*palette)[3] = model_.highlightPalette();
    // The 8 fallback colours repeat across all 256 entries (k % 8). The result is written to the
    // palette file so later runs can read it.
    for (int k = 0; k < 256; ++k) std::memcpy(palette[k], kFallbackPalette[k % 8], 3);
    WriteColorTable(kHighlightPalettePath, &palette[0][0], 256);
  }
  addFlags(kWinFocusable);
  SetCodexListener(&MeshEdit::onCodexEvent, this, true);

  brushList_ = new ListWindow(kListIcons, kWinThickBorder | kWinResizable | kWinDarkBackground, this);
  brushList_->setBorderEdges(1);
  brushList_->setText("Brush List");
  brushList_->setWidth(192);
  brushList_->selectionChanged.connect(this, &MeshEdit::onSlotSelected);
  brushList_->deleteRequested.connect(this, &MeshEdit::onSlotDeleteRequested);
  brushList_->itemActivated.connect(this, &MeshEdit::onSlotActivated);

  // The brush list starts hidden.
  togglePalette(StateChange::Clear);
  setFocus();

  const Rect frame{64, 64, 736, 536};
  setRect(&frame);

  // Only the terrain pass starts enabled; setView switches the highlight and wireframe passes.
  renderPasses_[kPassTerrain] = RenderPass{true, MeshSetupTerrainPass, &MeshEdit::drawTerrainCells};
  renderPasses_[kPassHighlight] = RenderPass{false, MeshSetupHighlightPass, &MeshEdit::drawHighlightCells};
  renderPasses_[kPassWireframe] = RenderPass{false, MeshSetupWireframePass, &MeshEdit::drawWireframeCells};
  renderPasses_[kPassCentres] = RenderPass{false, MeshSetupPointPass, &MeshEdit::drawTriangleCentres};
  frame_.tickBase = ToolkitTime();
}

MeshEdit::~MeshEdit() {
  SetCodexListener(&MeshEdit::onCodexEvent, this, false);
  // Each slot with a texture holds one reference in the detail-texture cache, which is released
  // here.
  for (DetailSlot& slot : slots_) {
    if (slot.texture) DtexResources().release(slot.texture);
    slot.texture = nullptr;
  }
}

void MeshEdit::setView(const MeshViewSwitches& view) {
  view_ = view;
  renderPasses_[kPassHighlight].enabled = view_.highlights;
  renderPasses_[kPassWireframe].enabled = view_.wireframe;
  invalidate(false);
}

void MeshEdit::restartTicks(int tickCount) {
  frame_.tickBase = ToolkitTime();
  frame_.ticksDone = 0;
  frame_.tickCount = tickCount;
}

bool MeshEdit::readHighlightPalette() {
  uint8_t rgb[768];
  uint32_t count = 0;
  if (!ReadColorTable(kHighlightPalettePath, rgb, &count)) return false;
  // The whole 768-byte table, 256 RGB entries, is copied into the model's palette.
  std::memcpy(model_.highlightPalette(), rgb, sizeof rgb);
  return true;
}

void MeshEdit::onResized() {
  if (!brushList_) return;
  const int w = brushList_->frameWidth();
  // The list keeps its own width and spans the full client height along the right edge.
  brushList_->setBounds(clientWidth() - w, 0, w, clientHeight());
}

Window* MeshEdit::onFocusGained(Window*, FocusCause how) {
  invalidate(false);
  return how == FocusCause::MousePress ? FocusSwallowPress() : nullptr;
}

// ---- loading -----------------------------------------------------------------------------

bool MeshEdit::readBody(FILE* stream, TagHeader* header) {
  const TerrainOpenResult opened = document_.open(stream, *header);
  // Warnings only go to the log. An error shows a box, but whether the open succeeded is decided
  // separately by opened.
  for (const std::string& warning : opened.warnings)
    LogToChannel(kLogWarning, kMeshEditChannel, "%s", warning.c_str());
  if (!opened.error.empty()) ShowErrorBox("%s", opened.error.c_str());
  if (!opened.opened) return false;
  if (!opened.conflict.empty())
    ShowMessageBox("dmap tagid conflict detected", opened.conflict.c_str(), "OK", static_cast<const char*>(nullptr));
  // With a detail map, the starting state is the detail tool, detail textures shown and highlights
  // hidden. The editor starts clean, because this setup is not an edit.
  if (opened.detailMap) {
    tool_ = MeshTool::DetailMap;
    view_.detailTextures = 1;
    view_.highlights = 0;
    // The overlay follows its switch from the start (it draws nothing while
    // no slot is highlighted anyway).
    renderPasses_[kPassHighlight].enabled = view_.highlights;
    rebuildSlotList();
    invalidate(false);
    setDirty(false);
  }
  makeChunkDrawings(document_.takeColorMap());
  setText(header->name);
  setDirty(dirty_);
  return true;
}

void MeshEdit::makeChunkDrawings(std::unique_ptr<ColorMapSource> colorMap) {
  chunkDrawings_.clear();
  colorMap_.reset();
  colorPlanes_.clear();
  shades_.reset();
  texturesToMake_ = 0;
  const bool gl = !IsHeadlessRendering();
  // With non-power-of-two textures, each chunk texture is one texel wider and taller than
  // kColorMapSide, for the border that repeats its neighbours' edge; otherwise it is exactly
  // kColorMapSide.
  textureSide_ = gl && HasNonPowerOfTwoTextures() ? kColorMapSide + 1 : kColorMapSide;
  // Without rendering nothing is kept and no drawings are made, so chunkTexture returns null for
  // every index.
  if (!gl) return;
  // A chunk the view never shows costs neither its bitmaps, its texels nor
  // an upload.
  shades_ = std::make_unique<ShadeTable>();
  BuildShadeTable(shades_.get(), colorMap->colorTable(), model_.mesh()->header);
  // colorPlanes_ holds one null pointer per bitmap; entries are filled as chunks need them.
  colorPlanes_.assign(colorMap->bitmapCount(), nullptr);
  colorMap_ = std::move(colorMap);
  for (size_t k = 0; k < model_.chunks().size(); ++k) chunkDrawings_.push_back(std::make_unique<ChunkDrawing>());
  texturesToMake_ = chunkDrawings_.size();
  // A model without chunks frees the colour map at once.
  if (!texturesToMake_) colorMap_.reset();
}

const GLTexture* MeshEdit::chunkTexture(size_t index) {
  if (index >= chunkDrawings_.size()) return nullptr;
  ChunkDrawing& drawing = *chunkDrawings_[index];
  if (!drawing.textureMade && colorMap_) {
    // The chunk's bitmaps and those of the chunks above and to the left,
    // whose last row and column its border repeats.
    const int columns = chunkColumns(), column = static_cast<int>(index) % columns;
    const int row = static_cast<int>(index) / columns;
    for (int r = row - 1; r <= row; ++r)
      for (int c = column - 1; c <= column; ++c) {
        if (r < 0 || c < 0) continue;
        // Chunk j owns bitmaps 2j and 2j+1. For example, with 4 columns chunk 5 is at row 1,
        // column 1, so chunks 0, 1, 4 and 5 are read: planes 0–3 and 8–11.
        const uint32_t j = static_cast<uint32_t>(r * columns + c);
        for (uint32_t k = 2 * j; k <= 2 * j + 1 && k < colorPlanes_.size(); ++k) colorPlanes_[k] = colorMap_->plane(k);
      }
    std::vector<uint8_t> texels;
    BuildChunkTexels(&texels, textureSide_, colorPlanes_, *shades_, columns, chunkRows(), static_cast<int>(index));
    drawing.texture.create(texels.data(), GL_RGB, textureSide_, textureSide_, 0, 0);
    drawing.textureMade = true;
    // Once the last chunk texture is made, its source data is dropped, and later calls only return
    // the textures already made.
    if (--texturesToMake_ == 0) {
      colorPlanes_.clear();
      shades_.reset();
      colorMap_.reset();
    }
  }
  return &drawing.texture;
}

// ---- saving ------------------------------------------------------------------------------

OpResult MeshEdit::save() {
  TerrainSaveQuestions ask;
  ask.overwriteUnreadable = [this](const char* text) { return confirmOverwrite(text); };
  ask.replaceChanged = [this](Tag* tag, const EntryStamp& read) { return confirmReplacingChangedFile(tag, read); };
  return document_.saveDetailMap(ask);
}

// ---- Codex listener ----------------------------------------------------------------------

void MeshEdit::onCodexEvent(void* userData, Archive*, Tag* tag, int32_t event) {
  // The listener is static; userData is the editor registered in the constructor.
  MeshEdit* self = static_cast<MeshEdit*>(userData);
  uint32_t id = kNoTagId;
  if (tag) {
    TagHeader header{};
    GetTagHeader(tag, &header);
    // Only dtex tags matter here. Without a tag, id stays kNoTagId.
    if (header.group != kDtexGroup) return;
    id = header.tagId;
  }
  bool refreshed = false;
  for (int k = 0; k < kMeshEditSlots; ++k) {
    DetailSlot& slot = self->slots_[k];
    // After archives are reordered every slot is checked. A held texture whose tag lost its source
    // is forgotten (refreshSlot with 1), and an empty slot whose tag can now be found is acquired
    // again.
    if (event == ArchivesReordered) {
      if (slot.texture && !TagHasSource(slot.texture->tag)) {
        self->refreshSlot(k, 1);
        refreshed = true;
      } else if (!slot.texture && FindTag(kDtexGroup, self->model_.slot(k).entry.tagId)) {
        self->refreshSlot(k, 0);
        refreshed = true;
      }
    } else if (self->model_.slot(k).entry.tagId == id) {
      // A removed tag empties the slot; any other event for that id acquires it again.
      self->refreshSlot(k, event == TagRemoved ? 1 : 0);
      refreshed = true;
    }
  }
  // One redraw covers all the slots refreshed above.
  if (refreshed) self->invalidate(false);
}

void RegisterMeshEditor() { RegisterTagEditor(kTerrainMeshGroup, MakeMeshEdit); }
