// Model import: a 3DMF text file or a LightWave object becomes four local
// tags of the file's base name: a geometry ('geom'), a collection of its
// textures ('.256'), a collection reference ('core') and a model ('mode').
// Progress and problems go to the log channel "Model Import".
#pragma once

#include <memory>
#include <string>

#include "core/OpResult.h"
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

// Why an import failed when its tags could not be created (an earlier
// import of the name may be held open).
constexpr const char* kModelTagsNotCreated = "the model's tags could not be created";

// Imports a 3DMF file: done with *geometry (when given) the new geometry
// tag, else failed with the reason, which the log gives too.
OpResult Import3DMFModel(const ModelImportOptions& options, const std::string& path, const std::string& tagName,
                         Tag** geometry = nullptr);

// Imports a LightWave object, as Import3DMFModel. Clip images are looked up
// in folder, the object's own folder.
OpResult ImportLWOModel(const ModelImportOptions& options, const std::string& path, const std::string& folder,
                        const std::string& tagName, Tag** geometry = nullptr);

// The first layer of the object as a mesh (x mirrored, one texture per
// surface in order of first use, clip images loaded from the working
// folder), or null when a polygon of that layer is not a triangle.
std::unique_ptr<TexturedMesh> ConvertLwoToMesh(const LwoModel& model);

// Why a mesh cannot become model tags, or null when it can: no triangles,
// more vertices or triangles than the geometry counts hold, more textures
// than a palette serves, a corner naming a missing vertex or texture, or a
// coordinate beyond the geometry's 16-bit range (64 units from the origin).
const char* ModelImportRefusal(const TexturedMesh& mesh);

// Creates and writes the four tags named tagName: done with *geometry
// (when given) the new geometry tag; failed when the mesh is refused (the
// refusal, logged), a tag cannot be created (kModelTagsNotCreated; the new
// ones created are forgotten again) or a body cannot be made or written
// (logged; the body that could not be made, or the file and the system's
// reason). Tags of an earlier import of that name are replaced only once all
// four new files are written: a failed import leaves them as they were and
// writes none. The textures' images become palette indices in place.
OpResult WriteModelTags(const ModelImportOptions& options, TexturedMesh& mesh, const std::string& tagName,
                        Tag** geometry = nullptr);
