// File kinds and formats as detected by content, and the extension table
// that maps them to file names. Shared by the file choosers and the disk
// file records, so it depends on nothing else.
#pragma once

#include <cstdint>
#include <string>

// What a file is (0 = any or not recognised).
enum FileKind : uint32_t {
  kFileKindAny = 0,
  kFileKindTag = 1,
  kFileKindArchive = 2,
  kFileKindSound = 3,
  kFileKindModel = 4,
  kFileKindImage = 5,
};

// How it is encoded (0 = any or not recognised).
enum FileFormat : uint32_t {
  kFileFormatAny = 0,
  kFileFormatTag = 1,
  kFileFormatArchive = 2,
  kFileFormatWav = 3,
  kFileFormatLightWave = 4,
  kFileFormat3dmf = 5,
  kFileFormatBmp = 6,
  kFileFormatPng = 7,
  kFileFormatTiff = 8,
};

struct FileExtensionRow {
  const char* extension;  // with its leading dot
  uint32_t format;        // FileFormat
  uint32_t kind;          // FileKind
};

// The known extensions, in lookup order. There is deliberately no ".tif".
inline constexpr FileExtensionRow FileExtensionTable[] = {
    {".unknown", kFileFormatAny, kFileKindAny}, {".lwo", kFileFormatLightWave, kFileKindModel},
    {".wav", kFileFormatWav, kFileKindSound},   {".bmp", kFileFormatBmp, kFileKindImage},
    {".png", kFileFormatPng, kFileKindImage},   {".tiff", kFileFormatTiff, kFileKindImage},
};
inline constexpr uint32_t kFileExtensionCount = sizeof(FileExtensionTable) / sizeof(FileExtensionTable[0]);

// The extension of the first row with that format; ".unknown" when none.
inline const char* GetFileFormatExtension(uint32_t format) {
  for (const FileExtensionRow& row : FileExtensionTable)
    if (row.format == format) return row.extension;
  return FileExtensionTable[0].extension;
}

namespace file_types_detail {
inline bool EqualNoCase(const char* a, size_t aLength, const char* b) {
  size_t i = 0;
  for (; i < aLength && b[i] != 0; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return i == aLength && b[i] == 0;
}
}  // namespace file_types_detail

// The format named by the path's extension: the text after the last '.' (the
// whole path when there is no '.' or the path ends with one) compared without
// regard to case with each row's extension, with and without its dot; the
// first matching row's format, else 0.
inline uint32_t GetFileFormatFromPath(const std::string& path) {
  size_t dot = path.rfind('.');
  const char* text = path.c_str();
  size_t length = path.size();
  if (dot != std::string::npos && dot + 1 < path.size()) {
    text += dot + 1;
    length -= dot + 1;
  }
  for (const FileExtensionRow& row : FileExtensionTable) {
    if (file_types_detail::EqualNoCase(text, length, row.extension) ||
        file_types_detail::EqualNoCase(text, length, row.extension + 1))
      return row.format;
  }
  return kFileFormatAny;
}
