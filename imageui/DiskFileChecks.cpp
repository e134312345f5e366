// The loading checks of the bitmap import commands: each failure is told to
// the user in an error box naming the file.
#include "imageui/DiskFileChecks.h"

#include <string>

#include "core/PathUtil.h"
#include "images/DiskFile.h"
#include "toolkit/MessageBoxWindow.h"

namespace {

int LoadAs(DiskFile* file, PixelFormat wanted, const char* wrongFormatText) {
  const std::string name = GetFileName(file->path.c_str(), false);
  const bool probed = file->probe() != 0;
  // An image of a known format that is too large is named as such, with the
  // size its header gives and the largest the program takes.
  if (!probed && file->lastError == ImageError::TooLarge) {
    ShowErrorBox("'%s': %s", name.c_str(), file->errorText().c_str());
    return 0;
  }
  if (!probed || file->kind != kFileKindImage) {
    ShowErrorBox("'%s': The file is not of the right format.", name.c_str());
    return 0;
  }
  if (!file->loadImage()) {
    if (file->lastError == ImageError::TooLarge)
      ShowErrorBox("'%s': %s", name.c_str(), file->errorText().c_str());
    else
      ShowErrorBox("'%s': An error occurred while reading the image data.", name.c_str());
    return 0;
  }
  if (file->image.format != wanted) {
    ShowErrorBox(wrongFormatText, name.c_str());
    return 0;
  }
  return 1;
}

}  // namespace

int LoadGreyscaleImage(DiskFile* file) {
  return LoadAs(file, kFormatAlpha, "'%s': The image is not 8-bit greyscale.");
}

int LoadPalettedImage(DiskFile* file) {
  return LoadAs(file, kFormatColorIndex, "'%s': The image is not 8-bit paletted.");
}
