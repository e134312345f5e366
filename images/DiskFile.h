// A file on disk and what was found out about it: its kind and format,
// detected from the first bytes and not from the name, the header of that
// format, and for images the pixels. The file choosers return these records
// and every image, model and colour-table import and export goes through
// them. A record is closed between operations; probe and loadImage run once
// and remember a successful result.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "codex/Archive.h"
#include "codex/TagHeader.h"
#include "core/FileSystem.h"
#include "core/FileTypes.h"
#include "core/OpResult.h"
#include "core/OwningArray.h"
#include "images/Image.h"
#include "images/ImageError.h"

class DiskFile {
 public:
  static constexpr uint32_t kProbeBytes = 128;
  enum OpenMode : uint32_t { kClosed = 0, kReading = 1 };

  std::string path;
  uint32_t kind = kFileKindAny;      // FileKind; before probing the kind asked for
  uint32_t format = kFileFormatAny;  // FileFormat; before probing the format asked for
  FileInfo info{};                   // of the open file
  Image image;                       // kind 5: header fields after probe, pixels after loadImage
  union {
    TagHeader tagHeader;          // kind 1: the decoded tag-file header
    ArchiveHeader archiveHeader;  // kind 2: the decoded archive header
  } header{};
  OpenMode openMode = kClosed;
  FILE* stream = nullptr;            // owned while open
  int probed = 0;                    // probe's remembered success
  int loaded = 0;                    // loadImage's remembered success
  int32_t bmpDataOffset = 0;         // stream position of the BMP pixel rows
  bool bmpBottomUp = false;          // the BMP rows are stored bottom-up
  ImageError lastError = ImageError::None;  // why the last operation failed
  std::string lastReason;                   // the system's reason of a save that could not write

  // An empty record (the choosers fill arrays of these).
  DiskFile() = default;
  // A record for path; nothing is read yet.
  explicit DiskFile(const std::string& filePath) : path(filePath) {}
  // Closes a stream left open and frees the image.
  ~DiskFile();
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;
  DiskFile(DiskFile&& other) noexcept;
  DiskFile& operator=(DiskFile&& other) noexcept;

  // Detects kind and format and reads that format's header; nonzero when
  // they agree with the kind and format asked for (0 accepts any).
  int probe();
  // Reads the pixels of an image file into image; nonzero on success. An
  // indexed image whose palette is empty or the identity grey ramp becomes
  // kFormatAlpha.
  int loadImage();
  // Writes image to path as format (6 BMP, 7 PNG, 8 TIFF) through a
  // temporary file that replaces the old one only when the write succeeded.
  // Failed names the file and the system's reason (saveFailure).
  OpResult save();
  // The loaded image in a form ready for an OpenGL upload (an indexed image
  // expanded to kFormatRGB through its palette); nonzero on success.
  int textureImage(Image* out);
  // Closes the stream when one is open.
  void close();
  // Why the last operation failed, as a sentence for the user; an image
  // refused for its size names that size, a file that could not be written
  // gives the system's reason.
  std::string errorText() const;
  // Why the last save failed, naming the file: "'<path>': <the system's
  // reason>", or the error's sentence where the system gave none.
  std::string saveFailure() const;

 private:
  // Opens path for reading, or rewinds the stream already open for it;
  // opened says whether this call opened it (endOperation then closes it).
  bool openForReading(bool* opened);
  void endOperation(bool opened);
  int probeOpen();
};

// The records that the multi-select chooser fills.
class DiskFileArray : public OwningArray<DiskFile> {
 public:
  // Runs loader on every record in order; false at the first failure,
  // which the loader has reported.
  bool loadAll(int (*loader)(DiskFile*)) {
    for (uint32_t i = 0; i < length; ++i)
      if (!loader(&(*this)[i])) return false;
    return true;
  }
};
