// Writes the fuzz seeds that the program's own writers make, too many or too
// large to keep in the repository: make_fuzz_seeds FOLDER writes
// FOLDER/<target>/<seed>. The build runs it; the corpus tests replay these
// seeds beside the checked-in ones.
//
// - fuzz_detail_image, fuzz_dtex_body: detail-texture images wide and tall
//   enough to reach the decoder's second pixel chunk (64 steps) and its
//   second and third row groups (24 grey rows, 16 of three channels), under
//   each predictor, with every Rice parameter in every slot, grey rows over
//   rows of three channels and the other way round, grey row groups under
//   every predictor, and blocks whose base slot has no codes while slot 1,
//   slot 2 or both have, in the first row and below it. The generator checks
//   that its streams reach all of that and exits 1 when they do not.
// - fuzz_archive: archives of hundreds of entries, many naming the same tag.
// - fuzz_mesh_batches: meshes of one to four chunks, with liquid and with
//   detail layers painted by vertex and by triangle.
// - fuzz_png, fuzz_tiff, fuzz_disk_image: images at the size cap of 64 MiB
//   of pixels (8192 x 8192 grey, 4096 x 4096 RGBA), and an RGBA PNG of
//   8192 x 8192 past it (made here, since the writers refuse it), which a
//   reader must refuse at its header.
// - fuzz_collection_body: bodies whose unreadable bitmaps make boards just
//   under the 64 MiB board bound and just over it; the generator checks that
//   the reader takes the one and refuses the other.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../terrain/MeshFixture.h"
#include "codex/Archive.h"
#include "codex/TagHeader.h"
#include "images/Collection.h"
#include "images/Image.h"
#include "images/ImageStream.h"
#include "images/PngCodec.h"
#include "images/TiffCodec.h"
#include "terrain/DetailBitReader.h"
#include "terrain/DetailImage.h"
#include "terrain/RiceParameterTable.h"
#include "terrain/TerrainMesh.h"

namespace {

std::string g_folder;
int g_failures = 0;

void Fail(const std::string& what) {
  std::fprintf(stderr, "make_fuzz_seeds: %s\n", what.c_str());
  ++g_failures;
}

void Save(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path folder = std::filesystem::path(g_folder) / target;
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write " + (folder / name).string());
}

// The bytes a writer put into a temporary file.
template <typename Write>
std::vector<uint8_t> Written(Write write) {
  FILE* f = std::tmpfile();
  if (!f) return {};
  std::vector<uint8_t> bytes;
  if (write(f)) {
    bytes.resize(static_cast<size_t>(std::ftell(f)));
    std::rewind(f);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
  }
  std::fclose(f);
  return bytes;
}

uint32_t Hash(uint32_t x, uint32_t y, uint32_t c) {
  uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ c * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  return h ^ h >> 12;
}

// ---------------------------------------------------------------- detail images

// Noise whose size changes from block to block (0, then 1 to 128), so that
// the blocks between them take every Rice parameter.
int Noise(int x, int y, int c) {
  const int step = (x / kDetailBlockSize + 2 * (y / kDetailBlockSize) + c) % 9;
  return step == 0 ? 0 : static_cast<int>(Hash(uint32_t(x), uint32_t(y), uint32_t(c)) % (1u << (step - 1)));
}

int Ramp(int x, int y) { return (3 * x + 2 * y) & 255; }

enum class Kind {
  kSmooth0,
  kSmooth1,
  kSmooth2,
  kNoise,
  kGreyOverColour,
  kColourOverGrey,
  kBands,
  kGrey,
  kFlat0OverGrey,
  kFlat1OverGrey,
  kFlat2OverGrey
};
const char* const kKindNames[] = {"smooth0", "smooth1",     "smooth2", "noise",           "grey_over_colour",
                                  "colour_over_grey", "bands", "grey", "flat0_over_grey", "flat1_over_grey", "flat2_over_grey"};

std::vector<uint8_t> DetailPixels(Kind kind, int w, int h) {
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
      const int grey = (Ramp(x, y) + Noise(x, y, 0)) & 255;
      bool greyHere = false;
      switch (kind) {
        case Kind::kSmooth0:
        case Kind::kSmooth1:
        case Kind::kSmooth2: {
          // One channel a smooth ramp, the others noisy: that channel is
          // the cheapest base.
          const int smooth = static_cast<int>(kind);
          for (int c = 0; c < 3; ++c) p[c] = uint8_t((Ramp(x, y) + (c == smooth ? 0 : Noise(x, y, c))) & 255);
          continue;
        }
        case Kind::kNoise:
          for (int c = 0; c < 3; ++c) p[c] = uint8_t((Ramp(x, y) + Noise(x, y, c)) & 255);
          continue;
        case Kind::kFlat0OverGrey:
        case Kind::kFlat1OverGrey:
        case Kind::kFlat2OverGrey: {
          // Above, channel A (0, 1 or 2) is 0 throughout, the cheapest base
          // (the first row always takes channel 0 as its base, so only
          // with A 0 do the first row's blocks go without base codes);
          // from block column to block column the two others take turns
          // being noisy: A's slot has no codes, slot 1, slot 2 or both
          // have. A noisy channel is 0 in the last column of each block,
          // so that a quiet block's pixels are predicted from zeros alone.
          // Below, grey rows.
          if (y >= h / 3) {
            greyHere = true;
            break;
          }
          const int a = static_cast<int>(kind) - static_cast<int>(Kind::kFlat0OverGrey), c1 = (a + 2) % 3,
                    c2 = (a + 1) % 3;
          const int turn = (x / kDetailBlockSize) % 3;
          const bool edge = x % kDetailBlockSize == kDetailBlockSize - 1;
          p[a] = 0;
          p[c1] = turn != 1 && !edge ? uint8_t(1 + Hash(uint32_t(x), uint32_t(y), 1) % 96) : 0;
          p[c2] = turn != 0 && !edge ? uint8_t(1 + Hash(uint32_t(x), uint32_t(y), 2) % 96) : 0;
          continue;
        }
        case Kind::kGreyOverColour: greyHere = y >= h / 3; break;
        case Kind::kColourOverGrey: greyHere = y < h / 3; break;
        case Kind::kBands: greyHere = (y / kDetailBlockSize) % 3 != 1; break;
        case Kind::kGrey: greyHere = true; break;
      }
      if (greyHere) {
        // Grey throughout; on the left of the grey image a flat field,
        // whose blocks have no codes at all.
        p[0] = p[1] = p[2] = kind == Kind::kGrey && x < 2 * kDetailBlockSize ? 77 : uint8_t(grey);
      } else {
        for (int c = 0; c < 3; ++c) p[c] = uint8_t((grey + 40 * c + Noise(x, y, c + 1)) & 255);
      }
    }
  }
  return rgb;
}

// What a stream holds, for the checks: its predictor and, for each block
// row, its parameters, whether slots 1 and 2 are all zero and which sets of
// slots its blocks code (bit s for slot s).
struct StreamFacts {
  int predictor = -1;
  std::set<int> parameters[3];
  std::vector<bool> zeroDifferences;
  std::vector<std::set<int>> coded;
};

StreamFacts ReadFacts(const std::vector<uint8_t>& container, int w, int h) {
  StreamFacts facts;
  std::vector<uint32_t> words((container.size() - 4) / 4);
  for (size_t i = 0; i < words.size(); ++i) {
    const uint8_t* b = &container[4 + 4 * i];
    words[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  DetailBitReader reader(words.data(), words.size());
  uint32_t start = 0;
  if (!reader.readBits(26, &start)) return facts;
  facts.predictor = static_cast<int>(start & 3);
  const RiceParameterTable table(w, h);
  for (int br = 0; br < table.blockRows; ++br) {
    bool zero = true;
    std::set<int> coded;
    for (int bc = 0; bc < table.blockColumns; ++bc) {
      int slots = 0;
      for (int slot = 0; slot < 3; ++slot) {
        uint32_t k = 0;
        if (!reader.readBits(3, &k)) return facts;
        facts.parameters[slot].insert(static_cast<int>(k));
        if (slot > 0) zero &= k == kDetailAllZero;
        if (k != kDetailAllZero) slots |= 1 << slot;
      }
      coded.insert(slots);
    }
    facts.zeroDifferences.push_back(zero);
    facts.coded.push_back(coded);
  }
  return facts;
}

// Whether the decoder restores some rows of the image as a grey group: it
// walks the rows below the first in groups of 24 grey rows where their
// block rows have no differences and the row above is grey, else of 16.
bool HasGreyGroup(const std::vector<uint8_t>& rgb, int w, int h, const StreamFacts& facts) {
  bool greyAbove = false;
  for (int y0 = 1, rows = 0; y0 < h; y0 += rows) {
    rows = std::min(24, h - y0);
    bool grey = true;
    for (int br = y0 / kDetailBlockSize; br <= (y0 + rows - 1) / kDetailBlockSize; ++br)
      grey &= facts.zeroDifferences[size_t(br)];
    if (!greyAbove) {
      for (int x = 0; grey && x < w; ++x) {
        const uint8_t* p = &rgb[(size_t(y0 - 1) * w + x) * 3];
        grey = p[0] == p[1] && p[1] == p[2];
      }
    }
    if (grey) return true;
    rows = std::min(16, h - y0);
    greyAbove = false;
  }
  return false;
}

void WriteDetailSeeds() {
  // Wider than one chunk of 64 steps; taller than 1 + 2 x 24 rows (the
  // first row, then grey groups) and 1 + 3 x 16 (groups of three channels);
  // odd widths leave pixels after the last four.
  const int sizes[][2] = {{70, 57}, {131, 50}, {9, 75}};
  std::set<int> predictors, parameters[3], greyGroupPredictors;
  // The sets of slots coded by blocks of the first block row (its first row
  // is decoded a slot at a time, the rows below it three slots a pixel) and
  // of the block rows below it.
  std::set<int> codedFirst, codedBelow;
  bool greyAfterColour = false, colourAfterGrey = false;
  for (const auto& size : sizes) {
    const int w = size[0], h = size[1];
    for (int k = 0; k <= static_cast<int>(Kind::kFlat2OverGrey); ++k) {
      const std::vector<uint8_t> rgb = DetailPixels(static_cast<Kind>(k), w, h);
      const std::string name = std::string(kKindNames[k]) + "_" + std::to_string(w) + "x" + std::to_string(h);
      const std::vector<uint8_t> container =
          Written([&](FILE* f) { return WriteDetailImage(rgb.data(), w, h, f) != 0; });
      if (container.size() < 8) {
        Fail("the detail image " + name + " was not written");
        continue;
      }
      Save("fuzz_detail_image", name, container);
      // The 'dtex' body: the four header words, then the same container.
      std::vector<uint8_t> body(16, 0);
      for (int i = 0; i < 4; ++i) {
        body[i] = uint8_t(uint32_t(w) >> (24 - 8 * i));
        body[4 + i] = uint8_t(uint32_t(h) >> (24 - 8 * i));
      }
      body.insert(body.end(), container.begin(), container.end());
      Save("fuzz_dtex_body", name, body);

      const StreamFacts facts = ReadFacts(container, w, h);
      predictors.insert(facts.predictor);
      if (k <= static_cast<int>(Kind::kSmooth2) && facts.predictor != k)
        Fail(name + " was written under predictor " + std::to_string(facts.predictor));
      for (int slot = 0; slot < 3; ++slot) parameters[slot].insert(facts.parameters[slot].begin(), facts.parameters[slot].end());
      for (size_t br = 1; br < facts.zeroDifferences.size(); ++br) {
        greyAfterColour |= facts.zeroDifferences[br] && !facts.zeroDifferences[br - 1];
        colourAfterGrey |= !facts.zeroDifferences[br] && facts.zeroDifferences[br - 1];
      }
      if (HasGreyGroup(rgb, w, h, facts)) greyGroupPredictors.insert(facts.predictor);
      for (size_t br = 0; br < facts.coded.size(); ++br)
        (br == 0 ? codedFirst : codedBelow).insert(facts.coded[br].begin(), facts.coded[br].end());
    }
  }
  if (predictors.size() != 3) Fail("the detail images do not use every predictor");
  for (int slot = 0; slot < 3; ++slot)
    if (parameters[slot].size() != 8) Fail("slot " + std::to_string(slot) + " misses a Rice parameter");
  if (!greyAfterColour || !colourAfterGrey) Fail("the detail images do not put grey rows over colour and back");
  if (greyGroupPredictors.size() != 3) Fail("the detail images do not restore grey row groups under every predictor");
  for (int slots : {2, 4, 6}) {
    if (!codedFirst.count(slots) || !codedBelow.count(slots))
      Fail("no block codes slots " + std::to_string(slots) + " without the base slot, in the first block row and below");
  }
}

// ---------------------------------------------------------------- archives

// count entries over tags of six groups, `tags` ids each, so that entry i
// and entry i + 6 x tags name the same tag; meshes get mesh records.
void WriteArchiveSeed(const std::string& name, uint16_t type, int count, uint32_t tags) {
  const uint32_t groups[] = {MakeFourCC("text"), MakeFourCC("scri"), MakeFourCC(".256"),
                             MakeFourCC("mesh"), MakeFourCC("soun"), MakeFourCC("dtex")};
  std::vector<TagHeader> rows(static_cast<size_t>(count));
  std::vector<ArchiveMeshRecord> meshes;
  std::set<uint32_t> meshIds;
  for (int i = 0; i < count; ++i) {
    TagHeader& h = rows[size_t(i)];
    std::memset(&h, 0, sizeof h);
    h.group = groups[i % 6];
    h.tagId = 0x66000000u + uint32_t(i / 6) % tags;
    std::snprintf(h.name, sizeof h.name, "entry %d of tag %u", i, unsigned(h.tagId & 0xFFFF));
    h.identifier = uint16_t(i % 3);
    h.flags = uint8_t(i % 2);
    h.version = uint16_t(1 + i % 4);
    h.size = uint32_t(i % 7);  // some entries hold no bytes
    h.signature = kTagSignature;
    if (h.group == MakeFourCC("mesh") && meshIds.insert(h.tagId).second) meshes.push_back(ArchiveMeshRecordOf(h));
  }
  const uint32_t tableStart = kArchiveHeaderSize + kArchiveMeshRecordSize * uint32_t(meshes.size());
  uint32_t at = tableStart + kTagHeaderSize * uint32_t(count);
  for (TagHeader& h : rows) h.dataOffset = at, at += h.size;
  const std::vector<uint8_t> bytes = Written([&](FILE* f) {
    ArchiveHeader header;
    std::memset(&header, 0, sizeof header);
    header.type = type;
    header.version = 1;
    std::snprintf(header.name, sizeof header.name, "%s", name.c_str());
    header.meshCount = uint16_t(meshes.size());
    header.entryCount = uint16_t(count);
    header.totalSize = at;
    header.signature = kArchiveSignature;
    if (WriteArchiveHeader(&header, f) == 0) return false;
    if (!meshes.empty() && WriteArchiveMeshRecords(meshes.data(), f, uint32_t(meshes.size())) == 0) return false;
    if (WriteTagHeaders(rows.data(), f, uint32_t(rows.size())) == 0) return false;
    for (const TagHeader& h : rows)
      for (uint32_t b = 0; b < h.size; ++b) std::fputc(int((h.tagId + b) & 255), f);
    return std::ftell(f) == long(at);
  });
  if (bytes.empty()) Fail("the archive " + name + " was not written");
  Save("fuzz_archive", name, bytes);
}

// ---------------------------------------------------------------- meshes

struct MeshSeed {
  const char* name;
  int columns, rows;
  bool liquid;
  int detail;  // 0 none, 1 painted by vertex, 2 by triangle, 3 both
};

void WriteMeshSeeds() {
  const MeshSeed seeds[] = {
      {"flat_no_detail", 1, 1, false, 0},
      {"hills_liquid_vertex_detail", 2, 1, true, 1},
      {"triangles_painted", 1, 1, false, 2},
      {"liquid_everywhere_mixed", 2, 2, true, 3},
      {"tall_strip", 1, 3, true, 3},
  };
  for (const MeshSeed& s : seeds) {
    meshfixture::MeshSpec spec;
    spec.chunkColumns = s.columns;
    spec.chunkRows = s.rows;
    spec.height = [](int c, int r) {
      return int16_t(600 * std::sin(c * 0.21) + 400 * std::cos(r * 0.17));
    };
    const bool everywhere = s.columns * s.rows == 4;
    if (s.liquid) {
      spec.flags = [everywhere](int c, int r) -> uint16_t {
        const bool wet = everywhere || (c + r) % 11 < 6;
        return wet ? uint16_t(TerrainFlags::kFirstLiquid | TerrainFlags::kSecondLiquid) : 0;
      };
      spec.liquid = [](int c, int) { return int16_t(100 + c); };
    }
    const std::vector<uint8_t> body = meshfixture::MeshBody(spec);
    std::vector<uint8_t> bytes = {uint8_t(body.size() >> 24), uint8_t(body.size() >> 16), uint8_t(body.size() >> 8),
                                  uint8_t(body.size())};
    bytes.insert(bytes.end(), body.begin(), body.end());
    if (s.detail) {
      // The vertex layer, then the triangle layer (two bytes a cell): slots
      // in patches, so that some triangles have one slot at every corner.
      const int columns = s.columns * 32, rows = s.rows * 32;
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
          bytes.push_back(s.detail & 1 ? uint8_t((c / 5 + r / 3) % 4 + ((c * r) % 13 == 0 ? 9 : 0)) : 0);
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
          for (int t = 0; t < 2; ++t)
            bytes.push_back(s.detail & 2 && (c + 2 * r + t) % 5 < 2 ? uint8_t(1 + (c / 4 + t) % 6) : 0);
    }
    Save("fuzz_mesh_batches", s.name, bytes);
  }
}

// ---------------------------------------------------------------- images at the cap

// An image of 64 MiB of pixels, each byte its position over 2^14.
std::vector<uint8_t> CapImage(uint32_t side, PixelFormat format, ImageError (*write)(ImageStream&, const Image&)) {
  Image image;
  if (!image.allocate(side, side, format, nullptr)) return {};
  for (size_t i = 0; i < image.byteSize(); ++i) image.pixels[i] = uint8_t(i >> 14);
  std::vector<uint8_t> bytes;
  MemoryImageStream out(&bytes);
  if (write(out, image) != ImageError::None) bytes.clear();
  return bytes;
}

void PutChunk(std::vector<uint8_t>* png, const char* type, const std::vector<uint8_t>& data) {
  const uint32_t n = uint32_t(data.size());
  for (int s : {24, 16, 8, 0}) png->push_back(uint8_t(n >> s));
  const size_t at = png->size();
  png->insert(png->end(), type, type + 4);
  png->insert(png->end(), data.begin(), data.end());
  const uint32_t crc = uint32_t(crc32(0, png->data() + at, uInt(png->size() - at)));
  for (int s : {24, 16, 8, 0}) png->push_back(uint8_t(crc >> s));
}

// An RGBA PNG of 8192 x 8192 zero pixels (256 MiB decoded, about 261 KB),
// its rows deflated one at a time.
std::vector<uint8_t> PngPastTheCap() {
  const uint32_t side = 8192;
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  for (uint32_t v : {side, side})
    for (int s : {24, 16, 8, 0}) ihdr.push_back(uint8_t(v >> s));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  PutChunk(&png, "IHDR", ihdr);
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) return {};
  std::vector<uint8_t> row(1 + size_t(side) * 4, 0), idat, out(1 << 16);
  for (uint32_t y = 0; y <= side; ++y) {
    const bool last = y == side;
    z.next_in = last ? nullptr : row.data();
    z.avail_in = last ? 0 : uInt(row.size());
    int result;
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      idat.insert(idat.end(), out.data(), out.data() + (out.size() - z.avail_out));
    } while (z.avail_out == 0 || (last && result != Z_STREAM_END));
  }
  deflateEnd(&z);
  PutChunk(&png, "IDAT", idat);
  PutChunk(&png, "IEND", {});
  return png;
}

void WriteImageSeeds() {
  const struct {
    const char* name;
    uint32_t side;
    PixelFormat format;
  } atCap[] = {{"grey_8192x8192", 8192, kFormatAlpha}, {"rgba_4096x4096", 4096, kFormatRGBA}};
  for (const auto& image : atCap) {
    const std::vector<uint8_t> png = CapImage(image.side, image.format, WritePng),
                               tiff = CapImage(image.side, image.format, WriteTiff);
    if (png.empty() || tiff.empty()) Fail(std::string(image.name) + " was not written");
    for (const char* target : {"fuzz_png", "fuzz_disk_image"}) Save(target, std::string(image.name) + ".png", png);
    for (const char* target : {"fuzz_tiff", "fuzz_disk_image"})
      Save(target, std::string(image.name) + "_deflate.tiff", tiff);
  }
  const std::vector<uint8_t> past = PngPastTheCap();
  if (past.empty()) Fail("the image past the cap was not written");
  for (const char* target : {"fuzz_png", "fuzz_disk_image"}) Save(target, "rgba_8192x8192.png", past);
}

// ---------------------------------------------------------------- collection boards

void PutBE32(std::vector<uint8_t>* v, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*v)[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// A '.256' body of one grey colour table and `boards` bitmap entries whose
// data lie outside the body, so that each becomes a 256 x 256 board of
// 66,608 bytes: the header's colour-table and bitmap lists (count, offset,
// size), then the table, then the entries.
std::vector<uint8_t> BoardsBody(uint32_t boards) {
  const uint32_t base = 320, tableSize = 2080, entrySize = 128;
  std::vector<uint8_t> body(base + tableSize + size_t(boards) * entrySize, 0);
  PutBE32(&body, 64, 1);
  PutBE32(&body, 68, 0);
  PutBE32(&body, 72, tableSize);
  PutBE32(&body, 96, boards);
  PutBE32(&body, 100, tableSize);
  PutBE32(&body, 104, boards * entrySize);
  PutBE32(&body, 248, base);
  PutBE32(&body, 252, tableSize + boards * entrySize);
  PutBE32(&body, base, 256);
  for (uint32_t i = 0; i < 256; ++i)
    for (uint32_t c = 0; c < 3; ++c) {
      body[base + 32 + 6 * i + 2 * c] = uint8_t(i);  // channel i << 8
    }
  for (uint32_t i = 0; i < boards; ++i) {
    const size_t at = base + tableSize + size_t(i) * entrySize;
    body[at] = 'b';
    body[at + 1] = 'm';
    PutBE32(&body, at + 64, 0xFFFFFF00u);  // data offset past any body
    PutBE32(&body, at + 68, 16);
  }
  return body;
}

void WriteBoardSeeds() {
  // 1007 boards take 67,074,256 bytes, 1008 take 67,140,864: the bound is
  // 64 MiB (67,108,864 bytes).
  const struct {
    const char* name;
    uint32_t boards;
    CollectionError expected;
  } seeds[] = {{"boards_1007_under_the_bound", 1007, CollectionError::kNone},
               {"boards_1008_over_the_bound", 1008, CollectionError::kTooManyBoards}};
  for (const auto& seed : seeds) {
    const std::vector<uint8_t> body = BoardsBody(seed.boards);
    Collection collection;
    const CollectionError read = collection.readBody(body.data(), body.size(), "seed", 6, true);
    if (read != seed.expected)
      Fail(std::string(seed.name) + " was read as " + CollectionErrorName(read) + ", not " +
           CollectionErrorName(seed.expected));
    std::vector<uint8_t> input = {1};  // the target's first byte: read the bitmaps
    input.insert(input.end(), body.begin(), body.end());
    Save("fuzz_collection_body", seed.name, input);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
    return 2;
  }
  g_folder = argv[1];
  WriteDetailSeeds();
  WriteArchiveSeed("plugin_300_shared.vdat", kArchivePlugin, 300, 40);
  WriteArchiveSeed("addon_520_shared.vdat", kArchiveAddOn, 520, 17);
  WriteArchiveSeed("patch_260_own.vdat", kArchivePatch, 260, 1000);
  WriteMeshSeeds();
  WriteImageSeeds();
  WriteBoardSeeds();
  return g_failures == 0 ? 0 : 1;
}
