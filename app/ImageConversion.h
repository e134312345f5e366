// "Recursive Image Conversion": every image file of a folder and its
// subfolders converted to another pixel format and file format, optionally
// reduced to palettes (each image its own, or one shared by all), written
// under a destination folder with the same relative layout. Progress and
// problems go to the log channel "Image Conversion".
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kImageConversionChannel = "Image Conversion";
// The String preference of the last destination folder, kept apart from the
// image folder chooser's own, which the source chooser starts in.
constexpr const char* kImageConversionDestinationKey = "ImageConversionDestinationPath";

// The choices of the conversion.
struct ImageConversionOptions {
  uint32_t fileFormat;   // FileFormat of the output: BMP 6, PNG 7, TIFF 8
  uint32_t colorFormat;  // 0 copy the source, or a PixelFormat (6400 indexed, 6406, 6407, 6408)
  int32_t paletteSize;   // indexed only; 0 counts as 1, above 256 (and -1) as 256
  bool globalIndexing;   // one palette shared by all images
  bool reserveTwo;       // entries 0 and 1 reserved
  bool transparentToZero;
};

// The options in the folder chooser, the source folder ("Choose a folder"),
// the destination folder ("Choose a destination folder") and, for indexed
// output, the palette size; then the conversion.
void RunImageConversion();

// The conversion. The source may be a folder or one file. Refused (logged)
// when the source does not exist or the destination is the source folder or
// lies inside it. Unreadable files and failed writes are logged and passed
// over; an output that would land inside the source folder is not written,
// so no source file is ever replaced. Returns the number of files written.
int ConvertImagesRecursively(const char* channel, const std::string& source, const std::string& destination,
                             const ImageConversionOptions& options);

// The output path of an image: the relative path (or name) with the
// extensions of the target and detected formats removed from its end (case
// ignored, repeatedly), then the target's extension.
std::string ConvertedImagePath(std::string path, uint32_t targetFormat, uint32_t detectedFormat);
