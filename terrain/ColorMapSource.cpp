#include "terrain/ColorMapSource.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "codex/TagHeader.h"
#include "core/BigEndianLayout.h"
#include "images/BitmapCodec.h"
#include "terrain/MeshChunk.h"

namespace {

// Side of the squares of the board that stands for an unreadable bitmap.
constexpr int kBoardSquare = 16;

}  // namespace

ColorMapSource::~ColorMapSource() {
  if (file_) std::fclose(file_);
}

bool ColorMapSource::readRange(uint64_t start, uint64_t length) {
  if (start > size_ || length > size_ - start) return false;
  if (length == 0) return true;
  return std::fseek(file_, static_cast<long>(bodyOffset_ + start), SEEK_SET) == 0 &&
         std::fread(body_.get() + start, 1, length, file_) == length;
}

bool ColorMapSource::open(FILE* stream, const TagHeader& header) {
  if (!stream || std::fseek(stream, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(stream);
  if (end < 0 || static_cast<uint64_t>(end) < header.dataOffset) return false;
  // A handle of its own: the tag's stream is closed after loading.
  const int fd = dup(fileno(stream));
  if (fd < 0) return false;
  file_ = fdopen(fd, "rb");
  if (!file_) {
    close(fd);
    return false;
  }
  bodyOffset_ = header.dataOffset;
  // A header promising more than the file holds gives a truncated body.
  size_ = static_cast<uint64_t>(end) - header.dataOffset;
  if (size_ > header.size) size_ = header.size;
  // calloc leaves the pages of a large block untouched until they are read into.
  body_ = std::unique_ptr<uint8_t, void (*)(void*)>(static_cast<uint8_t*>(std::calloc(size_ ? size_ : 1, 1)), std::free);
  // Running out of memory is told as for every command, not as a bad tag.
  if (!body_) throw std::bad_alloc();

  // What Collection::readBody reads without bitmaps: the header, the record
  // sections and the sequence bodies. Out of bounds it refuses them itself.
  readRange(0, std::min<uint64_t>(size_, sizeof(CollectionHeader)));
  if (size_ >= sizeof(CollectionHeader)) {
    CollectionHeader h;
    ConvertBigEndianStructs(&h, body_.get(), 1, CollectionLayout::kHeader);
    base_ = h.base;
    colorMapFlag_ = ((header.user | h.flags) & kCollectionColorMap) != 0;
    const std::pair<const CollectionSection*, uint64_t> sections[] = {
        {&h.colorTables, sizeof(ColorTableRecord)}, {&h.hueChanges, sizeof(HueChange)},
        {&h.bitmaps, sizeof(BitmapEntry)},          {&h.cells, sizeof(FrameCellRecord)},
        {&h.sequences, sizeof(SequenceEntry)},      {&h.shadows, sizeof(FrameShadowRecord)}};
    for (const auto& [section, record] : sections)
      if (section->count && !readRange(base_ + section->offset, section->count * record)) return false;
    std::vector<SequenceEntry> sequences(h.sequences.count);
    if (!sequences.empty())
      ConvertBigEndianStructs(sequences.data(), body_.get() + base_ + h.sequences.offset, h.sequences.count,
                              CollectionLayout::kSequenceEntry);
    for (const SequenceEntry& s : sequences)
      if (!readRange(base_ + s.offset, s.size)) return false;
    entries_.resize(h.bitmaps.count);
    if (!entries_.empty())
      ConvertBigEndianStructs(entries_.data(), body_.get() + base_ + h.bitmaps.offset, h.bitmaps.count,
                              CollectionLayout::kBitmapEntry);
  }
  if (collection_.readBody(body_.get(), size_, header.name, header.user, false) != CollectionError::kNone) return false;
  MakeColorTableRecord(collection_.colorTable(), &record_);
  bitmaps_.resize(entries_.size());
  read_.assign(entries_.size(), false);
  return true;
}

const uint8_t* ColorMapSource::plane(uint32_t k) {
  if (k >= entries_.size()) return nullptr;
  if (!read_[k]) {
    const BitmapEntry& entry = entries_[k];
    const uint64_t start = base_ + entry.offset;
    // As a whole read: a body outside the collection body reads as nothing.
    // The bitmap is read into a buffer of its own, not into place: the
    // bitmaps of the chunks in view lie far apart in a large colour map, and
    // each first write into the body's untouched pages would cost a fresh
    // (possibly huge) page.
    if (start <= size_ && entry.size <= size_ - start) {
      std::vector<uint8_t> bytes(std::max<size_t>(entry.size, 1));
      if (std::fseek(file_, static_cast<long>(bodyOffset_ + start), SEEK_SET) == 0 &&
          std::fread(bytes.data(), 1, entry.size, file_) == entry.size)
        bitmaps_[k] = ReadBitmapBody(bytes.data(), entry.size, &record_, nullptr);
    }
    if (!bitmaps_[k] || bitmaps_[k]->data.empty()) {
      // The board a whole read puts in its place: a fresh bitmap, whatever
      // the flags of the one that failed (run-length coding among them), so
      // raw light and dark squares of 16 pixels at full alpha, grey in the
      // grey halves of a colour map.
      const bool grey = colorMapFlag_ && (k & 1) != 0;
      const uint8_t light = grey ? 255 : static_cast<uint8_t>(NearestPaletteIndex(colorTable(), 1, 255, 0xFFFFFF));
      const uint8_t dark = grey ? 0 : static_cast<uint8_t>(NearestPaletteIndex(colorTable(), 1, 255, 0));
      auto board = std::make_unique<Bitmap>();
      board->bitmapFormat = kIndexAlphaFormat;
      board->width = board->height = kColorMapSide;
      std::vector<uint8_t> squares(size_t(kColorMapSide) * kColorMapSide);
      for (int y = 0; y < kColorMapSide; ++y)
        for (int x = 0; x < kColorMapSide; ++x)
          squares[size_t(y) * kColorMapSide + x] = ((x ^ y) & kBoardSquare) ? light : dark;
      board->data = std::move(squares);
      bitmaps_[k] = std::move(board);
    }
    // Only now: a read that runs out of memory half-way is tried again.
    read_[k] = true;
  }
  return ColorMapPlane(bitmaps_[k].get());
}
