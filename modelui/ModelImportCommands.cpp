/*
 * Imports a model file chosen in a dialog that carries two on/off options, dispatching on the
 * format the dialog reports. The resulting geometry tag goes to the opener installed through
 * SetImportedModelOpener.
 */
#include "modelui/ModelImportCommands.h"

#include <string>

#include "core/FileTypes.h"
#include "core/PathUtil.h"
#include "images/DiskFile.h"
#include "imageui/FileChooser.h"
#include "models/ModelImport.h"
#include "platform/OptionGroupList.h"
#include "toolkit/MessageBoxWindow.h"

namespace {

// Null until an opener is installed; imports still run, but no editor opens.
ImportedModelOpener g_opener = nullptr;

}  // namespace

void SetImportedModelOpener(ImportedModelOpener opener) { g_opener = opener; }

void NewModelFromFile() {
  OptionGroupList options;
  options.add("Auto Passability", 1, "False", 0, "True", 1, static_cast<const char*>(nullptr));
  options.add("Auto Mesh Weld", 1, "False", 0, "True", 1, static_cast<const char*>(nullptr));
  DiskFile file;
  if (!ChooseFileToOpen("Import Model", &file, kFileKindModel, &options)) return;
  ModelImportOptions importOptions;
  // Indices 0 and 1 follow the order of the add calls above.
  importOptions.autoPassability = options.selectedValue(0) != 0;
  importOptions.autoMeshWeld = options.selectedValue(1) != 0;
  std::string folder, name, extension;
  SplitPathBuffers(file.path, &folder, &name, &extension);
  // An import tells how it went in the log channel "Model Import".
  Tag* geometryTag = nullptr;
  if (file.format == kFileFormatLightWave) {
    // Only the LightWave import is given the source folder as well as the path.
    ImportLWOModel(importOptions, file.path, folder, name, &geometryTag);
  } else if (file.format == kFileFormat3dmf) {
    Import3DMFModel(importOptions, file.path, name, &geometryTag);
  } else {
    ShowMessageBox("Error", "Unsupported model format", "OK", nullptr);
    return;
  }
  // No editor opens when the import yields no geometry tag or no opener is installed.
  if (geometryTag && g_opener) g_opener(geometryTag);
}
