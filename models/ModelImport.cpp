// Importing a 3DMF or LightWave model file into model tags.
#include "models/ModelImport.h"

#include "core/Log.h"
#include "core/WorkingFolder.h"
#include "models/3dmfmodel/Load3DMF.h"
#include "models/LwoReader.h"

namespace {

Tag* EndImport(Tag* geometryTag) {
  LogToChannel(kLogInfo, kModelImportChannel, geometryTag ? "Import Successful.\n\n" : "Import Failed.\n\n");
  return geometryTag;
}

// Refuses a mesh the tags cannot hold, else writes the model tags from it.
// `format` names the file's format in the failure message.
Tag* WriteImported(const ModelImportOptions& options, TexturedMesh& mesh, const std::string& tagName,
                   const char* format) {
  if (const char* refusal = ModelImportRefusal(mesh)) {
    LogToChannel(kLogError, kModelImportChannel, "%s\n", refusal);
    return EndImport(nullptr);
  }
  std::string failure;
  Tag* geometryTag = WriteModelTags(options, mesh, tagName, &failure);
  // Only tags that could not be created may be held open elsewhere; a body
  // that could not be made or written says which file and why.
  if (!geometryTag && failure.empty())
    LogToChannel(kLogError, kModelImportChannel,
                 "%s -> Model conversion failed. If the target model is already open in Varn or another app, "
                 "please close it first.\n",
                 format);
  else if (!geometryTag)
    LogToChannel(kLogError, kModelImportChannel, "%s -> Model conversion failed: %s.\n", format, failure.c_str());
  return EndImport(geometryTag);
}

}  // namespace

Tag* Import3DMFModel(const ModelImportOptions& options, const std::string& path, const std::string& tagName) {
  LogToChannel(kLogInfo, kModelImportChannel, "Beginning import of '%s' ...\n", tagName.c_str());
  std::string error;
  std::unique_ptr<TexturedMesh> mesh = Load3DMF(path, error);
  if (!mesh) {
    LogToChannel(kLogInfo, kModelImportChannel, "3dmf parsing failed: %s\n", error.c_str());
    return EndImport(nullptr);
  }
  return WriteImported(options, *mesh, tagName, "3DMF");
}

Tag* ImportLWOModel(const ModelImportOptions& options, const std::string& path, const std::string& folder,
                    const std::string& tagName) {
  LogToChannel(kLogInfo, kModelImportChannel, "Beginning import of '%s' ...\n", tagName.c_str());
  std::unique_ptr<LwoModel> model = ReadLwoFile(path);
  if (!model) return EndImport(nullptr);

  // Clip names are relative to the object's folder.
  const bool pushed = !folder.empty() && PushAndChangeFolder(folder) == 0;
  if (!folder.empty() && !pushed) PopFolder();
  std::unique_ptr<TexturedMesh> mesh = ConvertLwoToMesh(*model);
  if (pushed) PopFolder();
  model.reset();
  if (!mesh) return EndImport(nullptr);

  for (const auto& texture : mesh->textures)
    if (texture->image.format == 0)
      LogToChannel(kLogError, kModelImportChannel, "Texture '%s' could not be loaded.\n", texture->imageName.c_str());

  return WriteImported(options, *mesh, tagName, "LWO");
}
