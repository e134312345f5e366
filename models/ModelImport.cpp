// Importing a 3DMF or LightWave model file into model tags.
#include "models/ModelImport.h"

#include "core/Log.h"
#include "core/WorkingFolder.h"
#include "models/3dmfmodel/Load3DMF.h"
#include "models/LwoReader.h"

namespace {

OpResult EndImport(OpResult imported) {
  LogToChannel(kLogInfo, kModelImportChannel, imported ? "Import Successful.\n\n" : "Import Failed.\n\n");
  return imported;
}

// Refuses a mesh the tags cannot hold, else writes the model tags from it.
// `format` names the file's format in the failure message.
OpResult WriteImported(const ModelImportOptions& options, TexturedMesh& mesh, const std::string& tagName,
                       const char* format, Tag** geometry) {
  if (const char* refusal = ModelImportRefusal(mesh)) {
    LogToChannel(kLogError, kModelImportChannel, "%s\n", refusal);
    return EndImport(OpResult::Failed(refusal));
  }
  const OpResult written = WriteModelTags(options, mesh, tagName, geometry);
  // Only tags that could not be created may be held open elsewhere; a body
  // that could not be made or written says which file and why.
  if (!written && written.message() == kModelTagsNotCreated)
    LogToChannel(kLogError, kModelImportChannel,
                 "%s -> Model conversion failed. If the target model is already open in Varn or another app, "
                 "please close it first.\n",
                 format);
  else if (!written)
    LogToChannel(kLogError, kModelImportChannel, "%s -> Model conversion failed: %s.\n", format,
                 written.message().c_str());
  return EndImport(written);
}

}  // namespace

OpResult Import3DMFModel(const ModelImportOptions& options, const std::string& path, const std::string& tagName,
                         Tag** geometry) {
  if (geometry) *geometry = nullptr;
  LogToChannel(kLogInfo, kModelImportChannel, "Beginning import of '%s' ...\n", tagName.c_str());
  std::string error;
  std::unique_ptr<TexturedMesh> mesh = Load3DMF(path, error);
  if (!mesh) {
    LogToChannel(kLogInfo, kModelImportChannel, "3dmf parsing failed: %s\n", error.c_str());
    return EndImport(OpResult::Failed("3dmf parsing failed: " + error));
  }
  return WriteImported(options, *mesh, tagName, "3DMF", geometry);
}

OpResult ImportLWOModel(const ModelImportOptions& options, const std::string& path, const std::string& folder,
                        const std::string& tagName, Tag** geometry) {
  if (geometry) *geometry = nullptr;
  LogToChannel(kLogInfo, kModelImportChannel, "Beginning import of '%s' ...\n", tagName.c_str());
  std::unique_ptr<LwoModel> model = ReadLwoFile(path);
  if (!model) return EndImport(OpResult::Failed("'" + path + "' is not a LightWave object that can be read"));

  // Clip names are relative to the object's folder.
  const bool pushed = !folder.empty() && PushAndChangeFolder(folder) == 0;
  if (!folder.empty() && !pushed) PopFolder();
  std::unique_ptr<TexturedMesh> mesh = ConvertLwoToMesh(*model);
  if (pushed) PopFolder();
  model.reset();
  if (!mesh) return EndImport(OpResult::Failed("the object's first layer is not made of triangles"));

  for (const auto& texture : mesh->textures)
    if (texture->image.format == 0)
      LogToChannel(kLogError, kModelImportChannel, "Texture '%s' could not be loaded.\n", texture->imageName.c_str());

  return WriteImported(options, *mesh, tagName, "LWO", geometry);
}
