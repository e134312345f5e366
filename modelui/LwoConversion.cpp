/*
 * Both LWO exports end in ExportLwo. Convert3DMFToLWO loads a user-chosen 3DMF file into a
 * TexturedMesh, and GeomEdit passes its display mesh. ExportLwo reports an object failure alone,
 * and otherwise lists the textures that failed.
 */
#include "modelui/LwoConversion.h"

#include <memory>
#include <string>
#include <vector>

#include "core/PathUtil.h"
#include "core/StringUtil.h"
#include "images/DiskFile.h"
#include "imageui/FileChooser.h"
#include "models/3dmfmodel/Load3DMF.h"
#include "models/TexturedMesh.h"
#include "modelui/ModelMessages.h"
#include "toolkit/MessageBoxWindow.h"
#include "toolkit/ResultBox.h"

void Convert3DMFToLWO() {
  DiskFile file;
  // Cancelling either dialog returns quietly, with nothing shown.
  if (!ChooseFileToOpen("Open 3DMF file", &file, kFileKindModel, nullptr)) return;
  std::string error;
  // A null mesh comes back with the reader's reason in error.
  std::unique_ptr<TexturedMesh> mesh = Load3DMF(file.path, error);
  if (!mesh) {
    ShowMessageBox("Error", FormatString(kLoad3DMFFailedFormat, error.c_str()).c_str(), "OK", nullptr);
    return;
  }
  std::string folder;
  if (!ChooseFolder("Choose a destination folder", &folder, nullptr, kFileKindModel, nullptr)) return;
  std::string sourceFolder, name, extension;
  // Only the base name of the source is kept; the output goes to the chosen folder, not the
  // source's.
  SplitPathBuffers(file.path, &sourceFolder, &name, &extension);
  ExportLwo(*mesh, folder, name);
}

void ExportLwo(const TexturedMesh& mesh, const std::string& folder, const std::string& name) {
  std::vector<std::string> failures;
  const OpResult written = mesh.writeLWO(folder, name, &failures);
  // An object that could not be written says enough: its textures went to
  // the same folder.
  if (!written.done()) {
    ShowResult(written, kLwoCreationFailed);
    return;
  }
  // A complete success shows nothing.
  if (failures.empty()) return;
  ShowFailureListBox(
      failures.size() == 1 ? "The texture file could not be written:" : "Some texture files could not be written:",
      failures);
}
