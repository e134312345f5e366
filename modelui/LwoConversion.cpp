#include "modelui/LwoConversion.h"

#include <memory>
#include <string>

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
  if (!ChooseFileToOpen("Open 3DMF file", &file, kFileKindModel, nullptr)) return;
  std::string error;
  std::unique_ptr<TexturedMesh> mesh = Load3DMF(file.path, error);
  if (!mesh) {
    ShowMessageBox("Error", FormatString(kLoad3DMFFailedFormat, error.c_str()).c_str(), "OK", nullptr);
    return;
  }
  std::string folder;
  if (!ChooseFolder("Choose a destination folder", &folder, nullptr, kFileKindModel, nullptr)) return;
  std::string sourceFolder, name, extension;
  SplitPathBuffers(file.path, &sourceFolder, &name, &extension);
  ShowResult(mesh->writeLWO(folder, name), kLwoCreationFailed);
}
