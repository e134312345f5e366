// "Convert 3DMF to LWO": a 3DMF text model written as a LightWave object with
// its textures as PNG files, into a folder the user chooses.
#pragma once

// Asks for the 3DMF file ("Open 3DMF file"), reads it, asks for the
// destination folder ("Choose a destination folder") and writes
// "<folder>/<base name>.lwo" beside the PNGs. A file that does not load and
// an object that cannot be written are reported in "Error" boxes.
void Convert3DMFToLWO();
