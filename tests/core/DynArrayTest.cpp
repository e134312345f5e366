/*
 * Tests the growable arrays. DynArray is the untyped base with public data, length and capacity.
 * DynArrayOf is its typed form, PointerArray holds pointers it does not own, and StringArray holds
 * std::string elements that it constructs and destroys itself. Capacity grows in powers of two and
 * only shrinks through setExactSize. A request over the byte limit fails and leaves the array
 * untouched.
 */
#include "core/DynArray.h"
#include "core/PointerArray.h"
#include "core/StringArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DynArray, ZeroInitialisedArrayIsEmpty) {
  DynArray a;
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.length, 0u);
  EXPECT_EQ(a.capacity, 0u);
}

// Capacity rounds a request up to the next power of two, so 5 gives 8 and 9 gives 16. A smaller
// request keeps the current capacity, and reserving never changes the length. The storage is null
// exactly while the capacity is 0.
TEST(DynArray, ReserveGrowsToTheNextPowerOfTwoAndNeverShrinks) {
  const struct { uint32_t request; uint32_t capacity; } steps[] = {
      {0, 0}, {5, 8}, {8, 8}, {9, 16}, {3, 16}, {0, 16}, {17, 32}};
  DynArray a;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.request);
    ASSERT_TRUE(a.reserve(4, s.request));
    EXPECT_EQ(a.capacity, s.capacity);
    EXPECT_EQ(a.length, 0u);
    EXPECT_EQ(a.data == nullptr, s.capacity == 0);
  }
}

// Growing from 3 to 5 elements reallocates from capacity 4 to 8 and keeps the stored values.
// Shrinking to 1 only lowers the length.
TEST(DynArray, ResizeKeepsElementsAndCapacity) {
  DynArrayOf<int32_t> a;
  ASSERT_TRUE(a.resize(3));
  a[0] = 10; a[1] = 20; a[2] = 30;
  EXPECT_EQ(a.capacity, 4u);
  ASSERT_TRUE(a.resize(5));
  EXPECT_EQ(a.capacity, 8u);
  EXPECT_EQ(a[0], 10);
  EXPECT_EQ(a[2], 30);
  ASSERT_TRUE(a.resize(1));
  EXPECT_EQ(a.length, 1u);
  EXPECT_EQ(a.capacity, 8u);
  EXPECT_EQ(a[0], 10);
}

// Unlike resize, setExactSize sets the capacity to the length itself, dropping from 16 to 3. Size
// 0 releases the storage.
TEST(DynArray, SetExactSizeSetsBothCountsAndZeroFreesTheStorage) {
  DynArrayOf<uint16_t> a;
  ASSERT_TRUE(a.resize(9));
  ASSERT_TRUE(a.setExactSize(3));
  EXPECT_EQ(a.length, 3u);
  EXPECT_EQ(a.capacity, 3u);
  ASSERT_TRUE(a.setExactSize(0));
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.length, 0u);
  EXPECT_EQ(a.capacity, 0u);
}

TEST(DynArray, InsertGapAndRemoveRangeMoveTheTail) {
  DynArrayOf<char> a;
  ASSERT_TRUE(a.append('A'));
  ASSERT_TRUE(a.append('B'));
  ASSERT_TRUE(a.append('C'));
  // insertGap shifts the tail right and returns a pointer to the uninitialised slots at the index,
  // which the caller fills in.
  char* gap = a.insertGap(1, 2);
  ASSERT_NE(gap, nullptr);
  EXPECT_EQ(gap, a.items() + 1);
  gap[0] = 'x';
  gap[1] = 'y';
  EXPECT_EQ(std::string(a.items(), a.length), "AxyBC");
  uint32_t capacity = a.capacity;
  // Removing elements moves the tail left but keeps the capacity.
  a.removeRange(1, 2);
  EXPECT_EQ(std::string(a.items(), a.length), "ABC");
  EXPECT_EQ(a.capacity, capacity);

  // A gap at the end, and removals that run past the end are cut.
  ASSERT_NE(a.insertGap(3, 1), nullptr);
  a[3] = 'D';
  EXPECT_EQ(std::string(a.items(), a.length), "ABCD");
  // A count running past the end is cut at the length. A start past the end, as in the next call,
  // removes nothing.
  a.removeRange(2, 100);
  EXPECT_EQ(std::string(a.items(), a.length), "AB");
  a.removeRange(5, 1);
  EXPECT_EQ(a.length, 2u);
}

TEST(DynArray, RefusesAGapPastTheEndOrALengthThatOverflows) {
  DynArrayOf<int32_t> a;
  ASSERT_TRUE(a.resize(2));
  EXPECT_EQ(a.insertGap(3, 1), nullptr);
  EXPECT_EQ(a.length, 2u);
  // The length 2 + (UINT32_MAX - 1) does not fit in 32 bits, so the gap is refused and nothing
  // changes.
  EXPECT_EQ(a.insertGap(0, UINT32_MAX - 1), nullptr);
  EXPECT_EQ(a.length, 2u);
}

TEST(DynArray, RefusesSizesBeyondTheByteLimitAndStaysUnchanged) {
  DynArrayOf<uint64_t> a;
  ASSERT_TRUE(a.resize(3));
  a[2] = 77;
  void* data = a.data;
  // 2^31 + 1 elements has no 32-bit power of two.
  EXPECT_FALSE(a.reserve(0x80000001u));
  // 2^29 elements of 8 bytes is 4 GiB, one byte past the limit.
  EXPECT_FALSE(a.reserve(0x20000000u));
  EXPECT_FALSE(a.resize(0x20000000u));
  EXPECT_FALSE(a.setExactSize(0x20000000u));
  EXPECT_EQ(a.data, data);
  EXPECT_EQ(a.length, 3u);
  EXPECT_EQ(a.capacity, 4u);
  EXPECT_EQ(a[2], 77u);

  size_t bytes = 0;
  // 0xFFFFFFFF one-byte elements is exactly the largest accepted byte count, while 0x10000
  // elements of 0x10000 bytes make 2^32, one past it.
  EXPECT_TRUE(DynArray::ByteCount(0xFFFFFFFFu, 1, &bytes));
  EXPECT_EQ(bytes, 0xFFFFFFFFu);
  EXPECT_FALSE(DynArray::ByteCount(0x10000u, 0x10000u, &bytes));
}

TEST(DynArray, MoveTransfersTheStorage) {
  DynArrayOf<int32_t> a;
  ASSERT_TRUE(a.append(5));
  // Moving leaves the source empty with null storage, so only one array owns and frees the block.
  DynArray b(std::move(a));
  EXPECT_EQ(a.data, nullptr);
  EXPECT_EQ(a.length, 0u);
  EXPECT_EQ(b.length, 1u);
  EXPECT_EQ(static_cast<int32_t*>(b.data)[0], 5);
}

TEST(PointerArray, AppendsPointersWithoutOwningThem) {
  int x = 1, y = 2;
  PointerArray<int> a;
  ASSERT_TRUE(a.append(&x));
  ASSERT_TRUE(a.append(&y));
  // A null pointer is stored like any other, and nothing pointed to is freed or copied.
  ASSERT_TRUE(a.append(nullptr));
  EXPECT_EQ(a.length, 3u);
  EXPECT_EQ(a[0], &x);
  EXPECT_EQ(a[1], &y);
  EXPECT_EQ(a[2], nullptr);
}

std::vector<std::string> Contents(const StringArray& a) { return std::vector<std::string>(a.begin(), a.end()); }

// Forty appends grow the capacity through each power of two up to 64, the first that holds 40.
TEST(StringArray, GrowingMovesEveryStringIntoTheNewBlock) {
  StringArray a;
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i) {
    // Long enough to live on the heap, so a byte-wise move would be caught.
    std::string s = "element number " + std::to_string(i) + " with a long tail of text";
    expected.push_back(s);
    ASSERT_TRUE(a.append(s));
  }
  EXPECT_EQ(a.capacity, 64u);
  EXPECT_EQ(Contents(a), expected);
}

TEST(StringArray, TruncateAndDestroyRangeReleaseStrings) {
  StringArray a;
  for (const char* s : {"one", "two", "three", "four"}) ASSERT_TRUE(a.append(std::string(s) + std::string(30, '.')));
  // truncate destroys the strings past index 2 but keeps the capacity of 4.
  a.truncate(2);
  EXPECT_EQ(a.length, 2u);
  EXPECT_EQ(a.capacity, 4u);
  // destroyRange destroys a[1] in place without changing the length. Its slot must be constructed
  // again, here with placement new, before it is read or the array is freed.
  a.destroyRange(1, 1);
  new (&a[1]) std::string("refilled");
  EXPECT_EQ(a[1], "refilled");
  ASSERT_TRUE(a.resize(4));
  // Slots added by resize hold default-constructed, empty strings.
  EXPECT_EQ(a[3], "");
}

// The union keeps each string as many times as the input that has it most often: "a" twice from a,
// not three times. The result is sorted, both inputs are sorted in place, and earlier contents of
// the target ("stale") are discarded.
TEST(StringArray, UnionKeepsTheLargerCountOfEachStringAndSortsTheInputs) {
  StringArray a, b, u;
  for (const char* s : {"b", "a", "a"}) ASSERT_TRUE(a.append(s));
  for (const char* s : {"a", "c"}) ASSERT_TRUE(b.append(s));
  ASSERT_TRUE(u.append("stale"));
  ASSERT_TRUE(u.assignUnion(&a, &b));
  EXPECT_EQ(Contents(u), (std::vector<std::string>{"a", "a", "b", "c"}));
  EXPECT_EQ(Contents(a), (std::vector<std::string>{"a", "a", "b"}));
  EXPECT_EQ(Contents(b), (std::vector<std::string>{"a", "c"}));

  StringArray empty, v;
  ASSERT_TRUE(v.assignUnion(&empty, &b));
  EXPECT_EQ(Contents(v), (std::vector<std::string>{"a", "c"}));
}

TEST(StringArray, UnionIntoOneOfItsInputsIsRefused) {
  StringArray a, b;
  ASSERT_TRUE(a.append("x"));
  ASSERT_TRUE(b.append("y"));
  // The target may not be either input, and a refused union leaves the inputs as they were.
  EXPECT_FALSE(a.assignUnion(&a, &b));
  EXPECT_FALSE(b.assignUnion(&a, &b));
  EXPECT_EQ(Contents(a), (std::vector<std::string>{"x"}));
}

}  // namespace

namespace {

// Appending one of the array's own elements while the array grows: the
// element must be copied before its storage moves.
TEST(DynArray, AppendingAnOwnElementAcrossGrowthCopiesItFirst) {
  DynArrayOf<uint64_t> numbers;
  ASSERT_TRUE(numbers.append(41));
  // numbers[0] is a reference into the storage that the append reallocates at sizes 1, 2, 4, 8 and
  // 16.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(numbers.append(numbers[0]));
  for (uint64_t n : numbers) EXPECT_EQ(n, 41u);

  StringArray strings;
  ASSERT_TRUE(strings.append(std::string(40, 's')));
  // The same applies to a heap-held string: it must be copied before its block moves, or the new
  // element would read freed memory.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(strings.append(strings[strings.length - 1]));
  EXPECT_EQ(strings.length, 21u);
  for (const std::string& s : strings) EXPECT_EQ(s, std::string(40, 's'));
}

}  // namespace
