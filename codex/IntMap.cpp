#include "codex/IntMap.h"

#include "core/LargeHeap.h"

void* IntMap::find(uint32_t key) const {
  if (slots_.empty()) return nullptr;
  size_t mask = slots_.size() - 1;
  for (size_t i = home(key);; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (!s.value) return nullptr;
    if (s.key == key) return s.value;
  }
}

void IntMap::grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  size_t capacity = old.empty() ? 16 : old.size() * 2;
  slots_.reserve(capacity);
  PrefaultMemory(slots_.data(), capacity * sizeof(Slot));
  slots_.assign(capacity, Slot{0, nullptr});
  shift_ = 32;
  for (size_t c = capacity; c > 1; c >>= 1) --shift_;
  size_t mask = capacity - 1;
  for (const Slot& s : old) {
    if (!s.value) continue;
    size_t i = home(s.key);
    while (slots_[i].value) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void IntMap::insert(uint32_t key, void* value) {
  // Three quarters full at most: a lookup's probes still stay within a
  // cache line or two, and a group map of the index is often half the size
  // (and the pages) it would be at half full.
  if ((uint64_t(count_) + 1) * 4 > uint64_t(slots_.size()) * 3) grow();
  size_t mask = slots_.size() - 1;
  size_t i = home(key);
  while (slots_[i].value) i = (i + 1) & mask;
  slots_[i] = Slot{key, value};
  ++count_;
}

void* IntMap::erase(uint32_t key) {
  if (slots_.empty()) return nullptr;
  size_t mask = slots_.size() - 1;
  size_t i = home(key);
  while (slots_[i].value && slots_[i].key != key) i = (i + 1) & mask;
  if (!slots_[i].value) return nullptr;
  void* value = slots_[i].value;
  // Backward-shift deletion keeps every probe sequence unbroken.
  size_t hole = i;
  for (size_t j = (hole + 1) & mask; slots_[j].value; j = (j + 1) & mask) {
    size_t h = home(slots_[j].key);
    // Move j into the hole when its home does not lie in (hole, j].
    bool between = hole <= j ? (h > hole && h <= j) : (h > hole || h <= j);
    if (!between) {
      slots_[hole] = slots_[j];
      hole = j;
    }
  }
  slots_[hole] = Slot{0, nullptr};
  --count_;
  return value;
}
