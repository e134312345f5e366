// Text tag bodies: free text cut at its first 0 byte and lists of lines.
// What is shown must encode to bytes that show the same again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tagdata/TextTagBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = TextTagBody::FreeText(data, static_cast<uint32_t>(size));
  if (text.find('\0') != std::string::npos || text.size() > size) std::abort();
  const std::vector<std::string> lines = TextTagBody::Lines(data, static_cast<uint32_t>(size));
  std::string shown;
  for (const std::string& line : lines) {
    if (line.empty()) std::abort();
    shown += line + "\n";
  }
  const std::string bytes = TextTagBody::Encode(shown);
  const std::vector<std::string> again =
      TextTagBody::Lines(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
  if (again != lines) std::abort();
  return 0;
}
