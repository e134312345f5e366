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

// Ascending, signed.
void SortInts(uint32_t* seed, int32_t values[], int32_t count);

// Ascending, unsigned.
void SortUInts(uint32_t* seed, uint32_t values[], int32_t count);

// Orders indices by keys[index], signed.
void SortIndicesByIntKey(uint32_t* seed, uint32_t indices[], int32_t count, const int32_t keys[]);

// Orders indices by keys[index], unsigned.
void SortIndicesByUIntKey(uint32_t* seed, uint32_t indices[], int32_t count, const uint32_t keys[]);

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
