/*
 * Checks the conversion between big-endian file records and native structs, driven by descriptors
 * of 16-bit words. A descriptor starts with the record's file size, with 0x8000 set when the
 * record holds pointer slots, then (count, code) runs until that size is covered; code 32 starts
 * nested records whose own descriptor follows inline. ValidateLayout and the BigEndianLayout built
 * from the same words report the file and memory sizes, and the read, write and convert functions
 * take such a layout and return bytes handled, or 0 or null on any failure. Helpers load bytes
 * into temporary streams and read back what a write produced.
 */
#include "core/BigEndianLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Deleter so each temporary stream is closed when its File goes out of scope.
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// A temporary stream holding bytes, positioned at the start.
File StreamWith(const Bytes& bytes) {
  File f(std::tmpfile());
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f.get());
  // Rewinding makes the first read start at the first written byte.
  std::rewind(f.get());
  return f;
}

Bytes StreamContents(FILE* f) {
  // Flushing first makes buffered writes visible to the reread; the current position, the end
  // after writing, is taken as the length.
  std::fflush(f);
  long end = std::ftell(f);
  Bytes out(static_cast<size_t>(end));
  std::rewind(f);
  if (end > 0) {
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
  }
  return out;
}

template <class T>
T At(const uint8_t* base, size_t offset) {
  T v;
  std::memcpy(&v, base + offset, sizeof v);
  return v;
}

// ---------------------------------------------------------------------------
// Descriptors used below, with the structs they describe.

constexpr uint16_t kSixShorts[] = {12, 6, 1};

// Two 32-bit values, a pointer slot, a 32-bit value: 16 bytes in the file.
constexpr uint16_t kSlotAfterTwo[] = {0x8000 | 16, 2, 2, 1, 14, 1, 2};
// Memory widens the slot to a pointer: 8 + sizeof(void*) + 4 bytes plus tail padding, against 16
// bytes in the file.
struct SlotAfterTwo {
  uint32_t a;
  uint32_t b;
  void* slot;
  uint32_t c;
};
static_assert(LayoutFileSize(kSlotAfterTwo) == 16, "file form");
static_assert(LayoutMemorySize(kSlotAfterTwo) == sizeof(SlotAfterTwo), "memory form is the struct");
static_assert(offsetof(SlotAfterTwo, c) == 8 + sizeof(void*), "slot widened");

// One 32-bit value before the slot: padding precedes the slot.
constexpr uint16_t kSlotAfterOne[] = {0x8000 | 16, 1, 2, 1, 14, 2, 2};
// On a 64-bit build four padding bytes follow a so the slot is pointer-aligned, making the struct
// 24 bytes against 16 in the file.
struct SlotAfterOne {
  uint32_t a;
  void* slot;
  uint32_t b;
  uint32_t c;
};
static_assert(LayoutMemorySize(kSlotAfterOne) == sizeof(SlotAfterOne), "memory form is the struct");

// A nested record holding a slot, repeated twice after a 32-bit value.
constexpr uint16_t kNestedSlots[] = {0x8000 | 20, 1, 2, 2, 32, 0x8000 | 8, 1, 2, 1, 14};
// The nested descriptor {0x8008, 1, 2, 1, 14} carries its own slot flag; on a 64-bit build each
// element is 16 bytes and a is padded to 8, giving 40 bytes against 4 + 2 * 8 = 20 in the file.
struct InnerWithSlot {
  uint32_t x;
  void* p;
};
struct OuterWithSlots {
  uint32_t a;
  InnerWithSlot inner[2];
};
// Being constexpr, the layout is validated and measured at compile time, so the asserts below fail
// the build rather than a test.
constexpr BigEndianLayout kNestedSlotsLayout(kNestedSlots);
static_assert(kNestedSlotsLayout.valid() && kNestedSlotsLayout.hasPointerSlots(), "valid");
static_assert(kNestedSlotsLayout.memorySize() == sizeof(OuterWithSlots), "nested struct alignment");

// ---------------------------------------------------------------------------

TEST(BigEndianLayout, ReadsSixShortsAndWritesTheSameBytesBack) {
  // {12, 6, 1} is six runs of code 1, 16-bit values, covering 12 bytes; the call returns bytes
  // read, not records.
  const BigEndianLayout layout(kSixShorts);
  ASSERT_TRUE(layout.valid());
  const Bytes file = {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6};
  uint16_t values[6] = {};
  File in = StreamWith(file);
  EXPECT_EQ(ReadBigEndianStructs(values, 1, layout, in.get()), 12u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(values[i], i + 1);

  File out(std::tmpfile());
  EXPECT_EQ(WriteBigEndianStructs(values, 1, layout, out.get()), 12u);
  EXPECT_EQ(StreamContents(out.get()), file);
  EXPECT_EQ(values[5], 6);  // the caller's records are not touched
}

TEST(BigEndianLayout, ZeroFillClearsOnReadAndWritesZeros) {
  // Code 2 swaps a 32-bit value, 6 zero-fills 4 bytes and 5 zero-fills 2, so the runs cover 4 + 4
  // + 2 = 10 bytes in both forms.
  constexpr uint16_t words[] = {10, 1, 2, 1, 6, 1, 5};
  const BigEndianLayout layout(words);
  ASSERT_TRUE(layout.valid());
  uint8_t memory[10];
  std::memset(memory, 0xAB, sizeof memory);
  File in = StreamWith({0, 0, 0, 42, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34});
  ASSERT_EQ(ReadBigEndianStructs(memory, 1, layout, in.get()), 10u);
  EXPECT_EQ(At<uint32_t>(memory, 0), 42u);
  // The 0xFF bytes are discarded: zero-fill runs leave zeros in memory whatever the file holds.
  EXPECT_EQ(At<uint32_t>(memory, 4), 0u);
  EXPECT_EQ(At<uint16_t>(memory, 8), 0u);

  std::memset(memory + 4, 0xEE, 6);
  File out(std::tmpfile());
  ASSERT_EQ(WriteBigEndianStructs(memory, 1, layout, out.get()), 10u);
  // The 0xEE bytes in memory are likewise replaced by zeros on the way out.
  EXPECT_EQ(StreamContents(out.get()), (Bytes{0, 0, 0, 42, 0, 0, 0, 0, 0, 0}));
}

TEST(BigEndianLayout, CopyRunsKeepTheFileByteOrder) {
  constexpr uint16_t words[] = {11, 1, 0x12, 1, 0x11, 1, 0x10, 4, 0};
  const BigEndianLayout layout(words);
  ASSERT_TRUE(layout.valid());
  // Codes 0x12, 0x11 and 0x10 copy 4, 2 and 1 bytes and code 0 copies single bytes, so the whole
  // record lands in memory byte for byte.
  const Bytes file = {1, 0, 0, 0, 2, 0, 'x', 'a', 'b', 'c', 'd'};
  uint8_t memory[11];
  File in = StreamWith(file);
  ASSERT_EQ(ReadBigEndianStructs(memory, 1, layout, in.get()), 11u);
  EXPECT_EQ(Bytes(memory, memory + 11), file);
  uint32_t first;
  std::memcpy(&first, memory, 4);
  EXPECT_EQ(first, 1u);  // little-endian data read as the native value 1
}

TEST(BigEndianLayout, PointerSlotWidensAfterTwoValues) {
  const BigEndianLayout layout(kSlotAfterTwo);
  // Bytes 8 to 11 fill the slot in the file but are ignored on read, leaving a null pointer.
  const Bytes file = {0, 0, 0, 1, 0, 0, 0, 2, 0xDE, 0xAD, 0xBE, 0xEF, 0, 0, 0, 3};
  SlotAfterTwo rec;
  std::memset(&rec, 0xCC, sizeof rec);
  File in = StreamWith(file);
  ASSERT_EQ(ReadBigEndianStructs(&rec, 1, layout, in.get()), 16u);
  EXPECT_EQ(rec.a, 1u);
  EXPECT_EQ(rec.b, 2u);
  EXPECT_EQ(rec.slot, nullptr);
  EXPECT_EQ(rec.c, 3u);
  // The tail padding of the struct reads as zero too.
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&rec);
  for (size_t i = offsetof(SlotAfterTwo, c) + 4; i < sizeof rec; ++i) EXPECT_EQ(raw[i], 0) << i;

  // A non-null slot still writes as four zero bytes.
  rec.slot = &rec;
  File out(std::tmpfile());
  ASSERT_EQ(WriteBigEndianStructs(&rec, 1, layout, out.get()), 16u);
  EXPECT_EQ(StreamContents(out.get()), (Bytes{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 3}));
}

TEST(BigEndianLayout, PointerSlotAfterOneValueIsPrecededByPadding) {
  const BigEndianLayout layout(kSlotAfterOne);
  const Bytes file = {0, 0, 0, 7, 1, 2, 3, 4, 0, 0, 0, 8, 0, 0, 0, 9};
  SlotAfterOne recs[2];
  std::memset(recs, 0xCC, sizeof recs);
  // Two copies of the record, the second ending in 10 instead of 9, check that records step by
  // sizeof in memory and by 16 in the file.
  Bytes twice(2 * file.size());
  std::copy(file.begin(), file.end(), twice.begin());
  std::copy(file.begin(), file.end(), twice.begin() + 16);
  twice[31] = 10;
  File in = StreamWith(twice);
  ASSERT_EQ(ReadBigEndianStructs(recs, 2, layout, in.get()), 32u);
  for (const SlotAfterOne& r : recs) {
    EXPECT_EQ(r.a, 7u);
    EXPECT_EQ(r.slot, nullptr);
    EXPECT_EQ(r.b, 8u);
    // Offset 4 is padding on a 64-bit build and the null slot on a 32-bit one, so it reads as zero
    // either way.
    EXPECT_EQ(At<uint32_t>(reinterpret_cast<const uint8_t*>(&r), 4), 0u);  // padding
  }
  EXPECT_EQ(recs[0].c, 9u);
  EXPECT_EQ(recs[1].c, 10u);  // the second record sits where a C++ array puts it

  File out(std::tmpfile());
  ASSERT_EQ(WriteBigEndianStructs(recs, 2, layout, out.get()), 32u);
  // The written bytes match the input except bytes 4 to 7 of each record, the slot, which come out
  // as zeros.
  Bytes expected = twice;
  for (size_t r = 0; r < 2; ++r)
    for (size_t i = 4; i < 8; ++i) expected[r * 16 + i] = 0;
  EXPECT_EQ(StreamContents(out.get()), expected);
}

TEST(BigEndianLayout, NestedRunRepeatsAndTheOuterRunsContinue) {
  // One short, then three nested records described by {4, 2, 1} (two shorts each), then one more
  // short: 2 + 3 * 4 + 2 = 16 bytes. The nested descriptor ends once its runs cover its 4 bytes,
  // and the outer runs resume there.
  constexpr uint16_t words[] = {16, 1, 1, 3, 32, 4, 2, 1, 1, 1};
  const BigEndianLayout layout(words);
  ASSERT_TRUE(layout.valid());
  EXPECT_EQ(layout.fileSize(), 16u);
  const Bytes file = {0, 10, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 11};
  uint16_t values[8] = {};
  File in = StreamWith(file);
  ASSERT_EQ(ReadBigEndianStructs(values, 1, layout, in.get()), 16u);
  const uint16_t expected[8] = {10, 1, 2, 3, 4, 5, 6, 11};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(values[i], expected[i]) << i;
}

// Empty nested records repeated the most a run allows, many runs of them:
// the walk passes over them at once instead of repeating nothing 65535 times.
TEST(BigEndianLayout, EmptyNestedRecordsCostNothing) {
  std::vector<uint16_t> words = {2};
  // Each triple is a nested run of 65535 records whose descriptor {0} is an empty record, so only
  // the final short run gives the record its 2 bytes.
  for (int i = 0; i < 80; ++i) words.insert(words.end(), {65535, 32, 0});
  words.insert(words.end(), {1, 1});
  const BigEndianLayout layout(words.data(), words.size());
  ASSERT_TRUE(layout.valid());
  EXPECT_EQ(layout.fileSize(), 2u);
  const uint32_t count = 4096;
  Bytes file(2 * count);
  // Record i holds i in its low byte, so record 255 reads back as 255.
  for (uint32_t i = 0; i < count; ++i) file[2 * i + 1] = static_cast<uint8_t>(i);
  std::vector<uint16_t> values(count);
  File in = StreamWith(file);
  ASSERT_EQ(ReadBigEndianStructs(values.data(), count, layout, in.get()), 2u * count);
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(values[255], 255);
  File out(std::tmpfile());
  ASSERT_EQ(WriteBigEndianStructs(values.data(), count, layout, out.get()), 2u * count);
  EXPECT_EQ(StreamContents(out.get()), file);
}

TEST(BigEndianLayout, NestedRecordsWithSlotsFollowStructAlignment) {
  // The 9s fill the slots in the file; they read back as nulls and write out as zeros.
  const Bytes file = {0, 0, 0, 1, 0, 0, 0, 2, 9, 9, 9, 9, 0, 0, 0, 3, 9, 9, 9, 9};
  OuterWithSlots rec;
  std::memset(&rec, 0xCC, sizeof rec);
  File in = StreamWith(file);
  ASSERT_EQ(ReadBigEndianStructs(&rec, 1, kNestedSlotsLayout, in.get()), 20u);
  EXPECT_EQ(rec.a, 1u);
  EXPECT_EQ(rec.inner[0].x, 2u);
  EXPECT_EQ(rec.inner[0].p, nullptr);
  EXPECT_EQ(rec.inner[1].x, 3u);
  EXPECT_EQ(rec.inner[1].p, nullptr);

  File out(std::tmpfile());
  ASSERT_EQ(WriteBigEndianStructs(&rec, 1, kNestedSlotsLayout, out.get()), 20u);
  EXPECT_EQ(StreamContents(out.get()), (Bytes{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0}));
}

TEST(BigEndianLayout, ZeroCountAndNullRecordsTouchNoStream) {
  const BigEndianLayout layout(kSixShorts);
  uint16_t values[6] = {};
  File in = StreamWith({0, 1});
  // A count of 0 returns 0 before any read, leaving the position at 0.
  EXPECT_EQ(ReadBigEndianStructs(values, 0, layout, in.get()), 0u);
  EXPECT_EQ(std::ftell(in.get()), 0);
  // With null records and stream, the write returns the size it would take, 5 * 12 = 60.
  EXPECT_EQ(WriteBigEndianStructs(nullptr, 5, layout, nullptr), 60u);
  EXPECT_EQ(WriteBigEndianStructs(values, 0, layout, in.get()), 0u);
  // Counts that overflowed 32 bits are computed in 64.
  EXPECT_EQ(WriteBigEndianStructs(nullptr, 0x10000000u, layout, nullptr), 0x10000000ull * 12);
  // Code 2 is four bytes, so 0xFFFFFFFF values need 17179869180 bytes, more than a 32-bit result
  // holds.
  EXPECT_EQ(WriteBigEndianArray(nullptr, 0xFFFFFFFFu, 2, nullptr), 0xFFFFFFFFull * 4);
}

TEST(BigEndianLayout, ShortStreamsAndHugeCountsFailWithoutOverrun) {
  const BigEndianLayout plain(kSixShorts);
  uint16_t values[6] = {};
  File shortFile = StreamWith({0, 1, 0, 2});
  // Four bytes of a twelve-byte record give 0, not a partial count.
  EXPECT_EQ(ReadBigEndianStructs(values, 1, plain, shortFile.get()), 0u);

  // A count far beyond the stream fails at the first chunk, before anything
  // is converted into the single record the caller has room for.
  const BigEndianLayout slots(kSlotAfterTwo);
  SlotAfterTwo one;
  File oneRecord = StreamWith(Bytes(16, 1));
  EXPECT_EQ(ReadBigEndianStructs(&one, 0xFFFFFFFFu, slots, oneRecord.get()), 0u);
  File twelve = StreamWith(Bytes(12, 1));
  // The same holds for the plain layout when exactly one record's 12 bytes are available.
  EXPECT_EQ(ReadBigEndianStructs(values, 0xFFFFFFFFu, plain, twelve.get()), 0u);
}

TEST(BigEndianLayout, WriteReportsAFailedStream) {
  const BigEndianLayout layout(kSixShorts);
  uint16_t values[6] = {1, 2, 3, 4, 5, 6};
  char bytes[16] = {};
  FILE* f = fmemopen(bytes, sizeof bytes, "r");  // a stream that takes no writes
  ASSERT_NE(f, nullptr);
  File input(f);
  // Both the record and the array write report 0 when the stream refuses bytes.
  EXPECT_EQ(WriteBigEndianStructs(values, 1, layout, input.get()), 0u);
  EXPECT_EQ(WriteBigEndianArray(values, 6, 1, input.get()), 0u);
}

TEST(BigEndianLayout, ConvertsRecordsInPlaceBothWays) {
  // Each 8-byte record is a 32-bit value, a 16-bit value and two bytes kept as they are; 0, 0, 1,
  // 0 becomes 256, and bytes 6, 7, 14 and 15 stay untouched.
  constexpr uint16_t words[] = {8, 1, 2, 1, 1, 2, 0};
  const BigEndianLayout layout(words);
  uint8_t buffer[16] = {0, 0, 1, 0, 0, 2, 'a', 'b', 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 'c', 'd'};
  ASSERT_EQ(ConvertBigEndianStructsInPlace(buffer, 2, layout), buffer);
  EXPECT_EQ(At<uint32_t>(buffer, 0), 256u);
  EXPECT_EQ(At<uint16_t>(buffer, 4), 2u);
  EXPECT_EQ(At<uint32_t>(buffer, 8), 0x11223344u);
  EXPECT_EQ(buffer[15], 'd');
  uint8_t back[16];
  // Converting the native records again restores the file bytes, since swapping is its own
  // inverse; the function returns its destination.
  ASSERT_EQ(ConvertBigEndianStructs(back, buffer, 2, layout), back);
  EXPECT_EQ(Bytes(back, back + 4), (Bytes{0, 0, 1, 0}));
  EXPECT_EQ(Bytes(back + 8, back + 12), (Bytes{0x11, 0x22, 0x33, 0x44}));

  // Slot layouts have two forms, so a same-form conversion refuses them.
  uint8_t scratch[32] = {};
  EXPECT_EQ(ConvertBigEndianStructs(scratch, scratch, 1, BigEndianLayout(kSlotAfterTwo)), nullptr);
}

TEST(BigEndianLayout, ArraysReadAndWriteWithARunCode) {
  File in = StreamWith({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0});
  uint32_t values[2] = {};
  // The third argument is a run code, here 2 for 32-bit values; the result is bytes read.
  ASSERT_EQ(ReadBigEndianArray(values, 2, 2, in.get()), 8u);
  EXPECT_EQ(values[0], 0x12345678u);
  EXPECT_EQ(values[1], 0x9ABCDEF0u);
  File out(std::tmpfile());
  ASSERT_EQ(WriteBigEndianArray(values, 2, 2, out.get()), 8u);
  EXPECT_EQ(StreamContents(out.get()), (Bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}));
  EXPECT_EQ(values[0], 0x12345678u);

  uint16_t shorts[3] = {0x0102, 0x0304, 0x0506};
  // Swapping in place with code 1 reverses the bytes of each 16-bit value and returns the array.
  EXPECT_EQ(SwapBigEndianArray(shorts, 3, 1), shorts);
  EXPECT_EQ(shorts[0], 0x0201);
  EXPECT_EQ(shorts[2], 0x0605);

  // Size code 3 and the structural codes are not array codes.
  File again = StreamWith({1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(ReadBigEndianArray(values, 1, 3, again.get()), 0u);
  EXPECT_EQ(ReadBigEndianArray(values, 1, 14, again.get()), 0u);
  EXPECT_EQ(WriteBigEndianArray(values, 1, 32, out.get()), 0u);
  EXPECT_EQ(ConvertLayoutRun(values, values, 1, 7), nullptr);
  // A count of 0 also reads nothing and returns 0.
  EXPECT_EQ(ReadBigEndianArray(values, 0, 2, again.get()), 0u);
}

TEST(ValidateLayout, RefusesMalformedDescriptorsWithTheReason) {
  struct Case {
    const char* name;
    std::vector<uint16_t> words;
    LayoutError error;
  };
  // Top-level runs must end exactly at the record size: short of it is kTruncated, beyond it
  // kRunPastSize, and any words after it, even a zero-count run, are kTrailingWords. A nested run
  // needs a nonzero count, and the 0x8000 flag must match the presence of code 14 at each level,
  // nested records included.
  std::vector<Case> cases = {
      {"no words", {}, LayoutError::kEmpty},
      {"runs stop short", {8, 1, 2}, LayoutError::kTruncated},
      {"half a run", {8, 1, 2, 1}, LayoutError::kTruncated},
      {"runs cover too much", {6, 2, 2}, LayoutError::kRunPastSize},
      {"size code 3", {8, 1, 3}, LayoutError::kBadCode},
      {"unknown code 7", {4, 1, 7}, LayoutError::kBadCode},
      {"code 0x13", {8, 1, 0x13}, LayoutError::kBadCode},
      {"code 0x14", {4, 1, 0x14}, LayoutError::kBadCode},
      {"nested count 0", {4, 0, 32, 4, 1, 2}, LayoutError::kZeroNestedCount},
      {"nested too short", {8, 2, 32, 4, 1, 1}, LayoutError::kTruncated},
      {"nested past size", {6, 2, 32, 4, 1, 2}, LayoutError::kRunPastSize},
      {"nested bad code", {4, 1, 32, 4, 1, 9}, LayoutError::kBadCode},
      {"nested cut off", {4, 1, 32}, LayoutError::kTruncated},
      {"slots without flag", {4, 1, 14}, LayoutError::kSlotFlagMismatch},
      {"flag without slots", {0x8004, 1, 2}, LayoutError::kSlotFlagMismatch},
      {"nested slots, outer flag missing", {4, 1, 32, 0x8004, 1, 14}, LayoutError::kSlotFlagMismatch},
      {"nested flag missing", {0x8004, 1, 32, 4, 1, 14}, LayoutError::kSlotFlagMismatch},
      {"trailing words", {4, 1, 2, 1, 2}, LayoutError::kTrailingWords},
      {"trailing zero-count run", {4, 1, 2, 0, 0}, LayoutError::kTrailingWords},
  };
  // Nesting 40 deep: each level is {size, 1, 32} around a 2-byte record.
  std::vector<uint16_t> deep;
  for (int i = 0; i < 40; ++i) deep.insert(deep.end(), {2, 1, 32});
  deep.insert(deep.end(), {2, 1, 1});
  cases.push_back({"too deep", deep, LayoutError::kTooDeep});
  // Every refused descriptor also gives an invalid layout whose read, write and convert calls fail
  // with 0 or null.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutInfo info = ValidateLayout(c.words.data(), c.words.size());
    EXPECT_EQ(info.error, c.error);
    EXPECT_EQ(info.fileSize, 0u);
    BigEndianLayout layout(c.words.data(), c.words.size());
    EXPECT_FALSE(layout.valid());
    uint8_t buffer[64] = {};
    File in = StreamWith(Bytes(64, 1));
    EXPECT_EQ(ReadBigEndianStructs(buffer, 1, layout, in.get()), 0u);
    EXPECT_EQ(WriteBigEndianStructs(buffer, 1, layout, nullptr), 0u);
    EXPECT_EQ(ConvertBigEndianStructs(buffer, buffer, 1, layout), nullptr);
  }
  // Null words count as empty whatever count is given.
  EXPECT_EQ(ValidateLayout(nullptr, 3).error, LayoutError::kEmpty);
}

TEST(ValidateLayout, AcceptsEveryCodeAndMeasuresBothForms) {
  struct Case {
    const char* name;
    std::vector<uint16_t> words;
    uint32_t fileSize;
    uint32_t memorySize;
  };
  const uint32_t p = sizeof(void*);
  // Plain codes 0, 1 and 2 take 1, 2 and 4 bytes, and zero-fill codes 4, 5, 6 and copy codes 0x10,
  // 0x11, 0x12 the same widths, so one of each covers 21. Two slots after a short give 24 bytes on
  // a 64-bit build (short padded to 8, two pointers) and 2 + 2 + 8 = 12 on a 32-bit one. The tag
  // header sums to 2 + 2 + 31 + 1 + 20 + 2 + 2 + 4 = 64.
  const std::vector<Case> cases = {
      {"empty record", {0}, 0, 0},
      {"all plain codes", {21, 1, 0, 1, 1, 1, 2, 1, 4, 1, 5, 1, 6, 1, 0x10, 1, 0x11, 1, 0x12}, 21, 21},
      {"zero-count run inside", {2, 0, 2, 1, 1}, 2, 2},
      {"slot first", {0x8004, 1, 14}, 4, p},
      {"two slots after a short", {0x800A, 1, 1, 2, 14}, 10, p == 8 ? 24u : 12u},
      {"tag header", {64, 1, 1, 2, 0, 31, 0, 1, 4, 5, 2, 1, 1, 2, 0, 1, 2}, 64, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutInfo info = ValidateLayout(c.words.data(), c.words.size());
    EXPECT_EQ(info.error, LayoutError::kNone);
    EXPECT_EQ(info.fileSize, c.fileSize);
    EXPECT_EQ(info.memorySize, c.memorySize);
  }
  std::vector<uint16_t> deep;
  // Exactly kMaxLayoutDepth nested levels are accepted, while the 40 above are refused.
  for (int i = 0; i < kMaxLayoutDepth; ++i) deep.insert(deep.end(), {2, 1, 32});
  deep.insert(deep.end(), {2, 1, 1});
  EXPECT_EQ(ValidateLayout(deep.data(), deep.size()).error, LayoutError::kNone);
}

// The texture-pack header: two slots, reserved shorts, raw width and height,
// reserved shorts, a slot and a raw 32-bit id; 28 bytes in the file.
TEST(ValidateLayout, MeasuresARecordWithSeveralSlotRunsLikeItsStruct) {
  // File offsets: slots 0 to 7, reserved 8 to 11, width 12, height 14, reserved 16 to 19, slot 20
  // to 23, id 24 to 27. Code 5 zero-fills the reserved shorts, 0x11 and 0x12 copy width, height
  // and id in file byte order, and code 14 reads slots as null, so every 0xEE byte is discarded.
  static constexpr uint16_t words[] = {0x8000 | 28, 2, 14, 2, 5, 2, 0x11, 2, 5, 1, 14, 1, 0x12};
  struct Header {
    void* a;
    void* b;
    uint16_t reserved1[2];
    uint16_t width;
    uint16_t height;
    uint16_t reserved2[2];
    void* c;
    uint32_t id;
  };
  // On a 64-bit build the memory form is 16 + 12 + 4 padding + 8 + 4 + 4 tail padding = 48 bytes.
  static_assert(LayoutMemorySize(words) == sizeof(Header), "struct");
  constexpr BigEndianLayout layout(words);
  static_assert(layout.fileSize() == 28, "file");
  Bytes file(28, 0xEE);
  file[12] = 0x40; file[13] = 0x00;  // width 64, little-endian in the file
  file[14] = 0x20; file[15] = 0x00;  // height 32
  file[24] = 0x07; file[25] = 0; file[26] = 0; file[27] = 0;  // id 7
  Header h;
  std::memset(&h, 0xCC, sizeof h);
  File in = StreamWith(file);
  ASSERT_EQ(ReadBigEndianStructs(&h, 1, layout, in.get()), 28u);
  EXPECT_EQ(h.a, nullptr);
  EXPECT_EQ(h.b, nullptr);
  EXPECT_EQ(h.reserved1[0], 0);
  EXPECT_EQ(h.reserved1[1], 0);
  EXPECT_EQ(h.width, 64);
  EXPECT_EQ(h.height, 32);
  EXPECT_EQ(h.reserved2[1], 0);
  EXPECT_EQ(h.c, nullptr);
  EXPECT_EQ(h.id, 7u);
}

}  // namespace
