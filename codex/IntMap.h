// Unordered map from a 32-bit key to a pointer. Iteration order is the hash
// map's; callers that show entries in an order sort them themselves.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

struct IntMap {
  std::unordered_map<uint32_t, void*> map;
};

inline IntMap* IntMapCreate() { return new IntMap; }
inline void IntMapDestroy(IntMap* m) { delete m; }
inline void* IntMapFind(const IntMap* m, uint32_t key) {
  auto it = m->map.find(key);
  return it == m->map.end() ? nullptr : it->second;
}
// Called only for keys not in the map.
inline void IntMapInsert(IntMap* m, uint32_t key, void* value) { m->map.emplace(key, value); }
inline void* IntMapErase(IntMap* m, uint32_t key) {
  auto it = m->map.find(key);
  if (it == m->map.end()) return nullptr;
  void* v = it->second;
  m->map.erase(it);
  return v;
}
inline uint32_t IntMapSize(const IntMap* m) { return uint32_t(m->map.size()); }
template <typename T>
void IntMapCollectValues(const IntMap* m, std::vector<T*>* out) {
  for (const auto& kv : m->map) out->push_back(static_cast<T*>(kv.second));
}
