// "Convert 3DMF to LWO": a 3DMF text model written as a LightWave object with
// its textures as PNG files, into a folder the user chooses.
#pragma once

#include <string>

class TexturedMesh;

// Asks for the 3DMF file ("Open 3DMF file"), reads it, asks for the
// destination folder ("Choose a destination folder") and writes
// "<folder>/<base name>.lwo" beside the PNGs (ExportLwo). A file that does
// not load is reported in an "Error" box.
void Convert3DMFToLWO();

// Writes the mesh as "<folder>/<name>.lwo" beside its textures' PNGs. An
// object that cannot be written is reported in an "Error" box; once the
// object is written, the textures that could not be, each with its file and
// reason, in a failure list.
void ExportLwo(const TexturedMesh& mesh, const std::string& folder, const std::string& name);
