// XML definition text in: the root is parsed, its structures registered and
// its editor layouts turned into layout data. Every accepted structure must
// have a valid layout descriptor; one record of it is read from bytes taken
// from the input, written back, and read again to the same native bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/BigEndianLayout.h"
#include "core/Log.h"
#include "tagdata/StructEditLayout.h"
#include "tagdata/StructInstance.h"
#include "tagdata/StructRegistry.h"
#include "tagdata/XmlDefinitions.h"

namespace {

std::vector<uint8_t> WriteRecord(const StructInstance& instance) {
  // One byte more: a memory stream opened for writing ends the text it holds
  // with a NUL.
  std::vector<uint8_t> out(instance.size() + 1);
  FILE* f = fmemopen(out.data(), out.size(), "wb");
  if (!f) abort();
  if (instance.write(f) != instance.size()) abort();
  std::fclose(f);
  out.pop_back();
  return out;
}

void ReadRecord(StructInstance& instance, std::vector<uint8_t>& bytes) {
  FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
  if (!f) abort();
  if (instance.read(f) != instance.size()) abort();
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    SetLogSink([](int, const std::string&, const std::string&) {});
    return true;
  }();
  (void)quiet;

  auto root = ParseXmlDefinitionText(reinterpret_cast<const char*>(data), size);
  if (!root) return 0;
  for (const auto& child : root->children())
    if (child->name() == "structedit") ParseLayoutElement(*child);

  StructRegistry registry;
  registry.addDefinitions(*root);
  for (uint32_t i = 0; i < registry.count(); ++i) {
    const StructDefinition& definition = *registry.at(i);
    if (definition.size() == 0 || definition.size() >= kStructSizeLimit) abort();
    const BigEndianLayout& layout = definition.layout();
    if (!layout.valid() || layout.fileSize() != definition.size() || layout.hasPointerSlots()) abort();

    std::vector<uint8_t> file(definition.size());
    for (size_t k = 0; k < file.size(); ++k) file[k] = data[k % size];
    StructInstance first(definition);
    ReadRecord(first, file);
    std::vector<uint8_t> written = WriteRecord(first);
    StructInstance second(definition);
    ReadRecord(second, written);
    if (std::memcmp(first.data(), second.data(), definition.size()) != 0) abort();
  }
  return 0;
}
