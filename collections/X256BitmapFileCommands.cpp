// The file commands of a bitmap page: export of bitmaps, alpha channels and
// plates, replacement of bitmaps or alpha channels from image files or
// plates, and new bitmaps from image files or a plate. The image work is
// images/BitmapImport and images/PlateLayout's.
#include <string>
#include <vector>

#include "codex/TagOperations.h"
#include "collectiondata/BitmapFilePairing.h"
#include "collections/X256BitmapBrowser.h"
#include "core/PathUtil.h"
#include "core/Prefs.h"
#include "core/StringUtil.h"
#include "images/BitmapImport.h"
#include "images/Collection.h"
#include "images/DiskFile.h"
#include "images/PlateLayout.h"
#include "imageui/BitmapImportCommands.h"
#include "imageui/DiskFileChecks.h"
#include "imageui/FileChooser.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ResultBox.h"

namespace {

// Shows text in a message box titled Error with one OK button; each caller returns right after it,
// so nothing is written or replaced once it is shown.
void ShowError(const std::string& text) { ShowMessageBox("Error", text.c_str(), "OK", static_cast<const char*>(nullptr)); }

// A DiskFile whose initial name is made from a collection or bitmap name.
void SetDefaultName(DiskFile* file, const std::string& name) {
  // Only the path is set, through SafeFileName, so the save or open chooser starts from a name
  // built from the bitmap or collection name.
  file->path = SafeFileName(name);
}

// The file's name as GetFileName gives it from the path; replaceBitmaps pairs files by it and
// addShadowFromImage names a new shadow with it.
std::string FileBaseName(const DiskFile& file) { return GetFileName(file.path.c_str(), true); }

// Writes one bitmap or its alpha to file; a file that could not be written
// adds its name and the reason to failures.
void ExportOne(Collection* collection, const Bitmap* bitmap, int alpha, DiskFile* file,
               std::vector<std::string>* failures) {
  // A non-zero alpha selects the alpha export, which does not take the collection; a failure's
  // message is collected so that ShowExportFailures can report a whole batch at once rather than
  // stopping at the first file.
  const OpResult written = alpha ? ExportBitmapAlpha(bitmap, file) : ExportBitmapImage(collection, bitmap, file);
  if (written.failed()) failures->push_back(written.message());
}

}  // namespace

// ---- export ------------------------------------------------------------------------------

void X256BitmapBrowser::exportBitmaps(const std::vector<Bitmap*>& list, int alpha) {
  // An empty list exports nothing. One bitmap goes through a save chooser, with " alpha" added to
  // its name for alpha exports; several go into a chosen folder under names from
  // ExportFileBaseName.
  if (list.empty()) return;
  if (list.size() == 1) {
    DiskFile file;
    SetDefaultName(&file, FormatString("%s%s", list[0]->name, alpha ? " alpha" : ""));
    if (!ChooseFileToSave(alpha ? "Export Alpha" : "Export Bitmap", &file, kFileKindImage, nullptr)) return;
    std::vector<std::string> failures;
    ExportOne(collection_, list[0], alpha, &file, &failures);
    ShowExportFailures(failures);
    return;
  }
  // The mapping mode shares its preference key with import: it seeds option 0 of the folder
  // chooser, and the choice is stored back once a folder is picked, even if the export then stops.
  int32_t mode = 0;
  GetPrefInt(kBitmapImportMappingModeKey, &mode);
  OptionGroupList options;
  options.add("Mode:", mode, {NamedValue{"By Numbering", 0}, NamedValue{"By Bitmap Name", 1}});
  std::string folder;
  int format = 0;
  if (!ChooseFolder("Choose a destination folder", &folder, &format, kFileKindImage, &options)) return;
  mode = options.selectedValue(0);
  SetPrefInt(kBitmapImportMappingModeKey, mode);
  const BitmapMappingMode mapping = static_cast<BitmapMappingMode>(mode);
  // By name, two bitmaps with the same name would map to the same file, so the export is refused
  // before any file is written; by numbering, the index i keeps the names apart.
  if (mapping == kMapByName) {
    std::vector<std::string> names;
    for (const Bitmap* b : list) names.push_back(b->name);
    if (HasDuplicateNames(names)) {
      ShowError(
          "Export by name is not possible because two or more of the selected bitmaps share the same name. Running "
          "the auto-rename function may be useful.");
      return;
    }
  }
  // Every file gets the extension and format picked in the folder chooser; a file that fails is
  // recorded and the loop goes on with the next one.
  const char* extension = GetFileFormatExtension(static_cast<uint32_t>(format));
  std::vector<std::string> failures;
  for (size_t i = 0; i < list.size(); ++i) {
    DiskFile file(
        WithFileExtension(folder + ExportFileBaseName(list[i]->name, static_cast<int>(i), mapping, kind_, alpha), extension));
    file.kind = kFileKindImage;
    file.format = static_cast<uint32_t>(format);
    ExportOne(collection_, list[i], alpha, &file, &failures);
  }
  ShowExportFailures(failures);
}

// All listed bitmaps go into one plate image, written to a single chosen file; ShowResult reports
// how that went.
void X256BitmapBrowser::exportPlate(const std::vector<Bitmap*>& list, int alpha) {
  if (list.empty()) return;
  DiskFile file;
  SetDefaultName(&file, FormatString("%s%s", collection_->name, alpha ? " alpha plate" : " plate"));
  if (!ChooseFileToSave("Export Plate", &file, kFileKindImage, nullptr)) return;
  const std::vector<const Bitmap*> bitmaps(list.begin(), list.end());
  ShowResult(ExportBitmapPlate(collection_, bitmaps, &file, alpha, 0));
}

// ---- replacement ---------------------------------------------------------------------------

void X256BitmapBrowser::replaceBitmaps(const std::vector<Bitmap*>& list, int alpha) {
  // Three variants share one flow: alpha replaces only the alpha, the shadow page (kind 1)
  // rebuilds each bitmap from a greyscale image, and otherwise a paletted image replaces the
  // bitmap. The open-window rule is checked first.
  if (list.empty()) return;
  if (!checkNotOpen(list, "replacing")) return;
  const bool one = list.size() == 1;
  const char* title;
  int (*loader)(DiskFile*);
  bool (X256BitmapBrowser::*step)(Bitmap*, DiskFile*);
  std::string suffix;
  if (alpha) {
    title = one ? "Import replacement alpha" : "Import replacement alphas";
    loader = &LoadGreyscaleImage;
    step = &X256BitmapBrowser::replaceAlphaFromFile;
    suffix = " alpha";
  } else if (kind_ == 1) {
    title = one ? "Import replacement shadow" : "Import replacement shadows";
    loader = &LoadGreyscaleImage;
    step = &X256BitmapBrowser::addShadowFromImage;
  } else {
    title = one ? "Import replacement bitmap" : "Import replacement bitmaps";
    loader = &LoadPalettedImage;
    step = &X256BitmapBrowser::replaceBitmapFromFile;
  }
  DiskFileArray files;
  // By order is the starting mode; the chooser may change it.
  int mode = kMapByOrder;
  if (!ChooseBitmapImportFiles(title, &files, &mode)) return;

  // PairFilesWithBitmaps sees only names and fills fileOf so that fileOf[i] is the index of the
  // file for bitmap i; " alpha" is passed as the suffix for alpha imports. A non-empty return is
  // an error message, and then nothing is loaded.
  std::vector<std::string> fileNames, bitmapNames;
  for (uint32_t i = 0; i < files.length; ++i) fileNames.push_back(FileBaseName(files[i]));
  for (const Bitmap* b : list) bitmapNames.push_back(b->name);
  std::vector<int> fileOf;
  const std::string error = PairFilesWithBitmaps(fileNames, bitmapNames, static_cast<BitmapMappingMode>(mode), suffix, &fileOf);
  if (!error.empty()) {
    ShowError(error);
    return;
  }
  // Every file is loaded before any bitmap changes, so one file that fails to load (a zero return)
  // stops the command with the collection as it was.
  for (size_t i = 0; i < list.size(); ++i)
    if (!loader(&files[static_cast<uint32_t>(fileOf[i])])) return;
  // The step results are ignored: a bitmap whose step fails stays as it was and the others still
  // go on. Each step that succeeds refreshes the page itself, so the views are rebuilt once per
  // replaced bitmap.
  for (size_t i = 0; i < list.size(); ++i) (this->*step)(list[i], &files[static_cast<uint32_t>(fileOf[i])]);
}

// AskReplaceColorTable is passed on as the callback for AddBitmapFromImageFile; the page is
// refreshed only when the call succeeds.
bool X256BitmapBrowser::replaceBitmapFromFile(Bitmap* bitmap, DiskFile* file) {
  if (!AddBitmapFromImageFile(collection_, file, bitmap, AskReplaceColorTable)) return false;
  refreshAfterChange();
  return true;
}

// Each grey pixel becomes a byte pair, 255 then grey when grey > 0 and 0 then 0 when grey is 0.
// For example, a 2x1 image with greys 0 and 90 gives 0,0,255,90. A null bitmap (from addFromFiles)
// adds a new shadow; otherwise the bitmap is handed to addBitmap for replacement. Width is cast to
// size_t before the multiply.
bool X256BitmapBrowser::addShadowFromImage(Bitmap* bitmap, DiskFile* file) {
  const Image& image = file->image;
  if (image.pixels == nullptr || image.width < 1 || image.height < 1) return false;
  const size_t count = static_cast<size_t>(image.width) * image.height;
  std::vector<uint8_t> pairs(count * 2);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t grey = image.pixels[i];
    pairs[i * 2] = grey > 0 ? 255 : 0;
    pairs[i * 2 + 1] = grey;
  }
  const std::string name = FileBaseName(*file);
  if (!collection_->addBitmap(name.c_str(), kBitmapGrey, pairs.data(), static_cast<int>(image.width),
                              static_cast<int>(image.height), kIndexAlphaFormat, bitmap))
    return false;
  refreshAfterChange();
  return true;
}

// ShowResult reports the outcome and returns whether it succeeded; only then is the page
// refreshed.
bool X256BitmapBrowser::replaceAlphaFromFile(Bitmap* bitmap, DiskFile* file) {
  if (!ShowResult(ApplyAlphaMask(collection_, bitmap, file))) return false;
  refreshAfterChange();
  return true;
}

void X256BitmapBrowser::replaceFromPlate(const std::vector<Bitmap*>& list) {
  if (list.empty()) return;
  // The plate frees the bitmaps it replaces: none may be shown in a window.
  if (!checkNotOpen(list, "replacing")) return;
  DiskFile file;
  SetDefaultName(&file, FormatString("%s plate", collection_->name));
  // The chooser opens the file unprobed; it is loaded as a paletted image here, and a failed load
  // leaves the collection untouched.
  if (!ChooseFileToOpenUnprobed("Import Plate", &file, kFileKindImage, nullptr)) return;
  if (!LoadPalettedImage(&file)) return;
  if (ShowResult(collection_->replaceBitmapsFromPlate(&file, list))) refreshAfterChange();
}

// Unlike replaceFromPlate, this does not apply the open-window rule.
void X256BitmapBrowser::replaceAlphaFromPlate(const std::vector<Bitmap*>& list) {
  if (list.empty()) return;
  DiskFile file;
  SetDefaultName(&file, FormatString("%s alpha plate", collection_->name));
  if (!ChooseFileToOpenUnprobed("Import Alpha Plate", &file, kFileKindImage, nullptr)) return;
  if (!LoadPalettedImage(&file)) return;
  if (ShowResult(ApplyAlphaPlate(collection_, &file, list))) refreshAfterChange();
}

// ---- new bitmaps -----------------------------------------------------------------------------

void X256BitmapBrowser::addFromFiles() {
  // Every file is loaded before any is added (greyscale on the shadow page, paletted otherwise),
  // so one failed load adds nothing. Each file then becomes a new bitmap, and each success
  // refreshes the page.
  DiskFileArray files;
  const bool shadows = kind_ == 1;
  if (!ChooseImageFiles(shadows ? "Import Shadows" : "Import Bitmaps", &files)) return;
  if (!files.loadAll(shadows ? &LoadGreyscaleImage : &LoadPalettedImage)) return;
  for (uint32_t i = 0; i < files.length; ++i) {
    if (shadows) {
      addShadowFromImage(nullptr, &files[i]);
    } else if (AddBitmapFromImageFile(collection_, &files[i], nullptr, AskReplaceColorTable)) {
      refreshAfterChange();
    }
  }
}

// The plate's bitmaps are added as new ones; unlike the replace commands, the chooser starts
// without a default name.
void X256BitmapBrowser::addFromPlate() {
  DiskFile file;
  if (!ChooseFileToOpenUnprobed("Import Plate", &file, kFileKindImage, nullptr)) return;
  if (!LoadPalettedImage(&file)) return;
  if (ShowResult(AddBitmapsFromPlate(collection_, &file, nullptr, AskReplaceColorTable))) refreshAfterChange();
}
