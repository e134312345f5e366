/*
 * RunImageConversion gathers the choices through a folder chooser with option groups and an
 * optional palette-size prompt. ConvertImagesRecursively then loads every input image, converts or
 * quantizes its pixels and saves it under the destination, at a path built by ConvertedImagePath.
 * Source and destination are compared as full paths ending in '/'. Both the destination check and
 * the no-overwrite check before each save rely on that form.
 */
#include "app/ImageConversion.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/StringArray.h"
#include "core/StringUtil.h"
#include "images/DiskFile.h"
#include "images/Quantizer.h"
#include "imageui/FileChooser.h"
#include "platform/OptionGroupList.h"
#include "toolkit/MessageBoxWindow.h"

namespace {

bool EndsWithNoCase(const std::string& s, const char* suffix) {
  // The length check comes first so the pointer into s never falls before the start of the string.
  const size_t n = std::strlen(suffix);
  return n <= s.size() && CompareNoCase(s.c_str() + s.size() - n, suffix) == 0;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

std::string AsFolder(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Asks for the palette size until 1..256 is entered; "Cancel" keeps the
// last value read (-1 when none).
int32_t AskPaletteSize() {
  std::string text = "256";
  int32_t size = -1;
  while (ShowPromptBox("Enter Target Palette Size:", &text, "OK", "Cancel", nullptr) == 0) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The value is clamped to -1..100000 before it is stored, so "300" keeps 300 and is returned
    // as 300 if Cancel follows the error box.
    size = int32_t(v < -1 ? -1 : v > 100000 ? 100000 : v);
    // An end equal to the start means no digit was read: "abc" leaves size 0 and the prompt asks
    // again.
    if (end != text.c_str() && v >= 1 && v <= 256) return size;
    ShowMessageBox("Error", "Invalid Palette Size.", "OK", nullptr);
  }
  return size;
}

}  // namespace

std::string ConvertedImagePath(std::string path, uint32_t targetFormat, uint32_t detectedFormat) {
  const char* target = GetFileFormatExtension(targetFormat);
  const char* detected = GetFileFormatExtension(detectedFormat);
  // Strips both extensions until neither is at the end. With extensions ".png" and ".bmp",
  // "a.bmp.png.PNG" loses ".PNG", then ".png" and ".bmp", leaving "a" before the target's
  // extension is appended.
  for (;;) {
    const size_t before = path.size();
    if (EndsWithNoCase(path, target)) path.resize(path.size() - std::strlen(target));
    if (EndsWithNoCase(path, detected)) path.resize(path.size() - std::strlen(detected));
    if (path.size() == before) break;
  }
  AppendIfAbsent(path, target);
  return path;
}

int ConvertImagesRecursively(const char* channel, const std::string& source, const std::string& destination,
                             const ImageConversionOptions& options) {
  LogToChannel(kLogInfo, channel,
               "------------------- Begin Recursive image conversion (TODO log paths & settings here)\n");
  FileInfo info{};
  const bool exists = GetFileInfo(&info, source);
  const bool sourceIsFolder = exists && (info.flags & kFileFolder);
  std::string from = GetFullPath(source);
  std::string to = GetFullPath(destination);
  if (sourceIsFolder) from = AsFolder(from);
  // Compared as folders: "/a/src2" is not inside "/a/src".
  const std::string fromFolder = AsFolder(from);
  // The destination is refused before the source is checked for existence, so a missing source
  // with a bad destination logs the destination error.
  if (from.empty() || to.empty() || StartsWith(AsFolder(to), fromFolder)) {
    LogToChannel(kLogInfo, channel,
                 "ERROR: the destination folder must not be the same as, or inside of the source folder.\n");
    return 0;
  }
  if (!exists) {
    LogToChannel(kLogError, channel, "ERROR: source path must be a valid file or folder.\n");
    return 0;
  }

  StringArray inputs;
  if (sourceIsFolder) ListFolderFiles(from, &inputs, true, true);
  else inputs.append(from);

  std::vector<std::unique_ptr<DiskFile>> files;
  for (const std::string& path : inputs) {
    auto file = std::make_unique<DiskFile>(path);
    file->kind = kFileKindImage;
    if (!file->loadImage()) {
      LogToChannel(kLogWarning, channel, "WARNING: image file '%s' could not be read.\n", path.c_str());
      continue;
    }
    files.push_back(std::move(file));
  }

  if (options.colorFormat == kFormatColorIndex) {
    // A negative size, such as the -1 of a prompt cancelled before any entry, falls back to 256.
    const uint32_t paletteSize = options.paletteSize < 0 ? 256u : uint32_t(options.paletteSize);
    ColorTable palette{};
    if (options.globalIndexing) {
      // Global indexing hands all loaded images to one QuantizeImages call so they share the
      // resulting palette; the call is skipped when nothing loaded.
      std::vector<Image*> images;
      for (auto& f : files) images.push_back(&f->image);
      if (!images.empty())
        QuantizeImages(images.data(), uint32_t(images.size()), kFormatColorIndex, &palette, paletteSize,
                       options.reserveTwo, options.transparentToZero);
    } else {
      // Individual indexing quantizes one image per call, reusing palette as the out-parameter of
      // each call.
      for (auto& f : files) {
        Image* image = &f->image;
        QuantizeImages(&image, 1, kFormatColorIndex, &palette, paletteSize, options.reserveTwo,
                       options.transparentToZero);
      }
    }
  } else if (options.colorFormat != 0) {
    // A conversion that does not exist leaves the image as it was loaded.
    for (auto& f : files) f->image.convert(options.colorFormat);
  }

  int written = 0;
  // A destination ending in '/' is taken as a folder even when it does not exist yet.
  const bool destinationIsFolder = !to.empty() && to.back() == '/';
  for (auto& f : files) {
    std::string out;
    if (sourceIsFolder) {
      // from ends in '/' here, so the cut leaves the path relative to the source folder: with from
      // "/a/src/", the file "/a/src/x/y.bmp" goes to "<to>/x/y.bmp" before its extension is
      // replaced.
      out = AsFolder(to) + f->path.substr(from.size());
    } else if (destinationIsFolder || PathExists(to, 1)) {
      std::string folder, name, extension;
      SplitPathBuffers(f->path, &folder, &name, &extension);
      out = AsFolder(to) + name;
    } else {
      // A single file whose destination is not a folder is written to that path itself.
      out = to;
    }
    out = ConvertedImagePath(out, options.fileFormat, f->format);
    // Never replace a source file, whatever the two folders are.
    if (StartsWith(out, fromFolder) || out == from) {
      LogToChannel(kLogWarning, channel, "WARNING: image file '%s' could not be written.\n", out.c_str());
      continue;
    }
    // The DiskFile is pointed at the output path and file format before it is saved.
    f->path = out;
    f->format = options.fileFormat;
    f->kind = kFileKindImage;
    // Folders that could not be made fail the save, whose result says why.
    MakeParentFolders(out);
    if (f->save().failed()) {
      // The sentence names the file; the reason follows it alone.
      const std::string why = f->lastReason.empty() ? f->errorText() : f->lastReason;
      LogToChannel(kLogWarning, channel, "WARNING: image file '%s' could not be written: %s\n", out.c_str(),
                   why.c_str());
      continue;
    }
    ++written;
  }
  return written;
}

void RunImageConversion() {
  OptionGroupList options;
  options.add("Destination Color Format:", 0, "Copy Source", 0, "Indexed", 6400, "RGB", 6407, "RGBA", 6408,
              "Alpha", 6406, static_cast<const char*>(nullptr));
  options.add("Indexing Type:", 1, "Individual", 0, "Global", 1, static_cast<const char*>(nullptr));
  options.add("Reserve First Two Colors:", 1, "True", 1, "False", 0, static_cast<const char*>(nullptr));
  options.add("0-Index Transparent Pixels:", 1, "True", 1, "False", 0, static_cast<const char*>(nullptr));
  std::string source;
  int fileFormat = kFileFormatPng;
  if (!ChooseFolder("Choose a folder", &source, &fileFormat, kFileKindImage, &options)) return;
  std::string destination;
  if (!ChooseFolder("Choose a destination folder", &destination, nullptr, kFileKindImage, nullptr,
                    kImageConversionDestinationKey))
    return;
  ImageConversionOptions choice{};
  choice.fileFormat = uint32_t(fileFormat);
  choice.colorFormat = uint32_t(options.selectedValue(0));
  choice.globalIndexing = options.selectedValue(1) != 0;
  choice.reserveTwo = options.selectedValue(2) != 0;
  choice.transparentToZero = options.selectedValue(3) != 0;
  // The palette size is asked for only for indexed output; otherwise 256 is stored, and only the
  // indexed branch ever reads it.
  choice.paletteSize = choice.colorFormat == kFormatColorIndex ? AskPaletteSize() : 256;
  // The count of written files is not used here; the outcomes appear in the log channel.
  ConvertImagesRecursively(kImageConversionChannel, source, destination, choice);
}
