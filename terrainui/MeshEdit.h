// MeshEdit: the editor of map meshes ('mesh' tags). It shows the mesh in 3D,
// coloured by its colour-map collection and animated where liquid covers
// it, and edits the mesh's detail map: the 'dmap' tag whose id is the
// colour-map collection's id. The mesh itself is never written; saving
// writes the detail map, creating the 'dmap' tag when it does not exist.
//
// What is edited (mesh, chunks' cell codes, layers, slots, brush, painting,
// fills, undo) is the TerrainEditModel of a TerrainDocument, which reads the
// tags and writes the detail map; this window shows what opening and saving
// tell, draws the model and turns input into calls on it. The class is split over
// several files:
//   MeshEdit.cpp          construction, opening, saving, Codex listener, layout
//   MeshEditSlots.cpp     the brush list and the slot textures
//   MeshEditView.cpp      camera keys, frame tick, mouse, wheel, brush pick
//   MeshEditDraw.cpp      projection, culling, the four render passes, info text
//   MeshEditCommands.cpp  key commands and the tools menu
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tagedit/TagEdit.h"
#include "terrain/DetailMap.h"
#include "terrain/DetailPatch.h"
#include "terrain/MeshCamera.h"
#include "terrain/MeshChunk.h"
#include "terrain/MeshChunkBatches.h"
#include "terrain/TerrainDocument.h"
#include "terrain/TerrainEditModel.h"
#include "terrain/TerrainMesh.h"
#include "terrain/ViewFrustum.h"
#include "terrainui/DtexTextures.h"
#include "toolkit/GLTexture.h"

struct Archive;
class ColorMapSource;
class DtexTag;
class ListWindow;
struct ListItem;
class MeshEdit;

constexpr int kMeshEditSlots = kDetailMapSlots;
// The brush radius in grid units: its limits and the step of a key or a
// wheel notch.
constexpr float kMinBrushRadius = 0.2f;
constexpr float kMaxBrushRadius = 10.0f;
constexpr float kBrushRadiusStep = 0.2f;
// The highlight palette shared by every mesh editor and kept between runs.
constexpr const char* kHighlightPalettePath = "res/dtex.act";
// Log channel of the warnings about damaged media and detail maps.
constexpr const char* kMeshEditChannel = "Mesh Editor";

// What the window keeps of one of the 128 detail-texture slots (the rest is
// the model's TerrainSlot).
struct DetailSlot {
  float uScale = 0;  // brushScale / texture width: repetitions per grid unit
  float vScale = 0;
  DtexTag* texture = nullptr;  // one reference in the detail-texture cache, or null
  ListItem* row = nullptr;     // the slot's row in the brush list
};

// What the window draws a chunk with: its colour-map texture, 257 or 256
// texels a side, made when the chunk is first drawn, and its terrain's
// vertex arrays, remade when the chunk or a slot's scales change.
struct ChunkDrawing {
  GLTexture texture;
  bool textureMade = false;
  MeshChunkBatches batches;
};

// One render pass: its switch, its GL set-up (1 before, 0 after) and its
// cell drawing over x0..x1 - 1, y0..y1 - 1 of a chunk.
struct RenderPass {
  bool enabled = false;
  void (*setup)(int begin) = nullptr;
  void (MeshEdit::*drawCells)(const MeshChunk& chunk, int x0, int y0, int x1, int y1) = nullptr;
};

// What the view shows; the keys and the tools menu switch them.
struct MeshViewSwitches {
  bool info = true;  // the info text
  bool wireframe = false;
  bool detailTextures = false;
  bool highlights = false;  // the highlight overlay
  bool animateMedia = false;
};

// One corner of a cell: position (waves applied) and colour-map coordinates.
struct CornerVertex {
  float position[3];
  float u, v;
  int column, row;
};

CornerVertex CornerOf(const MeshEdit& editor, const MeshChunk& chunk, int c, int r);

// Sets texture unit 1 (made active) to modulate the colour by the detail texture, x2.
void MeshSetUpDetailCombine();

enum MeshRenderPassIndex : int { kPassTerrain = 0, kPassHighlight = 1, kPassWireframe = 2, kPassCentres = 3 };
enum MeshHighlightMode : int { kHighlightTextureIndex = 0, kHighlightReflectivity = 1, kHighlightTerrainType = 2 };
// What the left button does: nothing, or paint the detail map.
enum class MeshTool : int32_t { None, DetailMap };

// Tools-menu command ids.
enum MeshToolCommand : int {
  kMeshNoTool = 0,
  kMeshDetailMapTool = 1,
  kMeshNewBlank = 2,
  kMeshNewFromTerrain = 3,
  kMeshExportVertex = 4,
  kMeshImportVertex = 5,
  kMeshExportTriangle = 6,
  kMeshImportTriangle = 7,
  kMeshImportClut = 8,
  kMeshToggleInfo = 9,
  kMeshTogglePalette = 10,
  kMeshToggleWireframe = 11,
  kMeshToggleDetail = 12,
  kMeshToggleHighlight = 13,
  kMeshToggleBrushShape = 14,
  kMeshToggleTriangleMode = 15,
  kMeshToggleAnimation = 16,
  kMeshNextHighlightMode = 17,
};

// One entry of the tools menu: text, command, enabled, and whether it opens
// or closes the "Switch Tool" submenu (1 opens, 2 inside it, 0 top level);
// a null text is a separator.
struct MeshMenuEntry {
  const char* text;
  int command;
  bool enabled;
  int level;
};

// The 16 terrain-type colours of the "Terrain Type" highlight mode.
extern const uint8_t kTerrainTypeColors[16][3];

class MeshEdit : public TagEdit {
 public:
  // ---- construction (MeshEdit.cpp) ------------------------------------------------------
  explicit MeshEdit(Tag* tag);
  ~MeshEdit() override;

  const char* className() const override { return "MeshEdit"; }
  // Docks the brush list along the right edge.
  void onResized() override;
  // Invalidates; a focus that came by a mouse press swallows that press.
  Window* onFocusGained(Window* oldFocus, FocusCause how) override;
  // Saves the document's detail map. Replacing a map that could not be read
  // at open, or a file that another program replaced since it was read,
  // asks first; "Don't Overwrite" cancels the save.
  OpResult save() override;
  // Opens the document: the mesh, its colour map, media and detail map.
  // False (the framework shows its load error) for a mesh, colour map or
  // chunk grid the editor cannot take. Media or a detail map that cannot be
  // read only log a warning: the default waves, or no detail map, are used;
  // a detail map of another size warns with a message box.
  bool readBody(FILE* stream, TagHeader* header) override;

  static void onCodexEvent(void* userData, Archive* archive, Tag* tag, int32_t event);

  // The info text as drawn (MeshEditDraw.cpp).
  std::string infoText() const;
  // The info text with the brush at (x, z).
  std::string infoTextAt(float x, float z) const;
  int32_t chunkColumns() const { return model_.chunkColumns(); }
  int32_t chunkRows() const { return model_.chunkRows(); }
  // What is edited.
  TerrainEditModel& model() { return model_; }
  const TerrainEditModel& model() const { return model_; }
  const TerrainDocument& document() const { return document_; }

  // ---- slots and the brush list (MeshEditSlots.cpp) --------------------------------------
  // "New Detail Map (Blank)": every layer 0, the undo history cleared, the
  // highlight palette read again; the slots keep their textures.
  void newBlankDetailMap();
  // Re-acquires all slot textures (clearing locks and highlights) and rows.
  void rebuildSlotList();
  // Re-acquires one slot's texture (none when forget is 1) and its scales.
  void refreshSlot(int slot, int forget);
  // Sets the row's icon and text colour from the slot's lock and highlight
  // (MeshEditSlots.cpp, with the rest of the brush list).
  void updateSlotRow(int slot);
  // The row text: " %.3d ~ " and the texture's description and name, "<no
  // tag>", or "'id' <not found>".
  std::string slotText(int slot) const;
  void setSlotText(int slot);
  // Takes 256 colours as the highlight palette, writes the first 128 to
  // "res/dtex.act" and refreshes every slot.
  void setHighlightPalette(const uint8_t colours[768]);
  // The brush list's signals.
  void onSlotSelected();
  void onSlotDeleteRequested();
  void onSlotActivated(ListItem* row);
  // Edits a slot's colour only, or its whole entry; true when it changed.
  bool editSlot(int slot, bool colourOnly);
  // Shift- and Ctrl-clicks on the brush list's rows.
  int handleEvent(Window* target, int type, Event* event) override;
  // Brush scale of a slot (see the model) and the slot's texture scales.
  void setBrushScale(int slot, int scale);
  // Reads "res/dtex.act" into the highlight palette; false when it cannot.
  bool readHighlightPalette();
  // The GL texture of slot k's detail texture, made now when its pixels
  // changed; null for slot 0 and a slot without texture.
  GLTexture* slotTexture(int k);

  // ---- camera, frame and mouse (MeshEditView.cpp) ----------------------------------------
  void onFrame() override;
  void onMouseButton(Event* event) override;
  void onWheel(Event* event) override;
  // One step of keyboard camera motion; nothing before the first key event.
  bool stepCamera();
  // The width the brush list takes from the 3-D view (0 while hidden).
  int paletteWidth() const;

  // ---- drawing (MeshEditDraw.cpp) ----------------------------------------------------------
  void draw() override;
  void cullChunks(const float rot[16]);
  // False when no pixel of the chunk can fall inside the pass being drawn.
  bool chunkReachesPass(const MeshChunk& chunk, const float model[16], const float projection[16]) const;
  // Moves a liquid vertex (flag 0x0400) by the waves while media animate.
  void waveVertex(int column, int row, float position[3]) const;
  void drawTerrainCells(const MeshChunk& chunk, int x0, int y0, int x1, int y1);
  void drawHighlightCells(const MeshChunk& chunk, int x0, int y0, int x1, int y1);
  void drawWireframeCells(const MeshChunk& chunk, int x0, int y0, int x1, int y1);
  void drawTriangleCentres(const MeshChunk& chunk, int x0, int y0, int x1, int y1);
  // Asks for the redraw of a brush moved without painting: the screen
  // bounds of the outline shown and of the one the next frame draws, and
  // the info text's lines that change; the whole view where they cannot be
  // told (nothing drawn yet, or an outline reaching behind the eye).
  void invalidateBrush();

  // ---- key commands and tools menu (MeshEditCommands.cpp) --------------------------------
  int onKey(Event* event) override;
  // The entries of the tools menu in the editor's present state.
  std::vector<MeshMenuEntry> toolsMenuEntries() const;
  // Pops the tools menu up; true when a command was chosen.
  bool showToolsMenu(Event* event);
  // Runs a tools-menu command (-1: dismissed, only the tool is set again).
  void runToolCommand(int command);
  void setTool(MeshTool tool);
  // Shows (Set), hides (Clear) or toggles the brush list; it shows only with
  // the detail-map tool and a detail map.
  void togglePalette(StateChange change);
  // "New Detail Map (From Terrain)": the terrain types dialog, then every
  // vertex takes the slot of its terrain type + 1; true when made.
  bool newDetailMapFromTerrain();
  // "Import Highlight CLUT".
  void importHighlightPalette();

  // ---- what the view shows (for the tests and benchmarks) -----------------------------------------
  const DetailSlot& slot(int k) const { return slots_[k]; }
  ListWindow* brushList() const { return brushList_; }
  // The brush's slot as its row in the brush list shows it.
  const char* materialName() const { return materialName_; }
  MeshCamera& camera() { return camera_; }
  const MeshViewSwitches& view() const { return view_; }
  // Sets the switches and the render passes that follow them.
  void setView(const MeshViewSwitches& view);
  bool passEnabled(int pass) const { return renderPasses_[pass].enabled; }
  MeshTool tool() const { return tool_; }
  int highlightMode() const { return highlightMode_; }
  // The cells the last frame drew.
  int cellsRendered() const { return cellsRendered_; }
  // The 60 Hz ticks of camera and liquid so far; the liquid's phase follows them.
  int tickCount() const { return frame_.tickCount; }
  // Counts the ticks from the present time on, from tickCount.
  void restartTicks(int tickCount);
  // True once a key event reached the editor: the camera keys move it from then on.
  bool keyboardUsed() const { return frame_.keyboardUsed; }
  // 257 or 256 texels a chunk.
  int textureSide() const { return textureSide_; }
  // The colour-map texture of chunk `index`, made now when it was not yet
  // (null before the chunks are made).
  const GLTexture* chunkTexture(size_t index);
  // True once the texture of chunk `index` is made.
  bool chunkTextureMade(size_t index) const {
    return index < chunkDrawings_.size() && chunkDrawings_[index]->textureMade;
  }

 protected:
  // For a view that draws a pass its own way.
  RenderPass& renderPass(int pass) { return renderPasses_[pass]; }
  void countCellRendered() { ++cellsRendered_; }

 private:
  // The mouse over the view and the brush it moves.
  struct MouseState {
    int32_t x = 0, y = 0;  // in the client area
    bool down = false;     // the left button is held
    bool inside = false;   // over the 3-D view
    bool brushMoved = false;
    int32_t pressModifiers = 0;  // of the last press
    float lastBrushX = -1, lastBrushZ = -1;
    bool brushRedraw = false;  // moved without painting: only the brush is redrawn
  };
  // The fixed 60 Hz ticks and the redraws they ask for.
  struct FrameTicks {
    double tickBase = 0;  // the time ticksDone count from
    int32_t ticksDone = 0;
    int32_t tickCount = 0;
    bool needsRedraw = false;
    bool keyboardUsed = false;
  };

  TerrainDocument document_;
  TerrainEditModel& model_ = document_.model();
  const MeshWaves& waves_ = document_.waves();
  // The slots as the brush list shows them.
  DetailSlot slots_[kMeshEditSlots];
  ListWindow* brushList_ = nullptr;
  const char* materialName_ = "<none>";
  // View switches and the passes that draw them.
  MeshViewSwitches view_;
  RenderPass renderPasses_[4];
  // The tool: 0 none, 1 the detail-map tool.
  MeshTool tool_ = MeshTool::None;
  // The highlight mode and the colours the overlay tints with.
  int32_t highlightMode_ = kHighlightTextureIndex;
  const uint8_t (*highlightColors_)[3] = nullptr;
  // The mouse.
  MouseState mouse_;
  // The camera, its frustum and the frame's ticks.
  MeshCamera camera_;
  ViewFrustum frustum_;
  FrameTicks frame_;
  int32_t cellsRendered_ = 0;
  int32_t textureSide_ = kColorMapSide;
  std::vector<std::unique_ptr<ChunkDrawing>> chunkDrawings_;  // one per chunk of the model
  DtexTextures slotTextures_;  // the GL textures of the slots' detail textures
  // What the chunk textures not yet made are made from; dropped once all are.
  std::unique_ptr<ColorMapSource> colorMap_;
  std::vector<const uint8_t*> colorPlanes_;  // the planes read so far, null for the others
  std::unique_ptr<ShadeTable> shades_;
  size_t texturesToMake_ = 0;
  std::vector<uint16_t> visible_;  // scratch: the indices of a partly visible chunk's cells
  // The matrices of the last frame drawn (valid once one was drawn), for
  // finding where the brush outline will be drawn before drawing it.
  float drawnModel_[16] = {}, drawnProjection_[16] = {};
  bool drawnValid_ = false;
  // Screen area holding every outline pixel on screen (empty for none).
  Rect outlineArea_ = {};
  // The brush position the screen shows or, once invalidated, will show.
  float shownBrushX_ = -1, shownBrushZ_ = -1;
  // Brings the chunk's arrays up to date and moves its liquid corners.
  MeshChunkBatches& chunkBatches(const MeshChunk& chunk, int x1, int y1, bool detail);
  // Releases slot k's texture reference, and its GL texture when no other
  // slot (nor next, the slot's new texture) holds the resource.
  void releaseSlotTexture(int k, const DtexTag* next);
  // Makes the chunks' drawing records; their textures are made from the
  // colour map, kept until then, as each chunk is first drawn.
  void makeChunkDrawings(std::unique_ptr<ColorMapSource> colorMap);
  void pickBrush(const float model[16], const float projection[16]);
  // A press at p (screen coordinates) over the view: the mouse and the
  // brush are taken there, the brush from the last drawn frame.
  void pickBrushAtPress(Point p);
  // The detail-map tool's step of a frame, also taken at a press: a fill,
  // or a stroke begun, continued or ended, as the button says.
  void paintStep();
  // The grid position (column, row) at that depth under the mouse, each -1
  // off the grid.
  void gridUnderMouse(float depth, const float model[16], const float projection[16], float* x, float* z) const;
  // The depth buffer's value under the mouse.
  float depthUnderMouse() const;
  // True when the brush outline is drawn with the brush at (x, z).
  bool outlineShownAt(float x, float z) const;
  // The points of the outline's line loop around (x, z), on the terrain.
  void outlinePoints(float x, float z, std::vector<float>* xyz) const;
  // The screen rectangle the outline around (x, z) draws in, projected with
  // the last frame's matrices and grown for the line's width, within the
  // client area; false when it reaches behind the near plane.
  bool outlineBounds(float x, float z, Rect* out) const;
  // The screen rectangle of the lines that differ between two info texts
  // (empty when none does).
  Rect infoChange(const std::string& shown, const std::string& next) const;
  void drawBrushOutline();
  void drawInfo();
};

// The tools-menu commands that export a detail layer to an image and import
// it back (MeshEditDetailImages.cpp).
void ExportTriangleDetails(MeshEdit* editor);
void ExportVertexDetails(MeshEdit* editor);
void ImportTriangleDetails(MeshEdit* editor);
void ImportVertexDetails(MeshEdit* editor);

// Registers MeshEdit for 'mesh' (RegisterTagEditor).
void RegisterMeshEditor();
