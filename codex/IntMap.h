// Unordered map from a 32-bit key to a non-null pointer: open addressing with
// linear probing. Iteration order is the table's; callers that show entries
// in an order sort them themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class IntMap {
 public:
  // The value of key, or null.
  void* find(uint32_t key) const;
  // Adds key, which must not be in the map; value must not be null.
  void insert(uint32_t key, void* value);
  // Removes key; its value, or null when absent.
  void* erase(uint32_t key);
  uint32_t size() const { return count_; }
  // Asks the processor to fetch the slot where a lookup of key starts, so
  // that a batch of lookups overlaps its cache misses.
  void prefetch(uint32_t key) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[home(key)]);
  }
  // Calls f(key, value) for every entry; f must not change the map.
  template <typename F>
  void forEach(F f) const {
    for (const Slot& s : slots_)
      if (s.value) f(s.key, s.value);
  }

 private:
  struct Slot {
    uint32_t key;
    void* value;  // null: empty
  };
  size_t home(uint32_t key) const { return size_t((key * 0x9E3779B1u) >> shift_); }
  void grow();

  std::vector<Slot> slots_;  // a power of two long, at most three quarters full
  uint32_t count_ = 0;
  uint32_t shift_ = 32;
};

inline IntMap* IntMapCreate() { return new IntMap; }
inline void IntMapDestroy(IntMap* m) { delete m; }
inline void* IntMapFind(const IntMap* m, uint32_t key) { return m->find(key); }
// Called only for keys not in the map.
inline void IntMapInsert(IntMap* m, uint32_t key, void* value) { m->insert(key, value); }
inline void* IntMapErase(IntMap* m, uint32_t key) { return m->erase(key); }
inline uint32_t IntMapSize(const IntMap* m) { return m->size(); }
template <typename T>
void IntMapCollectValues(const IntMap* m, std::vector<T*>* out) {
  m->forEach([&](uint32_t, void* v) { out->push_back(static_cast<T*>(v)); });
}
