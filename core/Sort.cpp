#include "core/Sort.h"

#include <cstring>
#include <utility>

#include "core/DynArray.h"

namespace {

using sort_detail::QuickSort;

template <class K>
bool Less(const K& a, const K& b) { return a < b; }

}  // namespace

void SortInts(uint32_t* seed, int32_t values[], int32_t count) {
  QuickSort(seed, values, count, [](int32_t x) { return x; }, Less<int32_t>);
}

void SortUInts(uint32_t* seed, uint32_t values[], int32_t count) {
  QuickSort(seed, values, count, [](uint32_t x) { return x; }, Less<uint32_t>);
}

void SortIndicesByIntKey(uint32_t* seed, uint32_t indices[], int32_t count, const int32_t keys[]) {
  QuickSort(seed, indices, count, [keys](uint32_t i) { return keys[i]; }, Less<int32_t>);
}

void SortIndicesByUIntKey(uint32_t* seed, uint32_t indices[], int32_t count, const uint32_t keys[]) {
  // Many indices read their keys all over memory. Sorting (key, index)
  // pairs instead makes the same comparisons and the same swaps, so the
  // order comes out the same, with each key beside its index.
  constexpr int32_t kPairsFrom = 4096;
  DynArrayOf<uint64_t> pairs;
  if (count >= kPairsFrom && pairs.setExactSize(static_cast<uint32_t>(count))) {
    for (uint32_t i = 0; i < pairs.length; ++i) pairs[i] = uint64_t{keys[indices[i]]} << 32 | indices[i];
    SortByUIntKey(seed, pairs.items(), count, [](uint64_t pair) { return static_cast<uint32_t>(pair >> 32); });
    for (uint32_t i = 0; i < pairs.length; ++i) indices[i] = static_cast<uint32_t>(pairs[i]);
    return;
  }
  QuickSort(seed, indices, count, [keys](uint32_t i) { return keys[i]; }, Less<uint32_t>);
}

void SortStrings(uint32_t* seed, std::string items[], int32_t count) {
  // The key is the string itself; QuickSort's `auto pivot` takes a copy, so
  // the pivot survives the swaps while every other comparison reads in place.
  QuickSort(
      seed, items, count, [](const std::string& s) -> const std::string& { return s; },
      [](const std::string& a, const std::string& b) { return a < b; });
}

uint32_t MakeIdentityPermutation(uint32_t indices[], uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) indices[i] = i;
  return count;
}

void ComputeSortOrder(const uint32_t keys[], uint32_t count, uint32_t order[]) {
  MakeIdentityPermutation(order, count);
  uint32_t seed = count;
  int32_t n = count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
  SortIndicesByUIntKey(&seed, order, n, keys);
}

bool ApplyPermutation(void* buffer, uint32_t count, uint32_t elementSize, const uint32_t order[]) {
  if (count == 0 || elementSize == 0) return true;
  for (uint32_t i = 0; i < count; ++i)
    if (order[i] >= count) return false;
  DynArray scratch;
  if (!scratch.resize(elementSize, count)) return false;
  const uint8_t* src = static_cast<const uint8_t*>(buffer);
  uint8_t* tmp = static_cast<uint8_t*>(scratch.data);
  for (uint32_t i = 0; i < count; ++i)
    std::memcpy(tmp + static_cast<size_t>(i) * elementSize, src + static_cast<size_t>(order[i]) * elementSize,
                elementSize);
  std::memcpy(buffer, tmp, static_cast<size_t>(count) * elementSize);
  return true;
}
