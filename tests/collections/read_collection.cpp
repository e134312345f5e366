// Prints what a collection tag file holds, one fact a line, for the tests
// that drive the program and then check the bytes it wrote:
//   bitmaps N
//   bitmap I NAME WxH format F
//   sequence NAME VIEWSxFRAMES
//   cell F V bitmap B reg X Y flags 0xF highres H scale S reg X Y
// Exit code 1 when the file is not a readable collection.
#include <cstdio>
#include <vector>

#include "codex/TagHeader.h"
#include "images/Collection.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_collection TAGFILE\n");
    return 2;
  }
  FILE* in = std::fopen(argv[1], "rb");
  if (!in) return 1;
  TagHeader header;
  if (ReadTagHeaders(&header, in, 1) == 0) return 1;
  std::fseek(in, 0, SEEK_END);
  const long size = std::ftell(in);
  if (size < 64) return 1;
  std::vector<uint8_t> body(static_cast<size_t>(size - 64));
  std::fseek(in, 64, SEEK_SET);
  if (!body.empty() && std::fread(body.data(), 1, body.size(), in) != body.size()) return 1;
  std::fclose(in);
  Collection c;
  if (c.readBody(body.data(), body.size(), header.name, header.user, true) != CollectionError::kNone) return 1;
  std::printf("bitmaps %u\n", c.bitmapCount());
  for (uint32_t i = 0; i < c.bitmapCount(); ++i) {
    const Bitmap* b = c.bitmap(i);
    std::printf("bitmap %u %s %dx%d format %u\n", i, b->name, b->width, b->height, b->bitmapFormat);
  }
  for (uint32_t s = 0; s < c.sequenceCount(); ++s) {
    Sequence* q = c.sequence(s);
    std::printf("sequence %s %ux%u\n", q->name, q->viewCount(), q->frameCount());
    for (uint32_t f = 0; f < q->frameCount(); ++f)
      for (uint32_t v = 0; v < q->storedViewCount(); ++v) {
        const FrameCell& cell = q->cell(f, v);
        std::printf("cell %u %u bitmap %d reg %d %d flags 0x%x highres %d scale %d reg %d %d\n", f, v,
                    cell.bitmap ? c.indexOfBitmap(cell.bitmap) : -1, cell.regX, cell.regY, cell.flags,
                    cell.highResBitmapIndex, cell.highResScale, cell.highResRegX, cell.highResRegY);
      }
  }
  return 0;
}
