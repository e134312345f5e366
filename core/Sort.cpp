#include "core/Sort.h"

#include <cstring>
#include <utility>

#include "core/DynArray.h"

namespace {

// The shared scheme. KeyOf maps an element to what is compared; for index
// sorts that is the key of the index, for strings a copy of the pivot.
template <class T, class KeyOf, class Less>
void QuickSort(uint32_t* seed, T* v, int32_t count, KeyOf keyOf, Less less) {
  while (count > 15) {
    *seed = *seed * 1664525u + 1013904223u;
    auto pivot = keyOf(v[*seed % static_cast<uint32_t>(count)]);
    int32_t i = -1;
    int32_t j = count;
    for (;;) {
      do ++i; while (less(keyOf(v[i]), pivot));
      do --j; while (less(pivot, keyOf(v[j])));
      if (i >= j) break;
      std::swap(v[i], v[j]);
    }
    QuickSort(seed, v, i, keyOf, less);
    v += i;
    count -= i;
  }
  for (int32_t k = 0; k < count - 1; ++k) {
    int32_t m = k;
    for (int32_t t = k + 1; t < count; ++t)
      if (less(keyOf(v[t]), keyOf(v[m]))) m = t;
    if (m != k) std::swap(v[k], v[m]);
  }
}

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
