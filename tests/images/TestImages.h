// Helpers shared by the image tests: files, CRCs, RGB views and byte
// builders for hand-assembled BMP, PNG and TIFF fixtures.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "images/Bitmap.h"
#include "images/Image.h"

inline std::string FixturePath(const std::string& name) { return std::string(VARN_TEST_FIXTURES) + "/" + name; }

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline uint32_t Crc(const std::vector<uint8_t>& bytes) {
  return static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

inline bool HaveImageMagick() { return std::system("convert -version > /dev/null 2>&1") == 0; }

// The squared distance between two colours.
inline uint32_t Distance(const RgbColor& a, const RgbColor& b) {
  const int32_t dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

// Entry i = (i, 255 - i, i / 2): 256 different colours.
inline ColorTable DistinctTable() {
  ColorTable t;
  for (uint32_t i = 0; i < 256; ++i)
    t.entries[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)};
  return t;
}

// A bitmap's pixels as (alpha, index) pairs.
inline std::vector<uint8_t> Decode(const Bitmap* b) {
  std::vector<uint8_t> pairs;
  EXPECT_TRUE(b->decodePixels(&pairs));
  return pairs;
}

// The image as 8-bit RGB the way a viewer shows it: grey as (g, g, g),
// indices through the palette, alpha dropped.
inline std::vector<uint8_t> ViewRgb(const Image& image) {
  std::vector<uint8_t> out;
  uint64_t n = static_cast<uint64_t>(image.width) * image.height;
  for (uint64_t i = 0; i < n; ++i) {
    switch (image.format) {
      case kFormatAlpha: out.insert(out.end(), 3, image.pixels[i]); break;
      case kFormatColorIndex: {
        const RgbColor& c = image.palette->entries[image.pixels[i]];
        out.insert(out.end(), {c.red, c.green, c.blue});
        break;
      }
      case kFormatRGB: out.insert(out.end(), image.pixels + i * 3, image.pixels + i * 3 + 3); break;
      case kFormatRGBA: out.insert(out.end(), image.pixels + i * 4, image.pixels + i * 4 + 3); break;
    }
  }
  return out;
}

inline std::vector<uint8_t> AlphaChannel(const Image& image) {
  std::vector<uint8_t> out;
  uint64_t n = static_cast<uint64_t>(image.width) * image.height;
  for (uint64_t i = 0; i < n; ++i) out.push_back(image.pixels[i * 4 + 3]);
  return out;
}

// Seeded random pixels (and a random palette for indexed images).
inline Image RandomImage(uint32_t w, uint32_t h, PixelFormat format, uint32_t seed, uint32_t paletteCount = 256) {
  std::mt19937 rng(seed);
  Image image;
  image.allocate(w, h, format, nullptr);
  for (uint64_t i = 0; i < image.byteSize(); ++i) image.pixels[i] = static_cast<uint8_t>(rng());
  if (format == kFormatColorIndex) {
    std::vector<uint8_t> rgb(768);
    for (auto& b : rgb) b = static_cast<uint8_t>(rng());
    image.setPalette(paletteCount, rgb.data(), false);
    for (uint64_t i = 0; i < image.byteSize(); ++i) image.pixels[i] = static_cast<uint8_t>(image.pixels[i] % paletteCount);
  }
  return image;
}

inline void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
inline void PutBE32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 3; i >= 0; --i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// The fields of a BMP header, written by hand from the byte layout.
struct BmpFields {
  uint32_t headerSize = 40;
  int32_t width = 2;
  int32_t height = 2;
  uint16_t planes = 1;
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  uint32_t colorsImportant = 0;
};

// File header, information header (padded to headerSize), then extra bytes.
inline std::vector<uint8_t> BmpBytes(const BmpFields& f, const std::vector<uint8_t>& rest) {
  std::vector<uint8_t> v = {'B', 'M'};
  Put32(v, 0);
  Put32(v, 0);
  Put32(v, 0);  // data offset: not used by the reader
  Put32(v, f.headerSize);
  Put32(v, static_cast<uint32_t>(f.width));
  Put32(v, static_cast<uint32_t>(f.height));
  Put16(v, f.planes);
  Put16(v, f.bits);
  Put32(v, f.compression);
  Put32(v, 0);
  Put32(v, 0);
  Put32(v, 0);
  Put32(v, f.colorsUsed);
  Put32(v, f.colorsImportant);
  if (f.headerSize > 40 && f.headerSize < 4096) v.resize(14 + f.headerSize, 0);
  v.insert(v.end(), rest.begin(), rest.end());
  return v;
}

// One PNG chunk with its CRC.
inline void PngChunk(std::vector<uint8_t>& v, const char type[5], const std::vector<uint8_t>& data) {
  PutBE32(v, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  v.insert(v.end(), body.begin(), body.end());
  PutBE32(v, Crc(body));
}

// A PNG of the given header whose IDAT holds the zlib-compressed raw rows.
inline std::vector<uint8_t> PngBytes(uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType,
                                     const std::vector<uint8_t>& raw, const std::vector<uint8_t>& palette = {}) {
  std::vector<uint8_t> v = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  PutBE32(ihdr, w);
  PutBE32(ihdr, h);
  ihdr.insert(ihdr.end(), {depth, colorType, 0, 0, 0});
  PngChunk(v, "IHDR", ihdr);
  if (!palette.empty()) PngChunk(v, "PLTE", palette);
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> z(size);
  compress(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  z.resize(size);
  PngChunk(v, "IDAT", z);
  PngChunk(v, "IEND", {});
  return v;
}

// A little-endian TIFF with one IFD of SHORT/LONG entries (tag, type, count,
// value; values fit in 4 bytes) followed by the strip data at offset 8.
struct TiffEntry {
  uint16_t tag;
  uint16_t type;  // 3 SHORT, 4 LONG
  uint32_t count;
  uint32_t value;
};
inline std::vector<uint8_t> TiffBytes(std::vector<TiffEntry> entries, const std::vector<uint8_t>& strip) {
  std::vector<uint8_t> v = {'I', 'I', 42, 0};
  uint32_t ifd = 8 + static_cast<uint32_t>(strip.size());
  ifd += ifd & 1;
  Put32(v, ifd);
  v.insert(v.end(), strip.begin(), strip.end());
  if (v.size() & 1) v.push_back(0);
  Put16(v, static_cast<uint32_t>(entries.size()));
  for (const TiffEntry& e : entries) {
    Put16(v, e.tag);
    Put16(v, e.type);
    Put32(v, e.count);
    if (e.type == 3 && e.count == 1) {
      Put16(v, e.value);
      Put16(v, 0);
    } else {
      Put32(v, e.value);
    }
  }
  Put32(v, 0);
  return v;
}
