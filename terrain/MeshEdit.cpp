/*
 * Sets up the mesh editor window and loads, saves and reloads what it edits. readBody reads the
 * mesh, the colour-map collection, the media waves and the detail map, and buildChunks prepares
 * one drawing per chunk; chunkTexture makes a chunk's colour-map texture the first time it is
 * asked for, and releases the colour-map source, shade table and plane pointers once every chunk
 * has one. saveDetailMap writes the model's detail map under the colour map's id, asking before it
 * replaces a map that could not be read or changed on disk. onCodexEvent refreshes detail slots
 * whose texture tags appear or vanish.
 */
#include "terrain/MeshEdit.h"

#include <algorithm>
#include <cstring>

#include "codex/CodexIndex.h"
#include "codex/TagOperations.h"
#include "core/Log.h"
#include "core/StringUtil.h"
#include "images/Collection.h"
#include "images/ColorTableFile.h"
#include "platform/VarnGL.h"
#include "tagedit/BuiltInEditors.h"
#include "terrain/ColorMapSource.h"
#include "terrain/DtexTag.h"
#include "terrain/MediaType.h"
#include "terrain/TerrainBytes.h"
#include "toolkit/ListWindow.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/Render.h"
#include "toolkit/ToolkitPlatform.h"

#include <GL/gl.h>

namespace {

// Tag groups searched for the colour-map collection and for the media record.
constexpr uint32_t kCollectionGroup = MakeFourCC(".256");
constexpr uint32_t kMediaGroup = MakeFourCC("medi");

// The palette written when "res/dtex.act" cannot be read: 8 colours, 32 times.
const uint8_t kFallbackPalette[8][3] = {{255, 8, 51},  {221, 0, 230},  {42, 12, 255}, {0, 123, 255},
                                        {0, 246, 204}, {32, 255, 26}, {212, 242, 0}, {255, 120, 0}};

// Default waves of a mesh without media: columns, height, rows.
const float kDefaultAmplitude[3] = {0.1f, 0.1f, 0.2f};
const float kDefaultFrequency[3] = {0.5f, 0.5f, 1.0f};
// With this unit a stored frequency of 65536 is one full turn per phase step.
constexpr float kFrequencyUnit = 9.58738e-5f;  // 2 pi / 65536

TagEdit* MakeMeshEdit(Tag* tag) { return new MeshEdit(tag); }

}  // namespace

// The pass set-ups (MeshEditDraw.cpp), for the table of render passes.
void MeshSetupTerrainPass(int begin);
void MeshSetupHighlightPass(int begin);
void MeshSetupWireframePass(int begin);
void MeshSetupPointPass(int begin);

MeshEdit::MeshEdit(Tag* tag) : TagEdit(tag) {
  // Any change of the model marks the window dirty.
  model_.setChangeListener([this] { setDirty(1); });
  highlightColors = model_.highlightPalette();
  camera = MeshCamera();
  showInfo = 1;
  // When the palette file cannot be read, colour k takes fallback entry k % 8 (colour 9 takes the
  // second one) and the result is written, so it is read next time.
  if (!readHighlightPalette()) {
    uint8_t(*palette)[3] = model_.highlightPalette();
    for (int k = 0; k < 256; ++k) std::memcpy(palette[k], kFallbackPalette[k % 8], 3);
    WriteColorTable(kHighlightPalettePath, &palette[0][0], 256);
  }
  addFlags(kWinFocusable);
  // The listener gets this window as its user data; the destructor removes it.
  SetCodexListener(&MeshEdit::onCodexEvent, this, true);

  brushList = new ListWindow(kListIcons, kWinThickBorder | kWinResizable | kWinDarkBackground, this);
  brushList->setBorderEdges(1);
  brushList->setText("Brush List");
  brushList->setWidth(192);
  brushList->selectionChanged.connect(this, &MeshEdit::onSlotSelected);
  brushList->deleteRequested.connect(this, &MeshEdit::onSlotDeleteRequested);
  brushList->itemActivated.connect(this, &MeshEdit::onSlotActivated);

  materialName = "<none>";
  lastBrushX = lastBrushZ = -1;
  togglePalette(0);
  setFocus(0);

  const Rect frame{64, 64, 736, 536};
  setRect(&frame);

  // draw runs the enabled passes in the array's order for each chunk; only the terrain pass starts
  // enabled.
  renderPasses[kPassTerrain] = RenderPass{1, MeshSetupTerrainPass, &MeshEdit::drawTerrainCells};
  renderPasses[kPassHighlight] = RenderPass{0, MeshSetupHighlightPass, &MeshEdit::drawHighlightCells};
  renderPasses[kPassWireframe] = RenderPass{0, MeshSetupWireframePass, &MeshEdit::drawWireframeCells};
  renderPasses[kPassCentres] = RenderPass{0, MeshSetupPointPass, &MeshEdit::drawTriangleCentres};
  tickBase = ToolkitTime();
}

MeshEdit::~MeshEdit() {
  SetCodexListener(&MeshEdit::onCodexEvent, this, false);
  // Gives back the detail textures the slots hold.
  for (DetailSlot& slot : slots) {
    if (slot.texture) DtexResources().release(slot.texture);
    slot.texture = nullptr;
  }
}

bool MeshEdit::readHighlightPalette() {
  uint8_t rgb[768];
  uint32_t count = 0;
  // On failure the model's palette is untouched and the constructor writes the fallback.
  if (!ReadColorTable(kHighlightPalettePath, rgb, &count)) return false;
  std::memcpy(model_.highlightPalette(), rgb, sizeof rgb);
  return true;
}

void MeshEdit::onResized() {
  if (!brushList) return;
  // Keeps the brush list against the right edge at the full client height.
  const int w = brushList->frameWidth();
  brushList->setBounds(clientWidth() - w, 0, w, clientHeight());
}

Window* MeshEdit::onFocusGained(Window*, int how) {
  invalidate(false);
  return how == 1 ? FocusSwallowPress() : nullptr;
}

// Saving writes the detail map only; the mesh itself is not written here.
bool MeshEdit::save() { return saveDetailMap(); }

// ---- loading -----------------------------------------------------------------------------

bool MeshEdit::readBody(FILE* stream, TagHeader* header) {
  auto read = std::make_unique<TerrainMesh>();
  if (!ReadTerrainMesh(*read, stream, *header)) return false;
  // Rejected before setMesh, so a mesh that is too large leaves the model as it was.
  if (read->header.chunkColumns > kMaxMeshChunkColumns || read->header.chunkRows > kMaxMeshChunkRows) {
    ShowErrorBox("The mesh has %d x %d chunks; the editor takes at most %d x %d.", read->header.chunkColumns,
                 read->header.chunkRows, kMaxMeshChunkColumns, kMaxMeshChunkRows);
    return false;
  }
  // Header values are copied before the mesh is moved into the model.
  colorMapId = read->header.colorMapId;
  const uint32_t mediaId = read->header.mediaId;
  model_.setMesh(std::move(read));

  auto colorMap = std::make_unique<ColorMapSource>();
  // Only a missing or unreadable colour map fails the load; media and detail maps fall back.
  if (!loadColorMap(colorMapId, colorMap.get())) return false;
  loadMedia(mediaId);
  loadDetailMap(colorMapId);
  if (!buildChunks(std::move(colorMap))) return false;
  setText(header->name);
  setDirty(dirty_);
  return true;
}

bool MeshEdit::loadColorMap(uint32_t collectionId, ColorMapSource* colorMap) {
  Tag* tag = FindTag(kCollectionGroup, collectionId);
  if (!tag) return false;
  FILE* stream = nullptr;
  TagHeader header{};
  // OpenTag reports failure by leaving the stream null.
  OpenTag(&stream, tag, &header);
  if (!stream) return false;
  const bool ok = colorMap->open(stream, header);
  // Closed before the result is checked, so the tag is closed on both paths.
  CloseTag(tag);
  if (!ok) return false;
  colorMapName = TagHeaderName(header);
  return true;
}

void MeshEdit::loadMedia(uint32_t mediaId) {
  MediaType media{};
  bool read = false;
  if (Tag* tag = FindTag(kMediaGroup, mediaId)) {
    FILE* stream = nullptr;
    TagHeader header{};
    OpenTag(&stream, tag, &header);
    if (stream) {
      // A body shorter than one record is refused before any seek.
      const bool whole = header.size >= kMediaRecordSize;
      read = whole && std::fseek(stream, static_cast<long>(header.dataOffset), SEEK_SET) == 0 &&
             ReadMediaTypes(&media, stream, 1) != 0;
      CloseTag(tag);
      // Damaged media only cost the animation its true waves.
      if (!read) {
        const std::string name = TagHeaderName(header), id = FourCCToSpacedText(header.tagId).c_str();
        if (!whole)
          LogToChannel(kLogWarning, kMeshEditChannel,
                       "WARNING: the media tag '%s' (%s) holds %u bytes, less than the %u of a media record; the "
                       "default waves are used.\n",
                       name.c_str(), id.c_str(), static_cast<unsigned>(header.size),
                       static_cast<unsigned>(kMediaRecordSize));
        else
          LogToChannel(kLogWarning, kMeshEditChannel,
                       "WARNING: the media tag '%s' (%s) could not be read; the default waves are used.\n",
                       name.c_str(), id.c_str());
      }
    }
  }
  if (read) {
    // The record holds x (columns), y (rows), z (height); the editor keeps
    // columns, height, rows.
    const int order[3] = {0, 2, 1};
    for (int i = 0; i < 3; ++i) {
      // Example: a stored amplitude of 256 becomes 0.5.
      waveAmplitude[i] = media.amplitude[order[i]] / 512.0f;
      waveFrequency[i] = media.frequency[order[i]] * kFrequencyUnit;
    }
  } else {
    for (int i = 0; i < 3; ++i) {
      waveAmplitude[i] = kDefaultAmplitude[i];
      waveFrequency[i] = kDefaultFrequency[i];
    }
  }
  // The maximum is taken before the height is scaled, and widens culling while waves run. The
  // height amplitude is then in raw height units, which draw scales by 1/512: 0.1 becomes 51.2.
  maxWaveAmplitude = std::max({waveAmplitude[0], waveAmplitude[1], waveAmplitude[2]});
  waveAmplitude[1] *= 512.0f;
}

bool MeshEdit::buildChunks(std::unique_ptr<ColorMapSource> colorMap) {
  model_.buildChunks();
  chunkDrawings_.clear();
  colorMap_.reset();
  colorPlanes_.clear();
  shades_.reset();
  texturesToMake_ = 0;
  const bool gl = !IsHeadlessRendering();
  // A 257-texel side, with one border texel, needs non-power-of-two textures; otherwise 256.
  textureSide = gl && HasNonPowerOfTwoTextures() ? kColorMapSide + 1 : kColorMapSide;
  // Headless: no drawings, no shade table and nothing left to make.
  if (!gl) return true;
  // A chunk the view never shows costs neither its bitmaps, its texels nor
  // an upload.
  shades_ = std::make_unique<ShadeTable>();
  BuildShadeTable(shades_.get(), colorMap->colorTable(), model_.mesh()->header);
  colorPlanes_.assign(colorMap->bitmapCount(), nullptr);
  colorMap_ = std::move(colorMap);
  // One drawing per chunk, in chunk order.
  for (size_t k = 0; k < model_.chunks().size(); ++k) chunkDrawings_.push_back(std::make_unique<ChunkDrawing>());
  texturesToMake_ = chunkDrawings_.size();
  // With no chunks nothing will ask for the planes, so the source is dropped at once.
  if (!texturesToMake_) colorMap_.reset();
  return true;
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
        const uint32_t j = static_cast<uint32_t>(r * columns + c);
        // Bounded by the collection's bitmap count; missing planes stay null and give black
        // texels.
        for (uint32_t k = 2 * j; k <= 2 * j + 1 && k < colorPlanes_.size(); ++k) colorPlanes_[k] = colorMap_->plane(k);
      }
    std::vector<uint8_t> texels;
    BuildChunkTexels(&texels, textureSide, colorPlanes_, *shades_, columns, chunkRows(), static_cast<int>(index));
    drawing.texture.create(texels.data(), GL_RGB, textureSide, textureSide, 0, 0);
    drawing.textureMade = true;
    // The last texture made frees the sources every texture was made from.
    if (--texturesToMake_ == 0) {
      colorPlanes_.clear();
      shades_.reset();
      colorMap_.reset();
    }
  }
  return &drawing.texture;
}

void MeshEdit::loadDetailMap(uint32_t collectionId) {
  // Cleared first, so an early return leaves no stamp from an earlier load.
  detailMapStamp_ = EntryStamp{};
  Tag* tag = FindTag(kDetailMapGroup, collectionId);
  if (!tag || !model_.mesh()) return;
  auto map = std::make_unique<DetailMap>();
  FILE* stream = nullptr;
  TagHeader header{};
  OpenTag(&stream, tag, &header);
  if (!stream) return;
  std::vector<uint8_t> body;
  const bool whole = terrain::ReadTagBodyBytes(stream, header, &body);
  const bool read = whole && map->readBody(body.data(), body.size(), header.version);
  // Stamp of the read, compared on save to notice a file changed outside the editor.
  detailMapStamp_ = TagReadStamp(tag);
  CloseTag(tag);
  if (!read) {
    // The editor opens without it; the file stays as it is until a save
    // that the user agreed to replaces it.
    unreadableDetailMap = TagHeaderName(header);
    char why[128];
    if (!whole)
      std::snprintf(why, sizeof why, "its body is shorter than the %u bytes its header gives",
                    static_cast<unsigned>(header.size));
    else if (header.version != 1 && header.version != 2)
      std::snprintf(why, sizeof why, "its version %u is not 1 or 2", static_cast<unsigned>(header.version));
    else
      std::snprintf(why, sizeof why, "its %u bytes do not decode as a version %u detail map",
                    static_cast<unsigned>(body.size()), static_cast<unsigned>(header.version));
    LogToChannel(kLogWarning, kMeshEditChannel,
                 "WARNING: the detail map '%s' (%s) could not be read: %s. The mesh opens without a detail map.\n",
                 unreadableDetailMap.c_str(), FourCCToSpacedText(header.tagId).c_str(), why);
    return;
  }
  // When the model refuses the map, unreadableDetailMap stays empty, so saveDetailMap asks no
  // overwrite question for this tag.
  if (!model_.takeDetailMap(*map)) {
    char text[1024];
    std::snprintf(text, sizeof text,
                  "WARNING: A the dmap tag %.31s (%s) matches this color map, but its dimensions do not match. If "
                  "you edit and save the dmap on this mesh, it will overwrite the existing file, and the meshes "
                  "which used that dmap will no longer have working detail textures.",
                  header.name, FourCCToSpacedText(header.tagId).c_str());
    ShowMessageBox("dmap tagid conflict detected", text, "OK", static_cast<const char*>(nullptr));
    return;
  }
  // Tool 1 is the brush tool that drawBrushOutline and infoText go by.
  tool = 1;
  showDetailTextures = 1;
  showHighlights = 0;
  // The overlay follows its switch from the start (it draws nothing while
  // no slot is highlighted anyway).
  renderPasses[kPassHighlight].enabled = showHighlights;
  rebuildSlotList();
  invalidate(false);
  setDirty(0);
}

// ---- saving ------------------------------------------------------------------------------

bool MeshEdit::saveDetailMap() {
  if (!model_.layersAllocated() || !model_.mesh()) return false;
  TagHeader header{};
  CopyStringLimited(header.name, colorMapName.c_str(), sizeof header.name);
  Tag* tag = FindTag(kDetailMapGroup, colorMapId);
  // Asks only when the tag exists and could not be read at load.
  if (tag && !unreadableDetailMap.empty()) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "The detail map '%s' could not be read when this mesh was opened. Saving replaces it with the "
                  "detail map being edited here. Overwrite it?",
                  unreadableDetailMap.c_str());
    if (!confirmOverwrite(text)) return false;
  }
  if (!tag) tag = CreateTag(kDetailMapGroup, colorMapId, colorMapName.c_str(), &header, false);
  if (!tag) return false;
  FILE* stream = nullptr;
  OpenTagForWriting(&stream, tag, &header, nullptr);
  if (!stream) return false;
  // Declining ends the write with a false result, and the commit's result is returned.
  if (!confirmReplacingChangedFile(tag, detailMapStamp_)) return CommitTagWrite(tag, &header, false);
  const std::unique_ptr<DetailMap> map = model_.makeDetailMap();
  const bool ok = map && map->write(stream, &header);
  // Saved only when both the map's write and the commit succeed.
  const bool saved = CommitTagWrite(tag, &header, ok) && ok;
  if (saved) {
    unreadableDetailMap.clear();
    // Later saves compare against this write's stamp.
    detailMapStamp_ = TagLocalFileStamp(tag);
  }
  return saved;
}

// ---- Codex listener ----------------------------------------------------------------------

void MeshEdit::onCodexEvent(void* userData, Archive*, Tag* tag, int32_t event) {
  MeshEdit* self = static_cast<MeshEdit*>(userData);
  uint32_t id = kNoTagId;
  if (tag) {
    TagHeader header{};
    GetTagHeader(tag, &header);
    // Only detail texture tags matter; events with no tag keep kNoTagId and match no slot unless
    // the archives were reordered.
    if (header.group != kDtexGroup) return;
    id = header.tagId;
  }
  bool refreshed = false;
  for (int k = 0; k < kMeshEditSlots; ++k) {
    DetailSlot& slot = self->slots[k];
    // After a reorder, a slot whose texture tag lost its source is refreshed with 1 and a slot
    // without a texture whose tag is now found with 0.
    if (event == ArchivesReordered) {
      if (slot.texture && !TagHasSource(slot.texture->tag)) {
        self->refreshSlot(k, 1);
        refreshed = true;
      } else if (!slot.texture && FindTag(kDtexGroup, self->model_.slot(k).entry.tagId)) {
        self->refreshSlot(k, 0);
        refreshed = true;
      }
    } else if (self->model_.slot(k).entry.tagId == id) {
      // A removed tag refreshes with 1, any other event with 0.
      self->refreshSlot(k, event == TagRemoved ? 1 : 0);
      refreshed = true;
    }
  }
  if (refreshed) self->invalidate(false);
}

// Registers the editor for terrain mesh tags.
void AddMeshEditor() { AddBuiltInEditor(kTerrainMeshGroup, MakeMeshEdit); }
