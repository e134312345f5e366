// Records of the '.256' collection body and of bitmap bodies. All numbers are
// big-endian in the file; the memory form is native with the file's size and
// offsets, so each record converts in one ConvertBigEndianStructs call. Fields
// named reserved read and write as zero whatever they held; kept fields are
// stored unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/BigEndianLayout.h"
#include "images/Color16.h"

// One section slot of the collection header.
struct CollectionSection {
  uint32_t count;
  uint32_t offset;  // from the base position
  uint32_t size;    // bytes
  uint32_t reserved;
};

// The 320-byte header at the start of a collection body.
struct CollectionHeader {
  uint32_t headerWord;  // stored unchanged
  uint32_t flags;
  uint8_t reserved1[56];
  CollectionSection colorTables;  // 2080-byte records; count must not be 0
  CollectionSection hueChanges;   // 128-byte records
  CollectionSection bitmaps;      // 128-byte bitmap entries
  CollectionSection cells;        // 64-byte frame-cell records
  CollectionSection sequences;    // 128-byte sequence entries
  CollectionSection shadows;      // 32-byte frame-shadow records
  uint8_t spareSlots[32];         // written as zero, not read
  uint8_t reserved2[56];
  uint32_t base;   // offsets count from body start + base; 320
  uint32_t total;  // bytes of everything after the header
  uint8_t reserved3[64];
};
static_assert(sizeof(CollectionHeader) == 320, "collection header is 320 bytes");
static_assert(offsetof(CollectionHeader, colorTables) == 64 && offsetof(CollectionHeader, shadows) == 144 &&
                  offsetof(CollectionHeader, spareSlots) == 160 && offsetof(CollectionHeader, base) == 248 &&
                  offsetof(CollectionHeader, total) == 252,
              "collection header offsets follow the file");

// The colour-table record: 256 Color16 entries (channel << 8, flags 0).
struct ColorTableRecord {
  uint32_t count;  // 256; not read
  uint8_t reserved[28];
  Color16 entries[256];
};
static_assert(sizeof(ColorTableRecord) == 2080 && offsetof(ColorTableRecord, entries) == 32,
              "colour-table record is 2080 bytes");

// A hue change: the same 128-byte record in memory and in the file.
struct HueChange {
  char name[64];  // at most 63 characters
  uint16_t startHue;
  uint16_t endHue;  // exclusive; start above end wraps past 0
  uint8_t affectedMask[32];  // bit j mod 8 of byte j / 8 for colour entry j
  uint16_t minSaturation;
  uint16_t medianHue;
  uint16_t useAs;  // 0 none, 1 primary, 2 secondary
  uint16_t reserved[3];
  Color16 replacementColor;  // flags bit 0: reversed
  uint8_t mode;              // bit 0 tint, bit 1 (with bit 0) solid
  uint8_t kept[7];
};
static_assert(sizeof(HueChange) == 128 && offsetof(HueChange, affectedMask) == 68 &&
                  offsetof(HueChange, minSaturation) == 100 && offsetof(HueChange, replacementColor) == 112 &&
                  offsetof(HueChange, mode) == 120,
              "hue change offsets follow the file");

// One entry of the bitmap table.
struct BitmapEntry {
  char name[64];  // at most 62 characters are written and read
  uint32_t offset;
  uint32_t size;
  uint32_t reserved1;
  uint16_t width;   // written; the reader takes the size from the body
  uint16_t height;
  uint8_t reserved2[32];
  uint8_t unused[16];  // written as zero, not read
};
static_assert(sizeof(BitmapEntry) == 128 && offsetof(BitmapEntry, width) == 76 &&
                  offsetof(BitmapEntry, unused) == 112,
              "bitmap entry offsets follow the file");

// The 64-byte frame-cell record.
struct FrameCellRecord {
  uint32_t flags;  // 0x1 h-mirror, 0x2 v-mirror, 0x4 partial alpha, 0x10 3D, 0x20 high-res alternative
  uint8_t reserved1[8];
  int16_t regX, regY;
  uint8_t reserved2[8];
  int16_t keyX, keyY;
  int16_t bitmapIndex;  // -1 none
  int16_t highResBitmapIndex;
  int32_t highResScale;  // 16.16
  int16_t highResRegX, highResRegY;
  uint8_t reserved3[24];
};
static_assert(sizeof(FrameCellRecord) == 64 && offsetof(FrameCellRecord, regX) == 12 &&
                  offsetof(FrameCellRecord, keyX) == 24 && offsetof(FrameCellRecord, bitmapIndex) == 28 &&
                  offsetof(FrameCellRecord, highResScale) == 32 && offsetof(FrameCellRecord, highResRegX) == 36,
              "frame-cell offsets follow the file");

// One entry of the sequence table.
struct SequenceEntry {
  char name[64];  // at most 63 characters
  uint32_t offset;
  uint32_t size;
  uint8_t reserved[56];
};
static_assert(sizeof(SequenceEntry) == 128 && offsetof(SequenceEntry, offset) == 64,
              "sequence entry offsets follow the file");

// The 64-byte header of a sequence body.
struct SequenceHeader {
  uint32_t flags;  // 0x1 mirrored views, 0x2 has frames, 0x4 no rotation
  int32_t scale;   // 16.16
  uint16_t views;
  uint16_t frames;
  uint16_t ticksPerFrame;
  uint16_t keyFrame;
  uint16_t loopFrame;
  uint16_t kept1[3];
  uint32_t firstSoundTag, keySoundTag, lastSoundTag;  // 0xFFFFFFFF none
  uint16_t transferMode;
  int16_t transferPeriod;
  int32_t radius;  // 16.16
  int32_t bottom;  // 16.16
  int32_t top;     // 16.16
  uint16_t kept2[3];
  uint8_t reserved[6];
};
static_assert(sizeof(SequenceHeader) == 64 && offsetof(SequenceHeader, firstSoundTag) == 24 &&
                  offsetof(SequenceHeader, transferMode) == 36 && offsetof(SequenceHeader, radius) == 40 &&
                  offsetof(SequenceHeader, kept2) == 52,
              "sequence header offsets follow the file");

// The 46-byte frame record; the views cell indices (u16) follow it.
struct FrameRecord {
  uint16_t shadowIndex;  // 0xFFFF none
  uint16_t kept[3];
  uint8_t reserved[38];
};
static_assert(sizeof(FrameRecord) == 46, "frame record is 46 bytes");

// The 32-byte frame-shadow record.
struct FrameShadowRecord {
  uint32_t flags;  // 0x1 light, 0x2 h-mirror, 0x4 v-mirror
  int32_t x, y;    // 16.16
  int16_t bitmapIndex;  // -1 none
  uint16_t reserved1;
  uint8_t reserved2[16];
};
static_assert(sizeof(FrameShadowRecord) == 32 && offsetof(FrameShadowRecord, bitmapIndex) == 12,
              "frame-shadow offsets follow the file");

// The 52-byte header of a bitmap body.
struct BitmapHeader {
  int16_t width;
  int16_t height;
  uint16_t bytesPerRow;  // written, not checked
  uint16_t flags;
  uint16_t bitsPerPixel;  // 8, 16 or 64
  uint16_t zero1;
  uint16_t zero2;
  uint16_t bytesPerPixelMinus1;  // 0 or 1 for index-and-alpha; 0 shaded
  uint16_t encoding;             // 0 index-and-alpha, 1 shaded
  uint8_t reserved[34];
};
static_assert(sizeof(BitmapHeader) == 52 && offsetof(BitmapHeader, encoding) == 16,
              "bitmap header offsets follow the file");

// The 384-byte body of a collection reference ('core') tag.
struct CollectionReference {
  uint32_t collectionTagId;
  uint16_t values[166];
  uint8_t reserved[48];
};
static_assert(sizeof(CollectionReference) == 384 && offsetof(CollectionReference, reserved) == 336,
              "collection reference offsets follow the file");

// Layout descriptors (core/LayoutDescriptor.h) of the records above.
namespace CollectionLayout {

// Run codes: 1/2/4-byte swapped, zero fill, raw copy.
enum : uint16_t { kB = 0, kW = 1, kL = 2, kZeroB = 4, kRawB = 0x10, kNest = 32 };

constexpr uint16_t kHeaderWords[] = {320, 2, kL, 56, kZeroB, 6, kNest, 16, 3, kL, 4, kZeroB,
                                     32, kZeroB, 56, kZeroB, 2, kL, 64, kZeroB};
constexpr uint16_t kColorTableWords[] = {2080, 1, kL, 28, kZeroB, 1024, kW};
constexpr uint16_t kHueChangeWords[] = {128, 63, kB, 1, kZeroB, 2, kW, 32, kRawB, 3, kW,
                                        6, kZeroB, 4, kW, 8, kRawB};
constexpr uint16_t kBitmapEntryWords[] = {128, 63, kB, 1, kZeroB, 2, kL, 4, kZeroB, 2, kW,
                                          32, kZeroB, 16, kRawB};
constexpr uint16_t kFrameCellWords[] = {64, 1, kL, 8, kZeroB, 2, kW, 8, kZeroB, 4, kW,
                                        1, kL, 2, kW, 24, kZeroB};
constexpr uint16_t kSequenceEntryWords[] = {128, 63, kB, 1, kZeroB, 2, kL, 56, kZeroB};
constexpr uint16_t kSequenceHeaderWords[] = {64, 2, kL, 8, kW, 3, kL, 2, kW, 3, kL, 3, kW, 6, kZeroB};
constexpr uint16_t kFrameWords[] = {46, 4, kW, 38, kZeroB};
constexpr uint16_t kFrameShadowWords[] = {32, 3, kL, 1, kW, 18, kZeroB};
constexpr uint16_t kBitmapHeaderWords[] = {52, 9, kW, 34, kZeroB};
constexpr uint16_t kReferenceWords[] = {384, 1, kL, 166, kW, 48, kZeroB};

constexpr BigEndianLayout kHeader(kHeaderWords);
constexpr BigEndianLayout kColorTable(kColorTableWords);
constexpr BigEndianLayout kHueChange(kHueChangeWords);
constexpr BigEndianLayout kBitmapEntry(kBitmapEntryWords);
constexpr BigEndianLayout kFrameCell(kFrameCellWords);
constexpr BigEndianLayout kSequenceEntry(kSequenceEntryWords);
constexpr BigEndianLayout kSequenceHeader(kSequenceHeaderWords);
constexpr BigEndianLayout kFrame(kFrameWords);
constexpr BigEndianLayout kFrameShadow(kFrameShadowWords);
constexpr BigEndianLayout kBitmapHeader(kBitmapHeaderWords);
constexpr BigEndianLayout kReference(kReferenceWords);

static_assert(kHeader.valid() && kHeader.memorySize() == sizeof(CollectionHeader), "header layout");
static_assert(kColorTable.valid() && kColorTable.memorySize() == sizeof(ColorTableRecord), "colour layout");
static_assert(kHueChange.valid() && kHueChange.memorySize() == sizeof(HueChange), "hue change layout");
static_assert(kBitmapEntry.valid() && kBitmapEntry.memorySize() == sizeof(BitmapEntry), "bitmap entry layout");
static_assert(kFrameCell.valid() && kFrameCell.memorySize() == sizeof(FrameCellRecord), "cell layout");
static_assert(kSequenceEntry.valid() && kSequenceEntry.memorySize() == sizeof(SequenceEntry), "entry layout");
static_assert(kSequenceHeader.valid() && kSequenceHeader.memorySize() == sizeof(SequenceHeader), "seq layout");
static_assert(kFrame.valid() && kFrame.memorySize() == sizeof(FrameRecord), "frame layout");
static_assert(kFrameShadow.valid() && kFrameShadow.memorySize() == sizeof(FrameShadowRecord), "shadow layout");
static_assert(kBitmapHeader.valid() && kBitmapHeader.memorySize() == sizeof(BitmapHeader), "bitmap header layout");
static_assert(kReference.valid() && kReference.memorySize() == sizeof(CollectionReference), "reference layout");

constexpr uint32_t kHeaderBase = 320;  // base value the writer stores
constexpr uint32_t kGroup = 0x2E323536;  // '.256'
constexpr uint16_t kTagVersion = 4;

}  // namespace CollectionLayout
