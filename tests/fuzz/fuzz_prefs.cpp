// Preferences text: any bytes must parse without fault, and whatever was read
// must be written back in a form that reads back to the same store.
#include <cstdint>
#include <cstdlib>

#include "core/PrefStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrefStore store;
  store.parse(data, size);
  std::string text = store.serialize();
  PrefStore back;
  if (back.parse(reinterpret_cast<const uint8_t*>(text.data()), text.size()) != 0) std::abort();
  if (back.serialize() != text) std::abort();
  std::vector<std::string> items;
  for (const auto& entry : store.entries()) store.getStringList(entry.first.c_str(), &items);
  return 0;
}
