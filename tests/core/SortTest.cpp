#include "core/Sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t Advance(uint32_t seed) { return seed * 1664525u + 1013904223u; }

TEST(Sort, FifteenElementsUseSelectionSortOnlyAndKeepTheSeed) {
  std::vector<int32_t> v = {9, -3, 7, 7, 0, 12, -8, 5, 1, 1, 30, -1, 4, 2, 6};
  uint32_t seed = 1234;
  SortInts(&seed, v.data(), 15);
  EXPECT_EQ(seed, 1234u);
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));

  // Equal keys under selection sort keep their order: the first minimum wins.
  std::vector<uint32_t> idx(15);
  std::iota(idx.begin(), idx.end(), 0u);
  std::vector<uint32_t> keys(15, 5);
  SortIndicesByUIntKey(&seed, idx.data(), 15, keys.data());
  EXPECT_EQ(seed, 1234u);
  for (uint32_t i = 0; i < 15; ++i) EXPECT_EQ(idx[i], i);
}

TEST(Sort, SixteenElementsPartitionOnceWithThePivotFromTheAdvancedSeed) {
  // Seed 16 advances to 1040536623, and 1040536623 mod 16 = 15: the pivot is
  // the last element.
  EXPECT_EQ(Advance(16), 1040536623u);
  EXPECT_EQ(Advance(16) % 16, 15u);

  std::vector<int32_t> v(16);
  for (int i = 0; i < 16; ++i) v[i] = 15 - i;  // pivot 0, the unique minimum
  uint32_t seed = 16;
  SortInts(&seed, v.data(), 16);
  EXPECT_EQ(seed, 1040536623u);  // one partition, then 15 left for selection
  for (int i = 0; i < 16; ++i) EXPECT_EQ(v[i], i);
}

TEST(Sort, TiedKeysFollowThePartitionExactly) {
  // All keys equal: every pair stops both cursors, so the partition reverses
  // the array and splits it in halves of 8, which selection sort leaves alone.
  std::vector<uint32_t> idx(16);
  std::iota(idx.begin(), idx.end(), 0u);
  std::vector<uint32_t> same(16, 5);
  uint32_t seed = 0;
  SortIndicesByUIntKey(&seed, idx.data(), 16, same.data());
  EXPECT_EQ(seed, 1013904223u);
  EXPECT_EQ(idx, (std::vector<uint32_t>{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));

  // Keys 1, 0, 1, 0, ... with the pivot at index 15 (key 0). Derived by hand:
  // the partition swaps (0,15) (1,13) (2,11) (3,9) (4,7) and stops at i = 5;
  // [0,5) holds only zeros, selection sort on the other 11 brings 3 and 1
  // forward.
  std::vector<int32_t> alternating(16);
  for (int i = 0; i < 16; ++i) alternating[i] = (i % 2 == 0) ? 1 : 0;
  std::iota(idx.begin(), idx.end(), 0u);
  seed = 16;
  SortIndicesByIntKey(&seed, idx.data(), 16, alternating.data());
  EXPECT_EQ(idx, (std::vector<uint32_t>{15, 13, 11, 9, 7, 5, 3, 1, 8, 6, 10, 2, 12, 4, 14, 0}));
  EXPECT_EQ(seed, 1040536623u);
}

// Longer inputs partition several times, recursing into the first part and
// looping on the rest; ties make the exact pivot sequence visible in the
// result. The expected orders and final seeds were worked out independently
// of this code, by stepping the scheme by hand in a short script.
TEST(Sort, SeveralPartitionsFollowThePivotSequenceExactly) {
  // Keys (7i) mod 5 for 40 indices, seed 40: three partitions, with the
  // seed passing 1080485223, 3894322074 and 892771889.
  std::vector<uint32_t> keys(40);
  for (uint32_t i = 0; i < 40; ++i) keys[i] = (i * 7) % 5;
  std::vector<uint32_t> order(40);
  ComputeSortOrder(keys.data(), 40, order.data());
  const std::vector<uint32_t> expected = {0,  35, 30, 5,  25, 20, 10, 15, 23, 33, 28, 18, 38, 13,
                                          3,  8,  16, 1,  11, 31, 21, 6,  36, 26, 4,  29, 34, 24,
                                          9,  19, 39, 14, 2,  37, 32, 27, 7,  22, 17, 12};
  EXPECT_EQ(order, expected);
  std::vector<uint32_t> idx(40);
  std::iota(idx.begin(), idx.end(), 0u);
  uint32_t seed = 40;
  SortIndicesByUIntKey(&seed, idx.data(), 40, keys.data());
  EXPECT_EQ(idx, expected);
  EXPECT_EQ(seed, 892771889u);

  // The same keys as signed values give the same order.
  std::vector<int32_t> signedKeys(keys.begin(), keys.end());
  std::iota(idx.begin(), idx.end(), 0u);
  seed = 40;
  SortIndicesByIntKey(&seed, idx.data(), 40, signedKeys.data());
  EXPECT_EQ(idx, expected);

  // 50 integers from seed 12345: five partitions.
  std::vector<int32_t> v(50);
  for (int i = 0; i < 50; ++i) v[i] = (i * 37) % 23 - 11;
  seed = 12345;
  SortInts(&seed, v.data(), 50);
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
  EXPECT_EQ(seed, 3908547000u);

  // 33 strings from seed 33: five partitions, the pivot copied each time.
  std::vector<std::string> names(33);
  for (int i = 0; i < 33; ++i) names[i] = "n" + std::to_string((i * 11) % 17);
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  seed = 33;
  SortStrings(&seed, names.data(), 33);
  EXPECT_EQ(names, sorted);
  EXPECT_EQ(seed, 1621195008u);
}

TEST(Sort, ComputeSortOrderTakesTheFirstOfEqualKeysFirst) {
  const uint32_t keys[] = {30, 10, 20, 10};
  uint32_t order[4] = {};
  ComputeSortOrder(keys, 4, order);
  EXPECT_EQ(std::vector<uint32_t>(order, order + 4), (std::vector<uint32_t>{1, 3, 2, 0}));
}

TEST(Sort, StringsSortInByteOrder) {
  std::string items[] = {"abc", "a", "B", "ab", "\xC3\xA9", "Z", ""};
  uint32_t seed = 7;
  SortStrings(&seed, items, 7);
  EXPECT_EQ(std::vector<std::string>(items, items + 7),
            (std::vector<std::string>{"", "B", "Z", "a", "ab", "abc", "\xC3\xA9"}));
}

TEST(Sort, NonPositiveCountsSortNothing) {
  int32_t v[] = {3, 1, 2};
  uint32_t seed = 1;
  SortInts(&seed, v, 0);
  SortInts(&seed, v, -5);
  EXPECT_EQ(v[0], 3);
  EXPECT_EQ(seed, 1u);
}

// Every sort, on random data with many duplicates and sizes around the
// selection-sort threshold, yields a sorted permutation of its input.
TEST(Sort, AllSortsProduceSortedPermutationsOfRandomInput) {
  std::mt19937 rng(99);
  for (int n : {0, 1, 2, 15, 16, 17, 31, 100, 1000, 5000}) {
    SCOPED_TRACE(n);
    std::uniform_int_distribution<int32_t> small(-20, 20);
    std::vector<int32_t> ints(n);
    for (auto& x : ints) x = (rng() % 3 == 0) ? static_cast<int32_t>(rng()) : small(rng);
    std::vector<uint32_t> uints(ints.begin(), ints.end());
    uint32_t seed = static_cast<uint32_t>(n);

    std::vector<int32_t> si = ints;
    SortInts(&seed, si.data(), n);
    std::vector<int32_t> ri = ints;
    std::sort(ri.begin(), ri.end());
    EXPECT_EQ(si, ri);

    std::vector<uint32_t> su = uints;
    SortUInts(&seed, su.data(), n);
    std::vector<uint32_t> ru = uints;
    std::sort(ru.begin(), ru.end());
    EXPECT_EQ(su, ru);

    std::vector<uint32_t> idx(n);
    std::iota(idx.begin(), idx.end(), 0u);
    SortIndicesByIntKey(&seed, idx.data(), n, ints.data());
    std::vector<uint32_t> check = idx;
    std::sort(check.begin(), check.end());
    for (int i = 0; i < n; ++i) ASSERT_EQ(check[i], static_cast<uint32_t>(i));
    for (int i = 1; i < n; ++i) ASSERT_LE(ints[idx[i - 1]], ints[idx[i]]);

    std::iota(idx.begin(), idx.end(), 0u);
    SortIndicesByUIntKey(&seed, idx.data(), n, uints.data());
    for (int i = 1; i < n; ++i) ASSERT_LE(uints[idx[i - 1]], uints[idx[i]]);

    std::vector<std::string> strings(n);
    for (auto& s : strings) {
      s.resize(rng() % 4);
      for (auto& c : s) c = static_cast<char>("aAb\x80\xFF"[rng() % 5]);
    }
    std::vector<std::string> ss = strings;
    SortStrings(&seed, ss.data(), n);
    std::sort(strings.begin(), strings.end());
    EXPECT_EQ(ss, strings);
  }
}

// The scheme as the header states it, on indices whose keys are read
// through them: the reference for long inputs, which the index sort handles
// as (key, index) pairs.
void PlainIndexSort(uint32_t* seed, uint32_t* v, int32_t count, const uint32_t* keys) {
  while (count > 15) {
    *seed = Advance(*seed);
    const uint32_t pivot = keys[v[*seed % static_cast<uint32_t>(count)]];
    int32_t i = -1, j = count;
    for (;;) {
      do ++i; while (keys[v[i]] < pivot);
      do --j; while (pivot < keys[v[j]]);
      if (i >= j) break;
      std::swap(v[i], v[j]);
    }
    PlainIndexSort(seed, v, i, keys);
    v += i;
    count -= i;
  }
  for (int32_t k = 0; k < count - 1; ++k) {
    int32_t m = k;
    for (int32_t t = k + 1; t < count; ++t)
      if (keys[v[t]] < keys[v[m]]) m = t;
    std::swap(v[k], v[m]);
  }
}

TEST(Sort, LongIndexSortsAndElementSortsFollowTheSchemeExactly) {
  std::mt19937 rng(3);
  for (uint32_t range : {3u, 100u, 0xFFFFFFFFu}) {
    for (int32_t n : {4095, 4096, 70000}) {
      SCOPED_TRACE(::testing::Message() << n << " keys below " << range);
      std::vector<uint32_t> keys(n);
      for (auto& k : keys) k = range == 0xFFFFFFFFu ? static_cast<uint32_t>(rng()) : static_cast<uint32_t>(rng() % range);
      // Indices in a shuffled order, not only the identity.
      std::vector<uint32_t> want(n);
      std::iota(want.begin(), want.end(), 0u);
      std::shuffle(want.begin(), want.end(), rng);
      std::vector<uint32_t> got = want;
      uint32_t wantSeed = static_cast<uint32_t>(n), gotSeed = wantSeed;
      PlainIndexSort(&wantSeed, want.data(), n, keys.data());
      SortIndicesByUIntKey(&gotSeed, got.data(), n, keys.data());
      ASSERT_EQ(got, want);
      EXPECT_EQ(gotSeed, wantSeed);

      // Elements carrying their keys, put in index order, end in the order of
      // their indices.
      struct Element {
        uint32_t key, index;
      };
      std::vector<Element> elements(n);
      for (int32_t i = 0; i < n; ++i) elements[i] = Element{keys[i], static_cast<uint32_t>(i)};
      std::vector<uint32_t> identity(n);
      std::iota(identity.begin(), identity.end(), 0u);
      wantSeed = gotSeed = 77;
      PlainIndexSort(&wantSeed, identity.data(), n, keys.data());
      SortByUIntKey(&gotSeed, elements.data(), n, [](const Element& e) { return e.key; });
      for (int32_t i = 0; i < n; ++i) ASSERT_EQ(elements[i].index, identity[i]) << i;
      EXPECT_EQ(gotSeed, wantSeed);
    }
  }
}

TEST(Permutation, IdentityAndApplyForEveryElementSize) {
  uint32_t order[3];
  EXPECT_EQ(MakeIdentityPermutation(order, 3), 3u);
  EXPECT_EQ(std::vector<uint32_t>(order, order + 3), (std::vector<uint32_t>{0, 1, 2}));

  const uint32_t cab[] = {2, 0, 1};
  char bytes[] = "abc";
  ASSERT_TRUE(ApplyPermutation(bytes, 3, 1, cab));
  EXPECT_STREQ(bytes, "cab");

  uint16_t halves[] = {10, 11, 12};
  ASSERT_TRUE(ApplyPermutation(halves, 3, 2, cab));
  EXPECT_EQ(halves[0], 12);
  EXPECT_EQ(halves[1], 10);
  uint64_t wides[] = {1ull << 40, 2, 3};
  ASSERT_TRUE(ApplyPermutation(wides, 3, 8, cab));
  EXPECT_EQ(wides[1], 1ull << 40);
  char triples[] = "aaabbbccc";
  ASSERT_TRUE(ApplyPermutation(triples, 3, 3, cab));
  EXPECT_STREQ(triples, "cccaaabbb");
}

TEST(Permutation, RefusesAnOrderEntryOutOfRange) {
  const uint32_t bad[] = {0, 3, 1};
  char bytes[] = "abc";
  EXPECT_FALSE(ApplyPermutation(bytes, 3, 1, bad));
  EXPECT_STREQ(bytes, "abc");
}

}  // namespace
