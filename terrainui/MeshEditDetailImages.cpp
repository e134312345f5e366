// MeshEdit: the tools-menu commands that move a detail layer to and from an
// 8-bit image (one 8 x 8 block a grid position, see DetailLayerImage.h), and
// the import of the highlight palette.
#include <cstring>
#include <string>

#include "images/DiskFile.h"
#include "images/ColorTable.h"
#include "imageui/FileChooser.h"
#include "images/Image.h"
#include "platform/NativeDialogs.h"
#include "terrain/DetailLayerImage.h"
#include "terrainui/MeshEdit.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ResultBox.h"

namespace {

// Exposes the chosen layer's cell storage, dimensions and element shift without copying them. The
// view points into the layer's vector, so it is good only while that vector is not reallocated.
DetailLayerView LayerView(MeshEdit* editor, bool perTriangle) {
  TerrainEditModel& model = editor->model();
  DetailPatch* layer = perTriangle ? model.triangleLayer() : model.vertexLayer();
  DetailLayerView view;
  view.cells = layer->cells.data();
  view.layerColumns = layer->width;
  view.layerRows = layer->height;
  view.elementShift = layer->elementShift;
  return view;
}

// A colour map named "Lake" gives "Lake triangle detail" or "Lake vertex detail".
std::string DefaultName(const MeshEdit* editor, bool perTriangle) {
  return editor->document().colorMapName() + (perTriangle ? " triangle detail" : " vertex detail");
}

// Returns silently without allocated layers or a mesh, or when the save dialog is cancelled. Build
// writes the layer into file.image using the mesh's vertex dimensions and the highlight palette.
// The file is saved only when Build succeeded, and otherwise the file's save failure is reported.
// Both outcomes go through ShowResult.
void ExportDetails(MeshEdit* editor, bool perTriangle) {
  const TerrainEditModel& model = editor->model();
  if (!model.layersAllocated() || !model.mesh()) return;
  DiskFile file(DefaultName(editor, perTriangle));
  if (!ChooseFileToSave(perTriangle ? "Export Per-Triangle Details" : "Export Per-Vertex Details", &file,
                        kFileKindImage, nullptr))
    return;
  const OpResult saved = DetailLayerImage::Build(LayerView(editor, perTriangle), model.mesh()->vertexColumns,
                                                 model.mesh()->vertexRows, &model.highlightPalette()[0][0], &file.image)
                             ? file.save()
                             : OpResult::Failed(file.saveFailure());
  ShowResult(saved, "Unable to write the image");
}

// Order matters here. Load checks the image against the mesh dimensions, and on failure returns
// before the model is touched. Only after that are history, layers and palette changed.
void ImportDetails(MeshEdit* editor, bool perTriangle) {
  TerrainEditModel& model = editor->model();
  if (!model.layersAllocated() || !model.mesh()) return;
  const char* title = perTriangle ? "Import Per-Triangle Details" : "Import Per-Vertex Details";
  // The open dialog without the chooser's own probe: the checks below give
  // this command's messages, in their order.
  FileKindEntry* kind = GetFileKindEntry(kFileKindImage);
  std::string path = DefaultName(editor, perTriangle);
  if (!kind || OsOpenFile(title, &kind->filters, nullptr, &path, nullptr) != DialogResult::kOk) return;
  DiskFile file(path);
  file.kind = kFileKindImage;
  const int columns = model.mesh()->vertexColumns, rows = model.mesh()->vertexRows;
  const OpResult loaded = DetailLayerImage::Load(&file, columns, rows, perTriangle);
  if (loaded.failed()) {
    ShowResult(loaded);
    return;
  }
  // Flips the image vertically in place before Apply reads its rows.
  MirrorRows(file.image.pixels, int(file.image.width), int(file.image.height));
  // Cleared before the layers change, so undo cannot step back across the import.
  model.clearHistory();
  bool locked[kMeshEditSlots];
  // Apply leaves a locked slot's cells alone unless the brush's overrideLocks is set.
  for (int k = 0; k < kMeshEditSlots; ++k) locked[k] = model.slot(k).locked;
  const bool perfect = DetailLayerImage::Apply(file.image.pixels, columns, rows, LayerView(editor, perTriangle),
                                               locked, model.brush().overrideLocks);
  // A greyscale image has no colour table of its own: the highlight colours
  // stay as they are instead of turning into a grey ramp or black.
  if (file.image.format == kFormatColorIndex && file.image.palette && file.image.paletteCount > 0) {
    // 768 bytes is 256 entries of 3 bytes. Entries past paletteCount stay zero.
    uint8_t colours[768] = {};
    std::memcpy(colours, file.image.palette->bytes(), size_t(file.image.paletteCount) * 3);
    editor->setHighlightPalette(colours);
  }
  model.commitLayers();
  editor->invalidate(false);
  if (!perfect)
    ShowMessageBox("Partial Success", "The map wasn't 100% perfect, so please carefully check the results.", "OK",
                   static_cast<const char*>(nullptr));
}

}  // namespace

void ExportTriangleDetails(MeshEdit* editor) { ExportDetails(editor, true); }
void ExportVertexDetails(MeshEdit* editor) { ExportDetails(editor, false); }
void ImportTriangleDetails(MeshEdit* editor) { ImportDetails(editor, true); }
void ImportVertexDetails(MeshEdit* editor) { ImportDetails(editor, false); }

// count is filled but not used. The palette is replaced only when ImportColorTable succeeds, and
// entries it leaves unfilled are zero.
void MeshEdit::importHighlightPalette() {
  uint8_t colours[768] = {};
  uint32_t count = 0;
  if (ImportColorTable("colors", colours, &count)) setHighlightPalette(colours);
}
