// Deterministic sorts and permutation helpers.
//
// Every sort is the same quicksort: while a partition holds more than 15
// elements, the caller's seed advances (seed = seed * 1664525 + 1013904223)
// and picks the pivot at seed mod count; a Hoare partition splits it, the
// first part is sorted recursively and the loop goes on with the rest.
// Partitions of 15 or fewer are finished by selection sort (the first of
// equal minima wins). For a given seed and input the result is fixed.
// Counts below 1 sort nothing.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

// Ascending, signed.
void SortInts(uint32_t* seed, int32_t values[], int32_t count);

// Ascending, unsigned.
void SortUInts(uint32_t* seed, uint32_t values[], int32_t count);

// Orders indices by keys[index], signed.
void SortIndicesByIntKey(uint32_t* seed, uint32_t indices[], int32_t count, const int32_t keys[]);

// Orders indices by keys[index], unsigned.
void SortIndicesByUIntKey(uint32_t* seed, uint32_t indices[], int32_t count, const uint32_t keys[]);

// Orders elements by the unsigned key keyOf(element) gives, by the same
// scheme: elements holding their own keys, first put in index order, end in
// the order SortIndicesByUIntKey gives their indices.
template <class T, class KeyOf>
void SortByUIntKey(uint32_t* seed, T elements[], int32_t count, KeyOf keyOf);

// Byte order (unsigned bytes, then the shorter string first); case-sensitive.
void SortStrings(uint32_t* seed, std::string items[], int32_t count);

// order = identity, then sorted by keys[order[i]] with a seed set to count.
void ComputeSortOrder(const uint32_t keys[], uint32_t count, uint32_t order[]);

// indices[i] = i; returns count.
uint32_t MakeIdentityPermutation(uint32_t indices[], uint32_t count);

// Reorders count elements of elementSize bytes so that new element i is old
// element order[i]. False (buffer untouched) when an order entry is out of
// range or the temporary block cannot be allocated.
bool ApplyPermutation(void* buffer, uint32_t count, uint32_t elementSize, const uint32_t order[]);

// ----------------------------------------------------------------------------
// The shared scheme. KeyOf maps an element to what is compared; for index
// sorts that is the key of the index, for strings a copy of the pivot.

namespace sort_detail {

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

inline bool LessUInt(uint32_t a, uint32_t b) { return a < b; }

}  // namespace sort_detail

template <class T, class KeyOf>
void SortByUIntKey(uint32_t* seed, T elements[], int32_t count, KeyOf keyOf) {
  sort_detail::QuickSort(
      seed, elements, count, [&keyOf](const T& element) -> uint32_t { return keyOf(element); },
      sort_detail::LessUInt);
}
