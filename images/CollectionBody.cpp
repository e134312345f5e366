// Collection::read and Collection::write: the '.256' body.
//
// Layout: the 320-byte CollectionHeader, then (as written) the colour-table
// record, hue changes, frame cells, the sequence-entry table and sequence
// bodies, frame shadows, the bitmap-entry table and bitmap bodies. Offsets
// count from body start + header.base. The reader checks every section,
// entry and body against the bytes present before converting anything.
#include <cstring>

#include "codex/TagHeader.h"
#include "core/StringUtil.h"
#include "images/BitmapCodec.h"
#include "images/Collection.h"

namespace {

using namespace CollectionLayout;

// Side of the squares of the board that replaces an unreadable bitmap.
constexpr int kBoardSize = 256;

// Largest index a signed 16-bit cell, shadow or bitmap index reaches.
constexpr size_t kMaxIndexedRecords = 32768;

// Cells and frames a body may unfold into, over all its sequences: no more
// than the writer stores. Sequence entries may share one body and each view
// costs two bytes in the file but a whole cell in memory, so the body's size
// alone does not bound them.
constexpr uint64_t kMaxCellsRead = kMaxIndexedRecords;
constexpr uint64_t kMaxFramesRead = kMaxIndexedRecords;

// Converts count records of a section at base + offset into out; false when
// they do not lie inside the body.
template <class T>
bool ReadSection(const uint8_t* body, size_t size, uint64_t base, const CollectionSection& section,
                 const BigEndianLayout& layout, std::vector<T>* out) {
  // out is emptied first, so an absent section (count 0) reads as an empty vector.
  out->clear();
  if (section.count == 0) return true;
  const uint64_t start = base + section.offset;
  // start > size is tested first, so size - start cannot wrap. Dividing the room, not multiplying
  // count by the record size, avoids overflow: start 900 in 1000 bytes leaves 100 / 128 = 0
  // records, so count 1 fails. The slot's size field is not consulted.
  if (start > size || section.count > (size - start) / sizeof(T)) return false;
  out->resize(section.count);
  ConvertBigEndianStructs(out->data(), body + start, section.count, layout);
  return true;
}

// Appends count records; the bytes written.
template <class T>
uint32_t AppendRecords(std::vector<uint8_t>* out, const T* records, size_t count, const BigEndianLayout& layout) {
  const size_t start = out->size();
  out->resize(start + count * sizeof(T));
  if (count) ConvertBigEndianStructs(out->data() + start, records, static_cast<uint32_t>(count), layout);
  // The byte count goes into a 32-bit slot size; the caller's body checks bound how large it gets.
  return static_cast<uint32_t>(count * sizeof(T));
}

// The cell as the file keeps it. While the high-res alternative is shown,
// the cell shows (and edits change) the alternative: the file's own fields
// take the saved values and the high-res fields what is shown.
FrameCellRecord CellRecordOf(const FrameCell& cell, bool highResShown) {
  // In the shown state, bitmapIndex and reg hold the alternative, so they are moved to the
  // high-res fields and the saved values go back. Cells without 0x20, or any cell when nothing
  // high-res is shown, are stored as they are.
  FrameCellRecord r = cell;
  if (highResShown && (cell.flags & 0x20)) {
    r.highResBitmapIndex = cell.bitmapIndex;
    r.highResRegX = cell.regX;
    r.highResRegY = cell.regY;
    r.bitmapIndex = cell.savedBitmapIndex;
    r.regX = cell.savedRegX;
    r.regY = cell.savedRegY;
  }
  return r;
}

}  // namespace

const char* CollectionErrorName(CollectionError error) {
  switch (error) {
    case CollectionError::kNone: return "none";
    case CollectionError::kHeaderTruncated: return "header-truncated";
    case CollectionError::kNoColorTable: return "no-color-table";
    case CollectionError::kColorTablesOutOfBounds: return "color-tables-out-of-bounds";
    case CollectionError::kHueChangesOutOfBounds: return "hue-changes-out-of-bounds";
    case CollectionError::kCellsOutOfBounds: return "cells-out-of-bounds";
    case CollectionError::kSequenceEntriesOutOfBounds: return "sequence-entries-out-of-bounds";
    case CollectionError::kShadowsOutOfBounds: return "shadows-out-of-bounds";
    case CollectionError::kBitmapEntriesOutOfBounds: return "bitmap-entries-out-of-bounds";
    case CollectionError::kSequenceBodyOutOfBounds: return "sequence-body-out-of-bounds";
    case CollectionError::kSequenceBodyTooShort: return "sequence-body-too-short";
    case CollectionError::kReadFailed: return "read-failed";
    case CollectionError::kTooManyCells: return "too-many-cells";
    case CollectionError::kTooManyFrames: return "too-many-frames";
    case CollectionError::kTooManyBitmaps: return "too-many-bitmaps";
    case CollectionError::kTooManyBoards: return "too-many-boards";
    case CollectionError::kBodyTooLarge: return "body-too-large";
    case CollectionError::kWriteFailed: return "write-failed";
  }
  // Values outside the enum fall through to "unknown".
  return "unknown";
}

// ---------------------------------------------------------------------------
// Reading

bool Collection::read(FILE* stream, const TagHeader* header, bool readBitmaps) {
  // kReadFailed is set first, so every early return below leaves it. readBody replaces it with its
  // own result.
  lastError_ = CollectionError::kReadFailed;
  if (!stream || !header || std::fseek(stream, 0, SEEK_END) != 0) return false;
  // Seeking to the end and reading the position gives the file length in bytes.
  const long end = std::ftell(stream);
  if (end < 0 || static_cast<uint64_t>(end) < header->dataOffset) return false;
  // A header promising more than the file holds gives a truncated body.
  uint64_t size = static_cast<uint64_t>(end) - header->dataOffset;
  // File length 1000, dataOffset 200 and header size 1200 give a body of 800 bytes, which readBody
  // then checks like any short body.
  if (size > header->size) size = header->size;
  std::vector<uint8_t> body(size);
  if (std::fseek(stream, static_cast<long>(header->dataOffset), SEEK_SET) != 0) return false;
  if (size && std::fread(body.data(), 1, size, stream) != size) return false;
  // readBody sets lastError_ itself; only kNone counts as success.
  return readBody(body.data(), body.size(), header->name, header->user, readBitmaps) == CollectionError::kNone;
}

CollectionError Collection::readBody(const uint8_t* body, size_t size, const char* tagName, uint32_t tagFlags,
                                     bool readBitmaps) {
  // Each error is returned from the lambda and stored once in lastError_, so every path leaves it
  // set.
  lastError_ = [&] {
    if (size < sizeof(CollectionHeader)) return CollectionError::kHeaderTruncated;
    CollectionHeader header;
    ConvertBigEndianStructs(&header, body, 1, kHeader);
    if (header.colorTables.count == 0) return CollectionError::kNoColorTable;
    // These fields are set before the sections are checked, so a body that fails later still
    // changes the name, flags and headerWord.
    headerWord = header.headerWord;
    flags = tagFlags;
    CopyStringLimited(name, tagName ? tagName : "", sizeof name);

    // base is taken from the file, not assumed to be kHeaderBase.
    const uint64_t base = header.base;
    std::vector<ColorTableRecord> colorTables;
    std::vector<HueChange> hueRecords;
    std::vector<FrameCellRecord> cellRecords;
    std::vector<SequenceEntry> sequenceEntries;
    std::vector<FrameShadowRecord> shadowRecords;
    std::vector<BitmapEntry> bitmapEntries;
    // Sections are checked in a fixed order, and the first that does not fit names the error;
    // nothing else has been converted yet.
    if (!ReadSection(body, size, base, header.colorTables, kColorTable, &colorTables))
      return CollectionError::kColorTablesOutOfBounds;
    if (!ReadSection(body, size, base, header.hueChanges, kHueChange, &hueRecords))
      return CollectionError::kHueChangesOutOfBounds;
    if (!ReadSection(body, size, base, header.cells, kFrameCell, &cellRecords))
      return CollectionError::kCellsOutOfBounds;
    if (!ReadSection(body, size, base, header.sequences, kSequenceEntry, &sequenceEntries))
      return CollectionError::kSequenceEntriesOutOfBounds;
    if (!ReadSection(body, size, base, header.shadows, kFrameShadow, &shadowRecords))
      return CollectionError::kShadowsOutOfBounds;
    if (!ReadSection(body, size, base, header.bitmaps, kBitmapEntry, &bitmapEntries))
      return CollectionError::kBitmapEntriesOutOfBounds;
    // More than the writer stores; every entry would cost a bitmap.
    if (bitmapEntries.size() > kMaxIndexedRecords) return CollectionError::kTooManyBitmaps;

    // Only the first table is used. Its 16-bit channels keep their high byte, so 0xFF00 gives 255.
    for (uint32_t i = 0; i < 256; ++i) {
      const Color16& c = colorTables[0].entries[i];
      colorTable_.entries[i] = {static_cast<uint8_t>(c.red >> 8), static_cast<uint8_t>(c.green >> 8),
                                static_cast<uint8_t>(c.blue >> 8)};
    }
    for (const HueChange& h : hueRecords) hueChanges_.push_back(std::make_unique<HueChange>(h));

    // Each cell gets the file fields through its FrameCellRecord base, and the saved copies are
    // what CellRecordOf stores back.
    std::vector<FrameCell> cells(cellRecords.size());
    for (size_t i = 0; i < cells.size(); ++i) {
      FrameCell& c = cells[i];
      static_cast<FrameCellRecord&>(c) = cellRecords[i];
      c.savedBitmapIndex = c.bitmapIndex;
      c.savedRegX = c.regX;
      c.savedRegY = c.regY;
      // Cells without the high-res flag have those fields zeroed, so whatever the file held there
      // is not kept.
      if (!(c.flags & 0x20)) {
        c.highResBitmapIndex = 0;
        c.highResScale = 0;
        c.highResRegX = c.highResRegY = 0;
      }
    }

    // Bitmaps are read before the sequences; with readBitmaps false, bitmaps_ is not touched and
    // resolveMirroredViews is not called.
    if (readBitmaps) {
      const CollectionError e = this->readBitmaps(body, size, base, bitmapEntries, tagFlags, header.flags);
      if (e != CollectionError::kNone) return e;
    }

    // The cells read hold their own values: nothing high-res is shown.
    highResShown_ = false;
    // The same two counters go to every sequence, so their limits of 32768 hold over the whole
    // body rather than per sequence.
    uint64_t cellBudget = kMaxCellsRead, frameBudget = kMaxFramesRead;
    for (const SequenceEntry& entry : sequenceEntries) {
      // The sequence is added before its body is bounds-checked, so a failing entry still leaves a
      // sequence behind.
      Sequence* s = addSequence(entry.name);
      const uint64_t start = base + entry.offset;
      if (start > size || entry.size > size - start) return CollectionError::kSequenceBodyOutOfBounds;
      // cells and shadowRecords are passed whole, so a sequence body refers to them by index.
      switch (s->readBody(body + start, entry.size, *this, cells, shadowRecords, &cellBudget, &frameBudget)) {
        case SequenceBodyResult::kOk: break;
        case SequenceBodyResult::kTooShort: return CollectionError::kSequenceBodyTooShort;
        case SequenceBodyResult::kTooManyCells: return CollectionError::kTooManyCells;
        case SequenceBodyResult::kTooManyFrames: return CollectionError::kTooManyFrames;
      }
    }
    if (readBitmaps) resolveMirroredViews();
    return CollectionError::kNone;
  }();
  return lastError_;
}

CollectionError Collection::readBitmaps(const uint8_t* body, size_t size, uint64_t base,
                                        const std::vector<BitmapEntry>& entries, uint32_t tagFlags,
                                        uint32_t headerFlags) {
  ColorTableRecord record;
  // The table built from colorTable_ goes to ReadBitmapBody for each entry.
  MakeColorTableRecord(colorTable_, &record);
  // The grey/colour split below applies when either the tag's or the header's flags carry
  // kCollectionColorMap.
  const bool colorMap = ((tagFlags | headerFlags) & kCollectionColorMap) != 0;
  bitmaps_.clear();
  unreadableBitmaps_ = 0;
  Bitmap boards[2];          // colour, grey
  uint64_t boardCount[2] = {};
  for (size_t i = 0; i < entries.size(); ++i) {
    const BitmapEntry& entry = entries[i];
    const uint64_t start = base + entry.offset;
    std::unique_ptr<Bitmap> b;
    // A body outside the collection body reads as nothing, like any other
    // unreadable body.
    if (start <= size && entry.size <= size - start) {
      b = ReadBitmapBody(body + start, entry.size, &record, nullptr);
    }
    // A body that gives nothing, or whose pixels did not decode, becomes a
    // fresh board (an empty bitmap could not be saved again). Every board of
    // a kind shares the pixels and mask of the first.
    if (!b || b->data.empty()) {
      b = std::make_unique<Bitmap>();
      b->bitmapFormat = kIndexAlphaFormat;
    }
    CopyStringLimited(b->name, entry.name, 63);
    // In a colour-mapped collection, even entries are colour and odd ones grey: entry 3 gets
    // kBitmapGrey, entry 4 loses it.
    if (colorMap) {
      if (i & 1) {
        b->flags |= kBitmapGrey;
      } else {
        b->flags &= static_cast<uint16_t>(~kBitmapGrey);
      }
    }
    // Only a replacement board has no data at this point; a decoded body always has pixels.
    if (b->data.empty()) {
      // One board of each kind is encoded; the others share its storage.
      const bool grey = (b->flags & kBitmapGrey) != 0;
      Bitmap& board = boards[grey ? 1 : 0];
      if (board.data.empty()) {
        // The grey board uses 255 and 0 directly. The colour board uses the indices
        // NearestPaletteIndex gives for white and black in colorTable_.
        const uint8_t light =
            grey ? 255 : static_cast<uint8_t>(NearestPaletteIndex(colorTable_, 1, 255, 0xFFFFFF));
        const uint8_t dark = grey ? 0 : static_cast<uint8_t>(NearestPaletteIndex(colorTable_, 1, 255, 0));
        // Two bytes per pixel, 255 then the palette index, as encodeIndexAlpha takes them.
        std::vector<uint8_t> pairs(kBoardSize * kBoardSize * 2);
        for (int y = 0; y < kBoardSize; ++y) {
          for (int x = 0; x < kBoardSize; ++x) {
            pairs[(y * kBoardSize + x) * 2] = 255;
            // Bit 4 of x ^ y flips every 16 pixels: (16, 0) is light and (16, 16) dark, giving 16
            // squares per side.
            pairs[(y * kBoardSize + x) * 2 + 1] = ((x ^ y) & 16) ? light : dark;
          }
        }
        board.flags = b->flags;
        board.encodeIndexAlpha(pairs.data(), kBoardSize, kBoardSize);
      }
      // Each replacement takes its pixels, mask, size, flags and format from the board of its
      // kind, encoded only once.
      b->data = board.data;
      b->mask = board.mask;
      b->flags = board.flags;
      b->width = board.width;
      b->height = board.height;
      b->bitmapFormat = board.bitmapFormat;
      ++boardCount[grey ? 1 : 0];
    }
    bitmaps_.push_back(std::move(b));
  }
  // Boards of both kinds are counted as unreadable bitmaps.
  unreadableBitmaps_ = static_cast<uint32_t>(boardCount[0] + boardCount[1]);
  uint64_t boardBytes = 0;
  for (int k = 0; k < 2; ++k) {
    if (boardCount[k] == 0) continue;
    std::vector<uint8_t> written;
    // The board's written size times the number of boards of that kind estimates what they will
    // add when the collection is saved.
    boardBytes += boardCount[k] * WriteBitmapBody(boards[k], &written);
  }
  // Too many board bytes fails the read, after bitmaps_ has already been filled.
  if (boardBytes > kMaxBoardBytes) return CollectionError::kTooManyBoards;
  return CollectionError::kNone;
}

// ---------------------------------------------------------------------------
// Writing

void Collection::flattenFrames(std::vector<FrameCellRecord>* cells, std::vector<FrameShadowRecord>* shadows) {
  cells->clear();
  shadows->clear();
  for (auto& s : sequences_) {
    for (SequenceFrame& f : s->frameList) {
      // viewIndex always has one slot per view, even when the frame holds fewer cells.
      f.viewIndex.resize(s->header.views);
      for (uint32_t k = 0; k < s->header.views && k < f.cells.size(); ++k) {
        FrameCell& c = f.cells[k];
        // The index is recomputed from the bitmap pointer, with -1 for no bitmap, so the records
        // follow the current order of bitmaps_.
        c.bitmapIndex = static_cast<int16_t>(c.bitmap ? indexOfBitmap(c.bitmap) : -1);
        const Bitmap* own = ownBitmapOf(c);
        // The partial-alpha bit follows the cell's own bitmap each time, so a stale 0x4 is
        // cleared.
        if (own && (own->flags & kBitmapPartialAlpha)) {
          c.flags |= 0x4;
        } else {
          c.flags &= ~0x4u;
        }
        // Each view gets its own record, and viewIndex keeps its position in the flat list.
        f.viewIndex[k] = static_cast<uint16_t>(cells->size());
        cells->push_back(CellRecordOf(c, highResShown_));
      }
      f.shadow.bitmapIndex = static_cast<int16_t>(f.shadow.bitmap ? indexOfBitmap(f.shadow.bitmap) : -1);
      // Every frame writes one shadow record, and shadowIndex keeps its position.
      f.shadowIndex = static_cast<uint16_t>(shadows->size());
      shadows->push_back(f.shadow);
    }
  }
}

bool Collection::write(FILE* stream, TagHeader* header) {
  lastError_ = CollectionError::kWriteFailed;
  if (!stream || !header) return false;
  // The tag header gets the group, version and flags before the body is built.
  header->group = kGroup;
  header->version = kTagVersion;
  header->user = flags;
  std::vector<uint8_t> body;
  // The whole body is built in memory first, so a failure in writeBody writes nothing to the
  // stream.
  lastError_ = writeBody(&body);
  if (lastError_ != CollectionError::kNone) return false;
  // The body goes at dataOffset, and a short write reports kWriteFailed.
  if (std::fseek(stream, static_cast<long>(header->dataOffset), SEEK_SET) != 0 ||
      std::fwrite(body.data(), 1, body.size(), stream) != body.size()) {
    lastError_ = CollectionError::kWriteFailed;
    return false;
  }
  return true;
}

CollectionError Collection::writeBody(std::vector<uint8_t>* out) {
  // Indices are signed 16-bit in the file: refuse before writing anything.
  if (bitmaps_.size() > kMaxIndexedRecords) return CollectionError::kTooManyBitmaps;
  // Counts come from the sequence headers. 100 frames of 8 views make 800 cells. All limits are
  // checked before out is touched.
  size_t cellCount = 0, frameCount = 0;
  for (auto& s : sequences_) {
    frameCount += s->header.frames;
    cellCount += static_cast<size_t>(s->header.frames) * s->header.views;
  }
  if (cellCount > kMaxIndexedRecords) return CollectionError::kTooManyCells;
  if (frameCount > kMaxIndexedRecords) return CollectionError::kTooManyFrames;

  // The header is zeroed, so unset slots and reserved bytes are written as 0.
  CollectionHeader header{};
  header.headerWord = headerWord;
  header.flags = flags;
  header.base = kHeaderBase;

  ColorTableRecord colorRecord;
  MakeColorTableRecord(colorTable_, &colorRecord);
  std::vector<HueChange> hueRecords;
  buildHueChangeRecords(&hueRecords);
  std::vector<BitmapEntry> bitmapEntries(bitmaps_.size());
  for (size_t i = 0; i < bitmaps_.size(); ++i) {
    // Zeroing the entry first leaves the rest of the name and the reserved bytes 0.
    std::memset(&bitmapEntries[i], 0, sizeof(BitmapEntry));
    CopyStringLimited(bitmapEntries[i].name, bitmaps_[i]->name, 63);
    bitmapEntries[i].width = static_cast<uint16_t>(bitmaps_[i]->width);
    bitmapEntries[i].height = static_cast<uint16_t>(bitmaps_[i]->height);
  }
  std::vector<FrameCellRecord> cellRecords;
  std::vector<FrameShadowRecord> shadowRecords;
  // flattenFrames sets each frame's viewIndex and shadowIndex before any sequence body is written
  // below.
  flattenFrames(&cellRecords, &shadowRecords);
  std::vector<SequenceEntry> sequenceEntries(sequences_.size());
  for (size_t i = 0; i < sequences_.size(); ++i) {
    std::memset(&sequenceEntries[i], 0, sizeof(SequenceEntry));
    CopyStringLimited(sequenceEntries[i].name, sequences_[i]->name, 64);
  }

  // The first kHeaderBase bytes are kept zero for the header, which is converted into them at the
  // end.
  std::vector<uint8_t> body(kHeaderBase, 0);
  uint64_t total = 0;
  // An empty section gets count 0 with offset and size left 0. Offsets count from the end of the
  // header, matching base.
  auto section = [&](CollectionSection* slot, const auto& records, const BigEndianLayout& layout) {
    slot->count = static_cast<uint32_t>(records.size());
    if (records.empty()) return;
    slot->offset = static_cast<uint32_t>(body.size() - kHeaderBase);
    slot->size = AppendRecords(&body, records.data(), records.size(), layout);
    total += slot->size;
  };
  // The call order fixes the file order the reader's offsets rely on.
  section(&header.colorTables, std::vector<ColorTableRecord>{colorRecord}, kColorTable);
  section(&header.hueChanges, hueRecords, kHueChange);
  section(&header.cells, cellRecords, kFrameCell);

  // Sequences: the entry table is reserved and filled in once the bodies
  // are placed.
  header.sequences.count = static_cast<uint32_t>(sequenceEntries.size());
  header.sequences.offset = static_cast<uint32_t>(body.size() - kHeaderBase);
  const size_t sequenceTable = body.size();
  // The entry table is zero-filled now and overwritten once every body's offset and size are
  // known.
  body.resize(body.size() + sequenceEntries.size() * sizeof(SequenceEntry));
  for (size_t i = 0; i < sequences_.size(); ++i) {
    sequenceEntries[i].offset = static_cast<uint32_t>(body.size() - kHeaderBase);
    // Sequence::writeBody appends its body and returns its byte count.
    sequenceEntries[i].size = sequences_[i]->writeBody(&body);
    total += sequenceEntries[i].size;
  }

  section(&header.shadows, shadowRecords, kFrameShadow);

  header.bitmaps.count = static_cast<uint32_t>(bitmapEntries.size());
  header.bitmaps.offset = static_cast<uint32_t>(body.size() - kHeaderBase);
  const size_t bitmapTable = body.size();
  // The bitmap table is reserved the same way, after the shadows.
  body.resize(body.size() + bitmapEntries.size() * sizeof(BitmapEntry));
  for (size_t i = 0; i < bitmaps_.size(); ++i) {
    const size_t start = body.size();
    bitmapEntries[i].offset = static_cast<uint32_t>(start - kHeaderBase);
    const uint32_t written = WriteBitmapBody(*bitmaps_[i], &body);
    // A body that writes no bytes stops the write with kWriteFailed.
    if (written == 0) return CollectionError::kWriteFailed;
    bitmapEntries[i].size = written;
    total += written;
    // Checked after each body so an oversized collection stops early; offsets are 32-bit.
    if (body.size() > UINT32_MAX) return CollectionError::kBodyTooLarge;
  }

  // The tables are converted into their reserved space only now, and their sizes count toward
  // total, which covers everything after the header.
  if (!sequenceEntries.empty()) {
    ConvertBigEndianStructs(body.data() + sequenceTable, sequenceEntries.data(),
                            static_cast<uint32_t>(sequenceEntries.size()), kSequenceEntry);
    header.sequences.size = static_cast<uint32_t>(sequenceEntries.size() * sizeof(SequenceEntry));
    total += header.sequences.size;
  }
  if (!bitmapEntries.empty()) {
    ConvertBigEndianStructs(body.data() + bitmapTable, bitmapEntries.data(),
                            static_cast<uint32_t>(bitmapEntries.size()), kBitmapEntry);
    header.bitmaps.size = static_cast<uint32_t>(bitmapEntries.size() * sizeof(BitmapEntry));
    total += header.bitmaps.size;
  }
  if (body.size() > UINT32_MAX) return CollectionError::kBodyTooLarge;
  header.total = static_cast<uint32_t>(total);
  // The header is converted into the first 320 bytes last, once every slot and total are known.
  ConvertBigEndianStructs(body.data(), &header, 1, kHeader);
  // The body is appended to out, after anything out already held.
  out->insert(out->end(), body.begin(), body.end());
  return CollectionError::kNone;
}
