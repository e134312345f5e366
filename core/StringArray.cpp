/*
 * Builds a sorted union of two string arrays by merging them after sorting both.
 */
#include "core/StringArray.h"

#include "core/Sort.h"

bool StringArray::assignUnion(StringArray* a, StringArray* b) {
  if (a == this || b == this || !a || !b) return false;
  uint32_t seedA = a->length;
  SortStrings(&seedA, a->items(), static_cast<int32_t>(a->length));
  uint32_t seedB = b->length;
  SortStrings(&seedB, b->items(), static_cast<int32_t>(b->length));
  uint64_t total = static_cast<uint64_t>(a->length) + b->length;
  // The sum is taken in 64 bits, so two large lengths fail here instead of wrapping.
  if (total > UINT32_MAX || !resize(static_cast<uint32_t>(total))) return false;

  uint32_t ia = 0, ib = 0, out = 0;
  std::string* dst = items();
  const std::string* sa = a->items();
  const std::string* sb = b->items();
  while (ia < a->length && ib < b->length) {
    if (sa[ia] < sb[ib]) {
      dst[out++] = sa[ia++];
    } else if (sb[ib] < sa[ia]) {
      dst[out++] = sb[ib++];
    } else {
      // Equal strings give one copy and advance both sides: a {"x","x"} with b {"x"} gives "x"
      // twice.
      dst[out++] = sa[ia++];
      ++ib;
    }
  }
  while (ia < a->length) dst[out++] = sa[ia++];
  while (ib < b->length) dst[out++] = sb[ib++];
  // Drops the slots that resize reserved for pairs that were merged.
  truncate(out);
  return true;
}
