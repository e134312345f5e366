// The body of a detail-texture tag ('dtex'): the 16-byte header around the
// image stream. A decoded texture must hold exactly its pixels and write
// back to a body that decodes to the same image.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "codex/CodexIndex.h"
#include "codex/TagGroup.h"
#include "terrain/DtexTag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An index entry without sources, freed with the last reference.
  Tag* tag = GetOrCreateTag(kDtexGroup, MakeFourCC("fuzz"));
  DtexTag texture(tag);
  if (!texture.parseBody(data, size)) return 0;
  const uint8_t* rgb = nullptr;
  int w = 0, h = 0;
  texture.image(&rgb, &w, &h);
  if (!rgb || w < 1 || h < 1 || texture.pixels.size() != size_t(w) * size_t(h) * 3) std::abort();
  FILE* f = std::tmpfile();
  if (!f) return 0;
  TagHeader header{};
  header.dataOffset = 0;
  if (!texture.writeBody(f, &header)) std::abort();
  std::vector<uint8_t> back(static_cast<size_t>(std::ftell(f)));
  std::rewind(f);
  if (std::fread(back.data(), 1, back.size(), f) != back.size()) std::abort();
  std::fclose(f);
  DtexTag again(tag);
  if (!again.parseBody(back.data(), back.size()) || again.pixels != texture.pixels) std::abort();
  return 0;
}
