// The loading checks of the bitmap import commands.
#pragma once

class DiskFile;

// Probe and load, answering 1 only for an image that loads as kFormatAlpha
// (8-bit grey) or kFormatColorIndex (8-bit paletted); otherwise an error box
// naming the file and 0.
int LoadGreyscaleImage(DiskFile* file);
int LoadPalettedImage(DiskFile* file);
