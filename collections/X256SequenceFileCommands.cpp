// The grid's context menu of a sequence editor: the whole sequence filled
// from image files or a plate, its alpha replaced from grey files or an
// alpha plate, or written out as files or a plate. The image work is
// images/BitmapImport and images/PlateLayout's; here the files meet cells.
#include <string>
#include <vector>

#include "codex/TagOperations.h"
#include "collectiondata/BitmapFilePairing.h"
#include "collections/SequenceDrop.h"
#include "collections/X256SequenceEdit.h"
#include "core/FileTypes.h"
#include "core/StringUtil.h"
#include "images/BitmapImport.h"
#include "images/Collection.h"
#include "images/DiskFile.h"
#include "images/PlateLayout.h"
#include "imageui/BitmapImportCommands.h"
#include "imageui/DiskFileChecks.h"
#include "imageui/FileChooser.h"
#include "toolkit/GridWindow.h"
#include "toolkit/Menu.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ResultBox.h"

namespace {

void ShowCountError(uint32_t files, size_t expected) {
  ShowErrorBox("%u bitmaps were seleced, expected %zu", files, expected);
}

// Shows bitmaps[k] in the cell of order[k], for every k of order.
void AssignCellBitmaps(const Collection& collection, Sequence* sequence, const std::vector<SequenceGridCell>& order,
                       const std::vector<Bitmap*>& bitmaps) {
  for (size_t k = 0; k < order.size(); ++k) {
    FrameCell& cell = sequence->cell(static_cast<uint32_t>(order[k].row), static_cast<uint32_t>(order[k].column));
    cell.bitmap = bitmaps[k];
    cell.bitmapIndex = static_cast<int16_t>(collection.indexOfBitmap(bitmaps[k]));
  }
}

// What an import changes before it can still fail: bitmaps appended to the
// collection and its colour table (merged or replaced). A refused import
// puts both back, so that it leaves the collection as it found it.
class ImportRollback {
 public:
  explicit ImportRollback(Collection* collection)
      : collection_(collection), bitmapCount_(collection->bitmapCount()), table_(collection->colorTable()) {}
  void undo() {
    // The bitmaps made since are at the end and no cell shows them yet.
    while (collection_->bitmapCount() > bitmapCount_)
      collection_->deleteBitmap(collection_->bitmap(collection_->bitmapCount() - 1));
    collection_->setColorTable(table_.bytes(), ColorTable::kEntries);
  }

 private:
  Collection* collection_;
  uint32_t bitmapCount_;
  ColorTable table_;
};

}  // namespace

void X256SequenceEdit::onContextClick(Point screen) {
  // The three submenu titles run nothing (-1 would make them separators).
  constexpr int kGroup = 100;
  Menu* menu = new Menu(false);
  MenuItem* import = menu->addItem("Bitmap Import", nullptr, kGroup, true);
  menu->addItem("Assign views, then frames", import, kSeqImportViewsThenFrames, true);
  menu->addItem("Assign frames, then views", import, kSeqImportFramesThenViews, true);
  menu->addItem("From Plate", import, kSeqImportPlate, true);
  MenuItem* alpha = menu->addItem("Alpha Import", nullptr, kGroup, true);
  menu->addItem("Assign views, then frames", alpha, kSeqAlphaViewsThenFrames, true);
  menu->addItem("Assign frames, then views", alpha, kSeqAlphaFramesThenViews, true);
  menu->addItem("From Plate", alpha, kSeqAlphaPlate, true);
  MenuItem* out = menu->addItem("Export", nullptr, kGroup, true);
  menu->addItem("Bitmaps", out, kSeqExportBitmaps, true);
  menu->addItem("Bitmap Plate", out, kSeqExportPlate, true);
  menu->addItem("Alphas", out, kSeqExportAlphas, true);
  menu->addItem("Alpha Plate", out, kSeqExportAlphaPlate, true);
  const int id = menu->popup(screen);
  menu->close();
  runCommand(id);
}

void X256SequenceEdit::runCommand(int id) {
  switch (id) {
    case kSeqImportViewsThenFrames: importBitmaps(true); return;
    case kSeqImportFramesThenViews: importBitmaps(false); return;
    case kSeqImportPlate: importPlate(); return;
    case kSeqAlphaViewsThenFrames: importAlphas(true); return;
    case kSeqAlphaFramesThenViews: importAlphas(false); return;
    case kSeqAlphaPlate: importAlphaPlate(); return;
    case kSeqExportBitmaps: exportBitmaps(false); return;
    case kSeqExportPlate: exportPlate(false); return;
    case kSeqExportAlphas: exportBitmaps(true); return;
    case kSeqExportAlphaPlate: exportPlate(true); return;
    default: return;
  }
}

void X256SequenceEdit::afterImport() {
  refresh();
  grid_->invalidate(false);
  bitmapsAdded.emit();
  changed.emit(sequence_);
}

void X256SequenceEdit::importBitmaps(bool viewsThenFrames) {
  const std::vector<SequenceGridCell> order = SequenceCellOrder(*sequence_, viewsThenFrames);
  DiskFileArray files;
  if (!ChooseImageFiles("Import Bitmaps", &files)) return;
  if (files.length != order.size()) {
    ShowCountError(files.length, order.size());
    return;
  }
  if (!files.loadAll(&LoadPalettedImage)) return;
  // Every bitmap is added before any cell changes: a failure part-way takes
  // back the bitmaps made so far and the colour table they merged.
  ImportRollback rollback(collection_);
  std::vector<Bitmap*> made;
  for (uint32_t k = 0; k < files.length; ++k) {
    Bitmap* b = AddBitmapFromImageFile(collection_, &files[k], nullptr, AskReplaceColorTable);
    if (b == nullptr) {
      rollback.undo();
      return;
    }
    made.push_back(b);
  }
  AssignCellBitmaps(*collection_, sequence_, order, made);
  afterImport();
}

bool X256SequenceEdit::importPlate() {
  const std::vector<SequenceGridCell> order = SequenceCellOrder(*sequence_, true);
  DiskFile file;
  file.path = SafeFileName(FormatString("%s plate", sequence_->name));
  if (!ChooseFileToOpenUnprobed("Import Plate", &file, kFileKindImage, nullptr)) return false;
  if (!LoadPalettedImage(&file)) return false;
  ImportRollback rollback(collection_);
  std::vector<Bitmap*> made;
  if (!ShowResult(AddBitmapsFromPlate(collection_, &file, &made, AskReplaceColorTable))) {
    rollback.undo();
    return false;
  }
  if (made.size() != order.size()) {
    // A refused plate leaves no unassigned bitmaps or merged colours behind.
    rollback.undo();
    ShowErrorBox("Invalid number of images in plate. It must contain exactly %zu images.", order.size());
    return false;
  }
  AssignCellBitmaps(*collection_, sequence_, order, made);
  afterImport();
  return true;
}

namespace {

// The bitmaps of the cells in order; false when a cell has none.
bool CellBitmaps(Sequence* sequence, const std::vector<SequenceGridCell>& order, std::vector<Bitmap*>* out) {
  for (const SequenceGridCell& c : order) {
    Bitmap* b = sequence->cellBitmap(static_cast<uint32_t>(c.row), static_cast<uint32_t>(c.column));
    if (b == nullptr) return false;
    out->push_back(b);
  }
  return true;
}

}  // namespace

void X256SequenceEdit::importAlphas(bool viewsThenFrames) {
  const std::vector<SequenceGridCell> order = SequenceCellOrder(*sequence_, viewsThenFrames);
  std::vector<Bitmap*> bitmaps;
  if (!CellBitmaps(sequence_, order, &bitmaps)) {
    ShowErrorBox("In order to replace alphas, every bitmap must be assigned.");
    return;
  }
  DiskFileArray files;
  if (!ChooseImageFiles("Import Replacement Alphas", &files)) return;
  if (files.length != order.size()) {
    ShowCountError(files.length, order.size());
    return;
  }
  if (!files.loadAll(&LoadGreyscaleImage)) return;
  int replaced = 0;
  for (uint32_t k = 0; k < files.length; ++k) {
    if (!ShowResult(ApplyAlphaMask(collection_, bitmaps[k], &files[k]))) break;
    ++replaced;
  }
  if (replaced > 0) afterImport();
}

bool X256SequenceEdit::importAlphaPlate() {
  const std::vector<SequenceGridCell> order = SequenceCellOrder(*sequence_, true);
  std::vector<Bitmap*> bitmaps;
  if (!CellBitmaps(sequence_, order, &bitmaps)) {
    ShowErrorBox("In order to replace alphas, every bitmap must be assigned.");
    return false;
  }
  DiskFile file;
  file.path = SafeFileName(FormatString("%s alpha plate", sequence_->name));
  if (!ChooseFileToOpenUnprobed("Import Alpha Plate", &file, kFileKindImage, nullptr)) return false;
  if (!LoadPalettedImage(&file)) return false;
  // A refused plate changes nothing: only an applied one is reported.
  if (!ShowResult(ApplyAlphaPlate(collection_, &file, bitmaps))) return false;
  afterImport();
  return true;
}

void X256SequenceEdit::exportBitmaps(bool alphas) {
  std::string folder;
  int format = 0;
  if (!ChooseFolder("Choose a destination folder", &folder, &format, kFileKindImage, nullptr)) return;
  const char* extension = GetFileFormatExtension(static_cast<uint32_t>(format));
  std::vector<std::string> failures;
  for (const SequenceGridCell& c : SequenceCellOrder(*sequence_, true)) {
    const Bitmap* b = sequence_->cellBitmap(static_cast<uint32_t>(c.row), static_cast<uint32_t>(c.column));
    if (b == nullptr) continue;
    DiskFile file(WithFileExtension(
        folder + FormatString("Frame #%02d, view #%02d%s", c.row, c.column, alphas ? " alpha" : ""), extension));
    file.kind = kFileKindImage;
    file.format = static_cast<uint32_t>(format);
    const OpResult written = alphas ? ExportBitmapAlpha(b, &file) : ExportBitmapImage(collection_, b, &file);
    if (written.failed()) failures.push_back(written.message());
  }
  ShowExportFailures(failures);
}

bool X256SequenceEdit::exportPlate(bool alphas) {
  DiskFile file;
  file.path = SafeFileName(FormatString("%s %splate", sequence_->name, alphas ? "alpha " : ""));
  if (!ChooseFileToSave(alphas ? "Export Alpha Plate" : "Export Plate", &file, kFileKindImage, nullptr)) return false;
  std::vector<const Bitmap*> list;
  for (const SequenceGridCell& c : SequenceCellOrder(*sequence_, true))
    list.push_back(sequence_->cellBitmap(static_cast<uint32_t>(c.row), static_cast<uint32_t>(c.column)));
  const uint32_t perRow = sequence_->cellViewCount();
  return ShowResult(ExportBitmapPlate(collection_, list, &file, alphas ? 1 : 0, perRow)) != 0;
}
