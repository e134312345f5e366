// Model import: a 3DMF text file or a LightWave object becomes four local
// tags of the file's base name: a geometry ('geom'), a collection of its
// textures ('.256'), a collection reference ('core') and a model ('mode').
// Progress and problems go to the log channel "Model Import".
#pragma once

#include <memory>
#include <string>

#include "models/TexturedMesh.h"

struct LwoModel;
struct Tag;

// The two choices of the import dialog.
struct ModelImportOptions {
  bool autoPassability = true;  // mark the map cells the geometry touches
  bool autoMeshWeld = true;     // flag the vertices that lie at height 0
};

// The log channel of every import message.
constexpr const char* kModelImportChannel = "Model Import";

// The new geometry tag of a 3DMF file, or null (the reason is logged).
Tag* Import3DMFModel(const ModelImportOptions& options, const std::string& path, const std::string& tagName);

// The new geometry tag of a LightWave object, or null. Clip images are
// looked up in folder, the object's own folder.
Tag* ImportLWOModel(const ModelImportOptions& options, const std::string& path, const std::string& folder,
                    const std::string& tagName);

// The first layer of the object as a mesh (x mirrored, one texture per
// surface in order of first use, clip images loaded from the working
// folder), or null when a polygon of that layer is not a triangle.
std::unique_ptr<TexturedMesh> ConvertLwoToMesh(const LwoModel& model);

// Why a mesh cannot become model tags, or null when it can: no triangles,
// more vertices or triangles than the geometry counts hold, more textures
// than a palette serves, a corner naming a missing vertex or texture, or a
// coordinate beyond the geometry's 16-bit range (64 units from the origin).
const char* ModelImportRefusal(const TexturedMesh& mesh);

// Creates and writes the four tags named tagName; the new geometry tag, or
// null when the mesh is refused (logged), a tag cannot be created (the new
// ones created are forgotten again) or a body cannot be made or written
// (logged). Tags of an earlier import of that name are replaced only once
// all four new files are written: a failed import leaves them as they were
// and writes none. *failure (when given) says why an import that got as far
// as writing failed: the file and the system's reason, or the body that
// could not be made; it stays empty when the tags could not be created. The
// textures' images become palette indices in place.
Tag* WriteModelTags(const ModelImportOptions& options, TexturedMesh& mesh, const std::string& tagName,
                    std::string* failure = nullptr);
