/*
 * Identifies a file's kind and format from its first bytes, decodes that format's header, and for
 * BMP, PNG and TIFF reads and writes the pixels. Each public read opens the stream through
 * openForReading and lets endOperation close it only if that call opened it, so a nested call
 * reuses the rewound stream. probe and loadImage store their results in probed and loaded, so only
 * failures run again. save writes through a file replacement, and lastError with lastReason feed
 * errorText and saveFailure.
 */
#include "images/DiskFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "core/FileReplacement.h"
#include "core/RegularFile.h"
#include "core/StringUtil.h"
#include "images/BmpCodec.h"
#include "images/ImageStream.h"
#include "images/PngCodec.h"
#include "images/TiffCodec.h"

namespace {

// An asked kind or format of 0 accepts whatever was detected.
bool Accepts(uint32_t asked, uint32_t value) { return asked == 0 || asked == value; }

// Little-endian, so the first two file bytes land in the low 16 bits tested for TIFF and BMP.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

DiskFile::~DiskFile() { close(); }

// Members take their default initializers first, so the close() inside the assignment finds no
// stream.
DiskFile::DiskFile(DiskFile&& other) noexcept { *this = std::move(other); }

DiskFile& DiskFile::operator=(DiskFile&& other) noexcept {
  if (this == &other) return *this;
  // Closing first keeps this record's own stream from leaking. Clearing other's stream afterwards
  // stops its destructor from closing the handle this record now owns.
  close();
  path = std::move(other.path);
  kind = other.kind;
  format = other.format;
  info = other.info;
  image.moveFrom(other.image);
  header = other.header;
  openMode = other.openMode;
  stream = other.stream;
  probed = other.probed;
  loaded = other.loaded;
  bmpDataOffset = other.bmpDataOffset;
  bmpBottomUp = other.bmpBottomUp;
  lastError = other.lastError;
  lastReason = std::move(other.lastReason);
  other.stream = nullptr;
  other.openMode = kClosed;
  return *this;
}

void DiskFile::close() {
  if (stream != nullptr) std::fclose(stream);
  stream = nullptr;
  openMode = kClosed;
}

// The open guard: reuse a stream already open in the mode (rewound), else
// open path afresh. *opened tells endOperation whether to close it again.
bool DiskFile::openForReading(bool* opened) {
  *opened = false;
  if (stream != nullptr && openMode == kReading) {
    // A failed rewind closes the stream, so the next call opens the file afresh.
    if (std::fseek(stream, 0, SEEK_SET) != 0) {
      close();
      return false;
    }
    return true;
  }
  close();
  // Images are read from folders the user points at: a named pipe or device
  // there is refused without waiting.
  stream = OpenRegularFile(path, nullptr);
  if (stream == nullptr) return false;
  openMode = kReading;
  *opened = true;
  // info.size, filled here, bounds how much probeOpen reads and is passed to the codec streams.
  if (!GetOpenFileInfo(&info, stream) || std::fseek(stream, 0, SEEK_SET) != 0) {
    close();
    *opened = false;
    return false;
  }
  return true;
}

void DiskFile::endOperation(bool opened) {
  if (opened) close();
}

int DiskFile::probe() {
  // Only success is kept; a 0 result runs detection again on the next call.
  if (probed) return probed;
  bool opened;
  if (!openForReading(&opened)) {
    lastError = ImageError::OpenFailed;
    return 0;
  }
  probed = probeOpen();
  endOperation(opened);
  return probed;
}

int DiskFile::probeOpen() {
  uint8_t buffer[kProbeBytes] = {};
  // A file shorter than 128 bytes is read whole and the rest of the buffer stays zero, so the
  // signature tests see no stale bytes. A 40-byte file reads 40 bytes.
  uint32_t count = info.size < kProbeBytes ? info.size : kProbeBytes;
  if (count == 0) {
    lastError = ImageError::EmptyFile;
    return 0;
  }
  if (std::fread(buffer, 1, count, stream) != count || std::fseek(stream, 0, SEEK_SET) != 0) {
    lastError = ImageError::ReadFailed;
    return 0;
  }
  // kind and format are overwritten once the file is identified, so the values asked for are saved
  // for the checks.
  const uint32_t askedKind = kind, askedFormat = format;
  const uint32_t d = U32(buffer);
  const uint8_t* e = buffer + 8;
  FileImageStream source(stream, info.size);
  ImageError error = ImageError::None;
  // Image formats are checked before their header is read, so a refused image leaves kind and
  // format as they were asked.
  auto imageFormat = [&](uint32_t f) -> bool {
    if (!Accepts(askedKind, kFileKindImage) || !Accepts(askedFormat, f)) {
      error = ImageError::WrongKind;
      return false;
    }
    return true;
  };

  // The tests run in order and the first match wins. Here probe passes false to ReadTiff and
  // ReadPng, where loadImage passes true.
  if ((d & 0xFFFF) == 0x4D4D || (d & 0xFFFF) == 0x4949) {
    if (imageFormat(kFileFormatTiff)) {
      error = ReadTiff(source, &image, false);
      if (error == ImageError::None) kind = kFileKindImage, format = kFileFormatTiff;
    }
  } else if (d == 0x474E5089u) {
    if (imageFormat(kFileFormatPng)) {
      error = ReadPng(source, &image, false);
      if (error == ImageError::None) kind = kFileKindImage, format = kFileFormatPng;
    }
  } else if ((d & 0xFFFF) == 0x4D42) {
    if (imageFormat(kFileFormatBmp)) {
      BmpRows rows;
      error = ReadBmpHeader(source, &image, &rows);
      if (error == ImageError::None) {
        kind = kFileKindImage, format = kFileFormatBmp;
        // The row position and order are kept so loadImage can read the pixels without parsing the
        // BMP header again.
        bmpDataOffset = static_cast<int32_t>(rows.dataOffset);
        bmpBottomUp = rows.bottomUp;
      }
    }
  } else if (std::memcmp(e, "LWO2", 4) == 0 || std::memcmp(e, "LWOB", 4) == 0) {
    // Non-image kinds are recorded even when refused, so kind and format still describe the file.
    kind = kFileKindModel, format = kFileFormatLightWave;
    if (!Accepts(askedKind, kFileKindModel) || !Accepts(askedFormat, kFileFormatLightWave)) error = ImageError::WrongKind;
  } else if (std::memcmp(buffer, "3DMe", 4) == 0) {
    kind = kFileKindModel, format = kFileFormat3dmf;
    if (!Accepts(askedKind, kFileKindModel) || !Accepts(askedFormat, kFileFormat3dmf)) error = ImageError::WrongKind;
  } else if (std::memcmp(e, "WAVE", 4) == 0) {
    kind = kFileKindSound, format = kFileFormatWav;
    if (!Accepts(askedKind, kFileKindSound) || !Accepts(askedFormat, kFileFormatWav)) error = ImageError::WrongKind;
  } else if (CheckTagHeader(&header.tagHeader, buffer, info.size)) {
    kind = kFileKindTag, format = kFileFormatTag;
    if (!Accepts(askedKind, kFileKindTag) || !Accepts(askedFormat, kFileFormatTag)) error = ImageError::WrongKind;
  } else if (DecodeArchiveHeader(&header.archiveHeader, buffer, info.size)) {
    kind = kFileKindArchive, format = kFileFormatArchive;
    if (!Accepts(askedKind, kFileKindArchive) || !Accepts(askedFormat, kFileFormatArchive))
      error = ImageError::WrongKind;
  } else {
    error = ImageError::UnknownFormat;
  }
  lastError = error;
  return error == ImageError::None ? 1 : 0;
}

int DiskFile::loadImage() {
  if (loaded) return loaded;
  bool opened;
  if (!openForReading(&opened)) {
    lastError = ImageError::OpenFailed;
    return 0;
  }
  int ok = 0;
  // probe reuses the stream just opened: openForReading only rewinds it, and probe's endOperation
  // leaves it open.
  if (probe()) {
    // The readers start at position 0, but probe's header read may have left the stream elsewhere.
    if (std::fseek(stream, 0, SEEK_SET) != 0) {
      lastError = ImageError::ReadFailed;
    } else if (kind != kFileKindImage) {
      lastError = ImageError::NotImage;
    } else {
      FileImageStream source(stream, info.size);
      ImageError error = ImageError::NotImage;
      if (format == kFileFormatBmp) {
        BmpRows rows;
        rows.dataOffset = static_cast<uint64_t>(bmpDataOffset);
        rows.bottomUp = bmpBottomUp;
        // Bits per pixel come from the pixel format that the BMP header set during probing.
        rows.bits = static_cast<uint32_t>(BytesPerPixel(image.format)) * 8;
        error = ReadBmpPixels(source, rows, &image);
      } else if (format == kFileFormatPng) {
        error = ReadPng(source, &image, true);
      } else if (format == kFileFormatTiff) {
        error = ReadTiff(source, &image, true);
      }
      lastError = error;
      ok = error == ImageError::None ? 1 : 0;
    }
  }
  if (ok && image.format == kFormatColorIndex) {
    bool grey = true;
    // Entry i must be (i, i, i). A palette count of 0 skips the loop and also counts as grey.
    for (uint32_t i = 0; grey && i < image.paletteCount; ++i) {
      const RgbColor& c = image.palette->entries[i];
      grey = c.red == i && c.green == i && c.blue == i;
    }
    if (grey) image.format = kFormatAlpha;
  }
  loaded = ok;
  endOperation(opened);
  return ok;
}

std::string DiskFile::errorText() const {
  if (lastError == ImageError::TooLarge && image.width != 0 && image.height != 0)
    return "The image is too large (" + ImageSizeText(image.width, image.height, image.format) + "); " +
           kImageFileSizeRule + ".";
  std::string text = ImageErrorText(lastError);
  if (!lastReason.empty() && (lastError == ImageError::OpenFailed || lastError == ImageError::WriteFailed))
    text = text.substr(0, text.size() - 1) + " (" + lastReason + ").";
  return text;
}

std::string DiskFile::saveFailure() const {
  return "'" + path + "': " + (lastReason.empty() ? errorText() : lastReason);
}

int DiskFile::textureImage(Image* out) {
  if (!loadImage()) return 0;
  // The record keeps its own image, so later calls reuse the loaded pixels.
  if (!out->copyFrom(image)) return 0;
  if (out->format == kFormatColorIndex && !out->convert(kFormatRGB)) return 0;
  return 1;
}

OpResult DiskFile::save() {
  close();
  lastReason.clear();
  ImageError (*writer)(ImageStream&, const Image&) = nullptr;
  switch (format) {
    case kFileFormatBmp: writer = WriteBmp; break;
    case kFileFormatPng: writer = WritePng; break;
    case kFileFormatTiff: writer = WriteTiff; break;
    // Every other format, models and sounds included, has no writer.
    default: lastError = ImageError::UnsupportedPixelFormat; return OpResult::Failed(saveFailure());
  }
  if (format == kFileFormatBmp && kind != kFileKindImage) {
    lastError = ImageError::NotImage;
    return OpResult::Failed(saveFailure());
  }
  // The old file is replaced only by a complete new one.
  FileReplacement replacement;
  if (!replacement.begin(path)) {
    lastError = ImageError::OpenFailed;
    lastReason = replacement.reason();
    return OpResult::Failed(saveFailure());
  }
  FileImageStream sink(replacement.stream(), 0);
  ImageError error = writer(sink, image);
  if (error != ImageError::None) {
    // A write the system refused (a full disk) gives its reason.
    if (error == ImageError::WriteFailed) {
      // Only WriteFailed takes the replacement's reason. Other codec errors keep lastReason empty,
      // so saveFailure falls back to errorText.
      replacement.fail("");
      lastReason = replacement.reason();
    }
    // Abandoning leaves the old file as it was.
    replacement.abandon();
  } else if (!replacement.commit()) {
    // A failed commit is reported as WriteFailed even though the codec itself succeeded.
    error = ImageError::WriteFailed;
    lastReason = replacement.reason();
  }
  lastError = error;
  if (error != ImageError::None) return OpResult::Failed(saveFailure());
  return OpResult::Done();
}
