/*
 * Reads and writes bitmap bodies: a big-endian header, an optional row table and the encoded
 * pixels, and converts the two pixel encodings they use. ReadBitmapBody checks the header, decodes
 * the stored pixels with DecodeIndexAlphaData or DecodeShadedStream, then re-encodes them through
 * Bitmap. The data kept in memory are therefore what Bitmap's encoders produced. WriteBitmapBody
 * writes a header and a zeroed row table in front of those data. EncodeRleRows and
 * EncodeShadedStream produce the layouts the two decoders read.
 */
#include "images/BitmapCodec.h"

#include <algorithm>
#include <cstring>

#include "images/Image.h"

// Every image file fits a bitmap: the most pixels a file may have are those
// of one byte each.
static_assert(kMaxImageFileBytes <= kMaxBitmapPixels, "an image file is never larger than a bitmap may be");

namespace {

// Values in the bodies are big-endian: the bytes 01 02 read as 0x0102.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

void AppendU16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v >> 8));
  out->push_back(static_cast<uint8_t>(v));
}

// One stored pixel of b bytes at s becomes an (alpha, index) pair at d.
void DecodeStoredPixel(const uint8_t* s, uint32_t b, uint16_t flags, const ColorTableRecord* colorTable,
                       uint8_t* d) {
  if (b == 2) {
    // Two-byte pixels keep a transparency level in the low nibble of byte 0: level 0 gives alpha
    // 255, level 15 gives alpha 0 and level 7 gives alpha 136.
    d[0] = static_cast<uint8_t>(255 - 17 * (s[0] & 15));
    d[1] = s[1];
    return;
  }
  const uint8_t index = s[0];
  d[1] = index;
  // With alpha-from-grey and a colour table, alpha is the high byte of the brightest of the
  // entry's three channels. Otherwise index 0 is transparent and any other index is opaque.
  if ((flags & kBitmapAlphaFromGrey) && colorTable) {
    const Color16& c = colorTable->entries[index];
    d[0] = static_cast<uint8_t>(std::max({c.red, c.green, c.blue}) >> 8);
  } else {
    d[0] = index ? 255 : 0;
  }
}

// Appends one stored pixel of the pair at p.
void AppendStoredPixel(std::vector<uint8_t>* out, const uint8_t* p, bool wide, bool inRun) {
  if (wide) {
    out->push_back(static_cast<uint8_t>(15 - (p[0] >> 4)));
    out->push_back(p[1]);
  } else {
    // inRun writes the index even for alpha 0; outside a run, a transparent pixel is written as
    // index 0.
    out->push_back(inRun || p[0] ? p[1] : 0);
  }
}

// Payload bytes of a shaded pixel: 2, 1, 0, then 6, 5, 4, 7 when byte 2 has bit 0.
void AppendPayload(std::vector<uint8_t>* out, const uint8_t* px) {
  out->push_back(px[2]);
  out->push_back(px[1]);
  out->push_back(px[0]);
  // Bit 0 of byte 2 marks the four extra bytes, so the decoder can tell from the first payload
  // byte whether to read them.
  if (px[2] & 1) {
    out->push_back(px[6]);
    out->push_back(px[5]);
    out->push_back(px[4]);
    out->push_back(px[7]);
  }
}

// A control whose low five bits are 0 or 31 is followed by a run count instead of another control
// byte.
bool EndsRun(uint8_t control) {
  const uint8_t alpha = control & 31;
  return alpha == 0 || alpha == 31;
}

}  // namespace

const char* BitmapErrorName(BitmapError error) {
  switch (error) {
    case BitmapError::kNone: return "none";
    case BitmapError::kBodyTooShort: return "body-too-short";
    case BitmapError::kBadSize: return "bad-size";
    case BitmapError::kBadBytesPerPixel: return "bad-bytes-per-pixel";
    case BitmapError::kBadBitsPerPixel: return "bad-bits-per-pixel";
    case BitmapError::kBadEncoding: return "bad-encoding";
    case BitmapError::kRowTableTruncated: return "row-table-truncated";
    case BitmapError::kNoPixelData: return "no-pixel-data";
    case BitmapError::kTooLarge: return "too-large";
    case BitmapError::kDataTruncated: return "data-truncated";
    case BitmapError::kRunCountTooLarge: return "run-count-too-large";
    case BitmapError::kRunOutOfRow: return "run-out-of-row";
    case BitmapError::kRunsOverlap: return "runs-overlap";
    case BitmapError::kRunPixelsMismatch: return "run-pixels-mismatch";
    case BitmapError::kShadedRunOverflow: return "shaded-run-overflow";
  }
  // Reached only for values outside the enumerators.
  return "unknown";
}

BitmapError DecodeIndexAlphaData(const uint8_t* data, size_t size, int width, int height, uint16_t flags,
                                 const ColorTableRecord* colorTable, uint8_t* out) {
  if (width <= 0 || height <= 0) return BitmapError::kBadSize;
  const uint32_t b = (flags & kBitmapPartialAlpha) ? 2 : 1;
  const uint64_t w = static_cast<uint64_t>(width);
  // The size is computed in 64 bits, so width * height cannot overflow before the limit test.
  const uint64_t pixels = w * static_cast<uint64_t>(height);
  if (pixels > kMaxBitmapPixels) return BitmapError::kTooLarge;

  if (!(flags & kBitmapRle)) {
    // Comparing with size / b rejects short data without multiplying; extra bytes after the last
    // pixel are ignored.
    if (pixels > size / b) return BitmapError::kDataTruncated;
    for (uint64_t i = 0; i < pixels; ++i) DecodeStoredPixel(data + i * b, b, flags, colorTable, out + i * 2);
    return BitmapError::kNone;
  }

  // RLE rows follow one another. Each has a 4-byte header (run count, stored pixel count), then
  // that many start and end column pairs, then the stored pixels. One pad byte follows when 0x40
  // is set and their byte length is odd.
  size_t pos = 0;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = out + static_cast<uint64_t>(y) * w * 2;
    // pos never passes size, so every size - pos check here stays non-negative.
    if (size - pos < 4) return BitmapError::kDataTruncated;
    const uint32_t runCount = ReadU16(data + pos);
    const uint32_t pixelCount = ReadU16(data + pos + 2);
    pos += 4;
    // A row cannot hold more runs or stored pixels than it has columns.
    if (runCount > w || pixelCount > w) return BitmapError::kRunCountTooLarge;
    if (runCount > (size - pos) / 4) return BitmapError::kDataTruncated;
    const uint8_t* runs = data + pos;
    pos += static_cast<size_t>(runCount) * 4;
    const size_t pixelBytes = static_cast<size_t>(pixelCount) * b;
    if (pixelBytes > size - pos) return BitmapError::kDataTruncated;
    const uint8_t* src = data + pos;
    pos += pixelBytes;
    // A missing pad byte after the last row is tolerated.
    if ((flags & kBitmapPadded) && (pixelBytes & 1) && pos < size) ++pos;

    uint32_t x = 0;     // end of the previous run
    uint32_t used = 0;  // stored pixels taken
    for (uint32_t r = 0; r < runCount; ++r) {
      const uint32_t start = ReadU16(runs + r * 4);
      const uint32_t end = ReadU16(runs + r * 4 + 2);
      if (start > end || end > w) return BitmapError::kRunOutOfRow;
      if (start < x) return BitmapError::kRunsOverlap;
      // used never exceeds pixelCount, so this catches a run that claims more pixels than the row
      // stored.
      if (end - start > pixelCount - used) return BitmapError::kRunPixelsMismatch;
      // The gap before each run decodes as alpha 0, index 0.
      std::memset(row + x * 2, 0, (start - x) * 2);
      for (uint32_t i = start; i < end; ++i, ++used) DecodeStoredPixel(src + used * b, b, flags, colorTable, row + i * 2);
      x = end;
    }
    // Leftover stored pixels are also an error, so the counts must match exactly.
    if (used != pixelCount) return BitmapError::kRunPixelsMismatch;
    std::memset(row + x * 2, 0, (w - x) * 2);
  }
  return BitmapError::kNone;
}

BitmapError DecodeShadedStream(const uint8_t* data, size_t size, uint8_t* out, uint32_t pixelCount) {
  // The output is zeroed first, so pixels in empty runs, and those after an error, stay zero.
  std::memset(out, 0, static_cast<size_t>(pixelCount) * 8);
  size_t pos = 0;
  uint32_t produced = 0;
  uint8_t previous = 0;
  // The stream alternates between two modes. In run mode, one byte counts pixels that repeat the
  // previous control byte; otherwise one byte is the control of a single pixel. Decoding starts in
  // run mode with previous control 0, so a stream may begin with a run of empty pixels.
  bool runMode = true;
  auto payload = [&](uint8_t* px) {
    if (size - pos < 3) return false;
    px[2] = data[pos++];
    px[1] = data[pos++];
    px[0] = data[pos++];
    if (px[2] & 1) {
      if (size - pos < 4) return false;
      px[6] = data[pos++];
      px[5] = data[pos++];
      px[4] = data[pos++];
      px[7] = data[pos++];
    }
    return true;
  };
  while (produced < pixelCount) {
    if (pos >= size) return BitmapError::kDataTruncated;
    const uint8_t byte = data[pos++];
    if (runMode) {
      if (byte > pixelCount - produced) return BitmapError::kShadedRunOverflow;
      // Only a run following a control whose low five bits are 31 carries a payload for each
      // pixel. After a control with low bits 0, the run's pixels stay zero.
      if ((previous & 31) == 31) {
        for (uint32_t i = 0; i < byte; ++i) {
          uint8_t* px = out + static_cast<size_t>(produced + i) * 8;
          px[3] = previous;
          if (!payload(px)) return BitmapError::kDataTruncated;
        }
      }
      produced += byte;
      runMode = false;
    } else {
      uint8_t* px = out + static_cast<size_t>(produced) * 8;
      px[3] = byte;
      // A control with low bits 0 carries no payload.
      if ((byte & 31) && !payload(px)) return BitmapError::kDataTruncated;
      ++produced;
      previous = byte;
      // After a partly transparent control, the next byte is another control, not a count.
      runMode = EndsRun(byte);
    }
  }
  return BitmapError::kNone;
}

// Example: controls 00, 00, 00, 1F, 1F, 05. The encoder writes count 3, then control 1F with its
// payload, then count 1 with one payload. It then writes control 05 with its payload and finally
// 00.
std::vector<uint8_t> EncodeShadedStream(const uint8_t* pixels, uint32_t pixelCount) {
  std::vector<uint8_t> out;
  uint32_t i = 0;
  uint8_t previous = 0;
  bool runMode = true;
  while (i < pixelCount) {
    if (runMode) {
      uint32_t n = 0;
      while (n < 255 && i + n < pixelCount && pixels[static_cast<size_t>(i + n) * 8 + 3] == previous) ++n;
      out.push_back(static_cast<uint8_t>(n));
      if ((previous & 31) == 31) {
        for (uint32_t k = 0; k < n; ++k) AppendPayload(&out, pixels + static_cast<size_t>(i + k) * 8);
      }
      i += n;
      runMode = false;
    } else {
      const uint8_t* px = pixels + static_cast<size_t>(i) * 8;
      out.push_back(px[3]);
      if (px[3] & 31) AppendPayload(&out, px);
      previous = px[3];
      runMode = EndsRun(previous);
      ++i;
    }
  }
  // The trailing zero is never read by DecodeShadedStream, which stops once pixelCount pixels
  // exist.
  out.push_back(0);
  return out;
}

std::vector<uint8_t> EncodeRleRows(const uint8_t* pairs, int width, int height, bool wide, bool pad) {
  std::vector<uint8_t> out;
  std::vector<uint16_t> runs;  // start, end pairs of one row
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pairs + static_cast<size_t>(y) * width * 2;
    runs.clear();
    uint32_t pixelCount = 0;
    for (int x = 0; x < width;) {
      // Runs are the longest spans of nonzero alpha. Example: narrow alphas 0, 255, 255, 0, 255
      // give runs (1, 3) and (4, 5) with 3 stored pixels. The row is then 4 + 8 + 3 bytes plus one
      // pad byte.
      if (row[x * 2] == 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < width && row[x * 2] != 0) ++x;
      runs.push_back(static_cast<uint16_t>(start));
      runs.push_back(static_cast<uint16_t>(x));
      pixelCount += static_cast<uint32_t>(x - start);
    }
    AppendU16(&out, static_cast<uint32_t>(runs.size() / 2));
    AppendU16(&out, pixelCount);
    for (uint16_t v : runs) AppendU16(&out, v);
    for (size_t r = 0; r < runs.size(); r += 2) {
      for (int x = runs[r]; x < runs[r + 1]; ++x) AppendStoredPixel(&out, row + x * 2, wide, true);
    }
    // Only one-byte pixels can leave an odd byte count; DecodeIndexAlphaData skips this pad when
    // 0x40 is set.
    if (!wide && pad && (pixelCount & 1)) out.push_back(0);
  }
  return out;
}

std::unique_ptr<Bitmap> ReadBitmapBody(const uint8_t* body, size_t size, const ColorTableRecord* colorTable,
                                       BitmapError* error) {
  BitmapError ignored;
  // err refers to a local when no error pointer is given, so the code below can always assign it.
  BitmapError& err = error ? *error : ignored;
  err = BitmapError::kNone;
  if (size < sizeof(BitmapHeader)) {
    err = BitmapError::kBodyTooShort;
    return nullptr;
  }
  BitmapHeader header;
  ConvertBigEndianStructs(&header, body, 1, CollectionLayout::kBitmapHeader);
  size_t remaining = size - sizeof(BitmapHeader);
  const bool shaded = (header.flags & kBitmapShadedRead) != 0;
  // Without the shaded-read flag, the encoding field is ignored and taken as 0.
  const uint16_t encoding = shaded ? header.encoding : 0;
  if (header.width <= 0 || header.height <= 0) {
    err = BitmapError::kBadSize;
  } else if (header.bytesPerPixelMinus1 > 2) {
    err = BitmapError::kBadBytesPerPixel;
  } else if (!shaded && (header.bitsPerPixel != 8 * (header.bytesPerPixelMinus1 + 1) ||
                         header.bitsPerPixel != ((header.flags & kBitmapPartialAlpha) ? 16 : 8))) {
    err = BitmapError::kBadBitsPerPixel;
  } else if ((shaded && encoding != 1) || encoding > 1) {
    err = BitmapError::kBadEncoding;
  }
  if (err != BitmapError::kNone) return nullptr;

  size_t pos = sizeof(BitmapHeader);
  if (!(header.flags & kBitmapNoRowTable)) {
    // The row table has a 4-byte entry for every row but the first, so a one-row body has none. It
    // is skipped, not read.
    const size_t table = static_cast<size_t>(header.height) * 4 - 4;
    if (table > remaining) {
      err = BitmapError::kRowTableTruncated;
      return nullptr;
    }
    pos += table;
    remaining -= table;
  }
  if (remaining == 0) {
    err = BitmapError::kNoPixelData;
    return nullptr;
  }

  auto bitmap = std::make_unique<Bitmap>();
  bitmap->data.assign(body + pos, body + size);
  // Only the flag bits in this mask are kept from the disk header.
  bitmap->flags = header.flags & 0xC8D4;
  // A request for alpha from grey is recorded as the table flag that matches the pixel width: 16
  // with partial alpha, else 8.
  if (bitmap->flags & kBitmapAlphaFromGrey) {
    bitmap->flags |= (bitmap->flags & kBitmapPartialAlpha) ? kBitmapAlphaFromTable16 : kBitmapAlphaFromTable8;
  }
  const uint64_t pixels = static_cast<uint64_t>(header.width) * static_cast<uint64_t>(header.height);
  if (encoding == 0) {
    bitmap->bitmapFormat = kIndexAlphaFormat;
    const uint64_t b = (bitmap->flags & kBitmapPartialAlpha) ? 2 : 1;
    // Cheap bounds before allocating: raw data hold every pixel, RLE rows at
    // least four bytes each.
    if (pixels > kMaxBitmapPixels) {
      err = BitmapError::kTooLarge;
    } else if ((bitmap->flags & kBitmapRle) ? static_cast<uint64_t>(header.height) > remaining / 4
                                            : pixels > remaining / b) {
      err = BitmapError::kDataTruncated;
    } else {
      // Decoding to pairs and re-encoding replaces the copied disk bytes with Bitmap's own
      // encoding and builds the mask.
      std::vector<uint8_t> pairs(pixels * 2);
      err = DecodeIndexAlphaData(bitmap->data.data(), remaining, header.width, header.height, bitmap->flags,
                                 colorTable, pairs.data());
      if (err == BitmapError::kNone) bitmap->encodeIndexAlpha(pairs.data(), header.width, header.height);
    }
  } else {
    bitmap->bitmapFormat = kShadedFormat;
    // One stream byte yields at most 255 pixels.
    if (pixels > kMaxBitmapPixels) {
      err = BitmapError::kTooLarge;
    } else if (pixels > static_cast<uint64_t>(remaining) * 255) {
      err = BitmapError::kDataTruncated;
    } else {
      std::vector<uint8_t> shadedPixels(pixels * 8);
      err = DecodeShadedStream(bitmap->data.data(), remaining, shadedPixels.data(), static_cast<uint32_t>(pixels));
      if (err == BitmapError::kNone) bitmap->encodeShaded(shadedPixels.data(), header.width, header.height);
    }
  }
  // After a decode error a Bitmap still comes back, empty and 0 by 0, with the error set; only
  // header failures return null.
  if (err != BitmapError::kNone) {
    bitmap->data.clear();
    bitmap->mask.clear();
    bitmap->width = 0;
    bitmap->height = 0;
  }
  // Cleared only after decoding, because DecodeStoredPixel reads this flag to take alpha from the
  // colour table.
  bitmap->flags &= static_cast<uint16_t>(~kBitmapAlphaFromGrey);
  return bitmap;
}

uint32_t WriteBitmapBody(const Bitmap& bitmap, std::vector<uint8_t>* out) {
  // Returns the number of bytes appended; 0 means nothing was written.
  if (bitmap.data.empty() || bitmap.width <= 0 || bitmap.height <= 0) return 0;
  BitmapHeader header{};
  header.width = bitmap.width;
  header.height = bitmap.height;
  const uint16_t w = static_cast<uint16_t>(bitmap.width);
  if (bitmap.bitmapFormat == kIndexAlphaFormat) {
    // The disk-only meanings (no row table, alpha from grey, shaded) never
    // go out on index-and-alpha data: the reader would refuse the body.
    header.flags = bitmap.flags & static_cast<uint16_t>(~(kBitmapNoRowTable | kBitmapAlphaFromTable8 |
                                                          kBitmapAlphaFromTable16 | kBitmapAlphaFromGrey |
                                                          kBitmapShadedRead));
    const bool wide = (bitmap.flags & kBitmapPartialAlpha) != 0;
    header.bytesPerRow = static_cast<uint16_t>(wide ? 2 * w : w);
    header.bitsPerPixel = wide ? 16 : 8;
    header.bytesPerPixelMinus1 = wide ? 1 : 0;
    header.encoding = 0;
  } else if (bitmap.bitmapFormat == kShadedFormat) {
    // The reader requires encoding 1 when the shaded-read flag is set; with no row table, the data
    // follow the header directly.
    header.flags = kBitmapShadedRead | kBitmapNoRowTable;
    header.bytesPerRow = static_cast<uint16_t>(8 * w);
    header.bitsPerPixel = 64;
    header.encoding = 1;
  } else {
    return 0;
  }
  const size_t start = out->size();
  out->resize(start + sizeof(BitmapHeader));
  ConvertBigEndianStructs(out->data() + start, &header, 1, CollectionLayout::kBitmapHeader);
  // The row table is written as zeros; ReadBitmapBody skips it without reading its entries.
  if (!(header.flags & kBitmapNoRowTable)) out->resize(out->size() + static_cast<size_t>(bitmap.height) * 4 - 4, 0);
  out->insert(out->end(), bitmap.data.begin(), bitmap.data.end());
  // The count covers the header, the row table and the data together.
  return static_cast<uint32_t>(out->size() - start);
}
