/*
 * Compares IntMap with std::map over 20000 random inserts and erases drawn from a fixed-seed
 * linear congruential generator, so every run is the same. Keys are multiples of 0x10000 taken
 * from only 3000 values, so they collide often. Afterwards each key's find, one full forEach visit
 * and lookups in an empty map are checked as well.
 */
#include "codex/IntMap.h"

#include <gtest/gtest.h>

#include <map>

TEST(IntMap, AgreesWithAnOrderedMapThroughInsertsAndErases) {
  IntMap map;
  std::map<uint32_t, void*> reference;
  uint32_t seed = 7;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  for (int step = 0; step < 20000; ++step) {
    // Keys from a small range collide often, so erasing shifts chains.
    uint32_t key = (next() >> 8) % 3000 * 0x10000u;
    void* value = reinterpret_cast<void*>(uintptr_t(key) + 1);
    if (next() % 3 != 0) {
      if (!reference.count(key)) {
        map.insert(key, value);
        reference[key] = value;
      }
    } else {
      auto it = reference.find(key);
      // erase is expected to return the value it removed, or nullptr when the key is absent.
      EXPECT_EQ(map.erase(key), it == reference.end() ? nullptr : it->second);
      if (it != reference.end()) reference.erase(it);
    }
    ASSERT_EQ(map.size(), reference.size());
  }
  for (uint32_t k = 0; k < 3000; ++k) {
    auto it = reference.find(k * 0x10000u);
    EXPECT_EQ(map.find(k * 0x10000u), it == reference.end() ? nullptr : it->second);
  }
  size_t visited = 0;
  map.forEach([&](uint32_t key, void* value) {
    EXPECT_EQ(reference.at(key), value);
    ++visited;
  });
  EXPECT_EQ(visited, reference.size());
  IntMap empty;
  EXPECT_EQ(empty.find(1), nullptr);
  EXPECT_EQ(empty.erase(1), nullptr);
}
