// A sprite collection (the body of a '.256' tag): one colour table, hue
// changes, bitmaps (held encoded) and animation sequences whose cells and
// frame shadows point at the bitmaps. The collection owns everything it
// lists; every operation that removes or replaces a bitmap clears or
// redirects the pointers to it.
//
// Body reading and writing live in CollectionBody.cpp, shadow generation in
// Shadow.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "images/Bitmap.h"
#include "images/CollectionRecords.h"
#include "images/ColorTable.h"
#include "core/OpResult.h"
#include "images/Sequence.h"

struct TagHeader;
class DiskFile;
class PlateLayout;
struct ShadowParameters;

// Collection flags.
enum CollectionFlags : uint32_t {
  kCollectionTextures = 0x1,
  kCollectionMonsters = 0x2,
  kCollectionProjectiles = 0x4,
  kCollectionScenery = 0x8,
  kCollectionEffects = 0x10,
  kCollectionInterfaces = 0x20,
  kCollectionColorMap = 0x100,  // bitmaps alternate colour (even) and grey (odd)
};

// Why a body was refused or could not be written.
enum class CollectionError : uint8_t {
  kNone = 0,
  kHeaderTruncated,           // fewer than 320 bytes
  kNoColorTable,              // colour-table count 0
  kColorTablesOutOfBounds,    // a section's records run past the body
  kHueChangesOutOfBounds,
  kCellsOutOfBounds,
  kSequenceEntriesOutOfBounds,
  kShadowsOutOfBounds,
  kBitmapEntriesOutOfBounds,
  kSequenceBodyOutOfBounds,   // a sequence body runs past the body
  kSequenceBodyTooShort,      // shorter than its header and frames need
  kReadFailed,                // the stream could not be positioned or read
  kTooManyCells,              // writing: more cells than a 16-bit index reaches; reading: beyond 2^20
  kTooManyFrames,             // likewise for frames (shadow records)
  kTooManyBitmaps,
  kTooManyBoards,             // unreadable bitmaps whose boards would write more than kMaxBoardBytes
  kBodyTooLarge,              // beyond 32-bit offsets
  kWriteFailed,               // the stream could not be positioned or written
};

// An unreadable bitmap becomes a 256 x 256 board, written out in full (some
// 65 KB), while its entry costs the file as little as 128 bytes. A body
// whose boards would write more than this many bytes in all (about a
// thousand boards) is refused, whatever its own size: thousands of entries
// pointing nowhere would otherwise save as hundreds of megabytes, and
// padding the body must not let them through.
constexpr uint64_t kMaxBoardBytes = uint64_t{64} << 20;

// Short stable name of an error ("no-color-table", ...).
const char* CollectionErrorName(CollectionError error);

// Colour index nearest to colour (byte 0 red, 1 green, 2 blue) among entries
// first..last of table; exact matches win at once, ties keep the first;
// first when first > last.
uint32_t NearestPaletteIndex(const ColorTable& table, uint32_t first, uint32_t last, uint32_t colour);

// The colour-table record of a colour table: count 256, channel << 8, flags 0.
void MakeColorTableRecord(const ColorTable& table, ColorTableRecord* out);

class Collection {
 public:
  char name[32] = {};     // at most 31 characters; from the tag header
  uint32_t headerWord = 0;  // stored unchanged
  uint32_t flags = 6;

  // An empty collection: black colour table, no lists, flags 6.
  Collection();
  ~Collection();
  Collection(const Collection&) = delete;
  Collection& operator=(const Collection&) = delete;

  // ---- lists ----
  uint32_t bitmapCount() const { return static_cast<uint32_t>(bitmaps_.size()); }
  uint32_t hueChangeCount() const { return static_cast<uint32_t>(hueChanges_.size()); }
  uint32_t sequenceCount() const { return static_cast<uint32_t>(sequences_.size()); }
  // The element, or null when index is not below the count.
  Bitmap* bitmap(uint32_t index) const;
  HueChange* hueChange(uint32_t index) const;
  Sequence* sequence(uint32_t index) const;
  // Position of the element (identity), -1 when absent.
  int32_t indexOfBitmap(const Bitmap* bitmap) const;
  int32_t indexOfHueChange(const HueChange* hueChange) const;
  int32_t indexOfSequence(const Sequence* sequence) const;

  const ColorTable& colorTable() const { return colorTable_; }
  // Copies the table; count = 256.
  void copyColorTable(ColorTable* out, uint32_t* count) const;
  // Copies count (at most 256) entries and zeroes the rest.
  void setColorTable(const uint8_t* rgb, uint32_t count);

  // Encodes pixels into a new bitmap (name at most 63 characters) and
  // appends it, or puts it in replace's place and redirects every cell and
  // shadow. Null (nothing changed) for sizes outside 1..32767, a format
  // other than 2 or 8, or a replace that is not in the list.
  Bitmap* addBitmap(const char* name, uint16_t flags, const uint8_t* pixels, int width, int height,
                    uint16_t bitmapFormat, Bitmap* replace);
  // Clears every pointer to the bitmap, removes and frees it.
  void deleteBitmap(Bitmap* bitmap);
  // Moves to newIndex (counted before removal); the final index, or -1 when
  // already there, absent, or newIndex beyond the count.
  int32_t moveBitmap(Bitmap* bitmap, uint32_t newIndex);
  // Appends a hue change with the defaults (0x5556, 0xAAAB, median 0x8001).
  HueChange* addHueChange(const char* name);
  void deleteHueChange(HueChange* hueChange);
  int32_t moveHueChange(HueChange* hueChange, uint32_t newIndex);
  Sequence* addSequence(const char* name);
  void deleteSequence(Sequence* sequence);
  int32_t moveSequence(Sequence* sequence, uint32_t newIndex);

  // ---- references ----
  // used = 1 for every bitmap a cell or frame shadow shows, else 0.
  void markUsedBitmaps();
  // Shows the high-resolution alternative of every cell with flag 0x20 (on)
  // or the cell's own bitmap and point (off). Whatever a cell shows belongs
  // to the side shown: edits made while the alternatives are shown go to
  // the high-resolution fields, edits made while they are hidden to the
  // cell's own; switching keeps them, and so does writing.
  void useHighResFrames(bool on);
  // Moves the points of cells using bitmap after a canvas change (crop: the
  // removed columns and rows; uncrop: the negated margins): the shown point
  // and key point of cells showing it, and the point of the hidden side of
  // a high-resolution pair that uses it, with the same mirror rule.
  void shiftCellsShowing(const Bitmap* bitmap, int top, int rightCut, int bottomCut, int left);
  // Derives mirrored views and each sequence's extents; run after a full read.
  void resolveMirroredViews();
  // The cell's own bitmap: the saved one while high-res cells are shown.
  Bitmap* ownBitmapOf(const FrameCell& cell) const;

  // ---- hue changes ----
  // The colour table recoloured by every hue change in order.
  void hueChangedColorTable(ColorTable* out, uint32_t* count) const;
  // One record per hue change with its affected mask recomputed.
  void buildHueChangeRecords(std::vector<HueChange>* out) const;

  // ---- body (CollectionBody.cpp) ----
  // Reads the body at header->dataOffset; with readBitmaps false no bitmaps
  // are read and mirrored views are not derived. On false the caller
  // destroys the collection; lastError() says why.
  bool read(FILE* stream, const TagHeader* header, bool readBitmaps);
  // Reads a body held in memory; tagFlags is the tag header's word at 52.
  CollectionError readBody(const uint8_t* body, size_t size, const char* tagName, uint32_t tagFlags,
                           bool readBitmaps);
  // Writes the body at header->dataOffset and sets group, version and flags.
  bool write(FILE* stream, TagHeader* header);
  // Appends the body to out.
  CollectionError writeBody(std::vector<uint8_t>* out);
  CollectionError lastError() const { return lastError_; }
  // Bitmaps of the last read that could not be read and became boards.
  uint32_t unreadableBitmapCount() const { return unreadableBitmaps_; }
  // Fills the cell and shadow tables of the file and every frame's
  // viewIndex and shadowIndex, cells' bitmapIndex and flag 0x4.
  void flattenFrames(std::vector<FrameCellRecord>* cells, std::vector<FrameShadowRecord>* shadows);

  // ---- canvas (BitmapCrop.cpp) ----
  // Cuts a format-2 bitmap down to its pixels with alpha above 0 and moves
  // the cells showing it; the pixels removed, 0 when there is nothing to
  // remove (also for raw bitmaps of power-of-two sides), -1 when no pixel
  // is visible.
  int cropBitmap(Bitmap* bitmap);
  // Moves the frame shadows using bitmap by the columns and rows it lost at
  // its left and top, so that each is drawn where it was (the origin counts
  // from the bitmap's first column and row whatever the mirror bits).
  void shiftShadowsShowing(const Bitmap* bitmap, int left, int top);
  // Centres a format-2 bitmap on a larger transparent canvas and moves the
  // cells showing it so they show the same pixels at the same place.
  void uncropBitmap(Bitmap* bitmap, int newWidth, int newHeight);

  // ---- plates (PlateLayout.cpp) ----
  // Replaces list[i] by cell i of the loaded plate, deleting it for an
  // empty cell; the plate's indices are taken as colour-table indices. 1 on
  // success; else 0 and the message for the user (nothing changed).
  OpResult replaceBitmapsFromPlate(DiskFile* file, const std::vector<Bitmap*>& list);
  OpResult replaceBitmapsFromPlateCells(DiskFile* file, const PlateLayout& plate, const std::vector<Bitmap*>& list);

  // ---- shadows (Shadow.cpp) ----
  // Computes the ground shadow of a frame and adds it as a grey bitmap
  // "<sequence>~<frame>" set as the frame's shadow. Always 0.
  int generateShadows(uint32_t sequence, uint32_t frame, const ShadowParameters& parameters);

 private:
  // Applies map to every cell's saved and high-res bitmap indices.
  template <class Map>
  void remapStoredIndices(Map map);
  // Copies the shown bitmap (by its index) and point of a flag-0x20 cell
  // into its high-resolution fields or its own saved ones.
  void storeShownValues(FrameCell* cell, bool intoHighRes) const;
  CollectionError readBitmaps(const uint8_t* body, size_t size, uint64_t base,
                              const std::vector<BitmapEntry>& entries, uint32_t tagFlags, uint32_t headerFlags);

  ColorTable colorTable_ = {};
  std::vector<std::unique_ptr<Bitmap>> bitmaps_;
  std::vector<std::unique_ptr<HueChange>> hueChanges_;
  std::vector<std::unique_ptr<Sequence>> sequences_;
  bool highResShown_ = false;
  CollectionError lastError_ = CollectionError::kNone;
  uint32_t unreadableBitmaps_ = 0;
};
