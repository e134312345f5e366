/*
 * Turns decoded pixels into the stored body form plus a visibility mask, and decodes them again
 * through the codec functions. The alpha edits decode to pairs, change them and re-encode, so
 * data, mask and flags are rebuilt together. Format 2 stores (alpha, index) pairs, either raw or
 * as RLE rows; format 8 stores a shaded stream.
 */
#include "images/Bitmap.h"

#include <utility>
#include <vector>

#include "images/BitmapCodec.h"

void Bitmap::encode(const uint8_t* pixels, int w, int h, uint16_t format) {
  if (format == kIndexAlphaFormat) {
    encodeIndexAlpha(pixels, w, h);
  } else if (format == kShadedFormat) {
    encodeShaded(pixels, w, h);
  }
}

void Bitmap::encodeIndexAlpha(const uint8_t* pairs, int w, int h) {
  const bool partial = buildMask(pairs, 255, 2, w, h);
  bitmapFormat = kIndexAlphaFormat;
  width = static_cast<int16_t>(w);
  height = static_cast<int16_t>(h);
  // 0x40 is set on every encode, which matches the padding EncodeRleRows is asked for. 0x10
  // follows whether some alpha is partial, and that also chooses one or two stored bytes per
  // pixel.
  flags = static_cast<uint16_t>((partial ? (flags | kBitmapPartialAlpha) : (flags & ~kBitmapPartialAlpha)) |
                                kBitmapPadded);
  if (flags & kBitmapRle) {
    data = EncodeRleRows(pairs, w, h, partial, true);
    return;
  }
  const size_t count = (w > 0 && h > 0) ? static_cast<size_t>(w) * static_cast<size_t>(h) : 0;
  std::vector<uint8_t> bytes;
  bytes.reserve(count * (partial ? 2 : 1));
  for (size_t i = 0; i < count; ++i) {
    const uint8_t alpha = pairs[i * 2];
    const uint8_t index = pairs[i * 2 + 1];
    if (partial) {
      // Alpha is kept as a 4-bit transparency level. Alpha 128 stores 15 - 8 = 7, which decodes to
      // 255 - 17 * 7 = 136; alpha 255 stores 0 and alpha 0 stores 15.
      bytes.push_back(static_cast<uint8_t>(15 - (alpha >> 4)));
      bytes.push_back(index);
    } else {
      // Without partial alpha, a transparent pixel stores index 0 and an opaque one stores its
      // index.
      bytes.push_back(alpha ? index : 0);
    }
  }
  data = std::move(bytes);
}

void Bitmap::encodeShaded(const uint8_t* pixels, int w, int h) {
  // The mask of a shaded pixel comes from the low five bits of its byte 3; the partial result is
  // not used here.
  buildMask(pixels + 3, 31, 8, w, h);
  width = static_cast<int16_t>(w);
  height = static_cast<int16_t>(h);
  bitmapFormat = kShadedFormat;
  const size_t count = (w > 0 && h > 0) ? static_cast<size_t>(w) * static_cast<size_t>(h) : 0;
  data = EncodeShadedStream(pixels, static_cast<uint32_t>(count));
}

bool Bitmap::buildMask(const uint8_t* pixels, uint8_t full, uint32_t stride, int w, int h) {
  const size_t count = (w > 0 && h > 0) ? static_cast<size_t>(w) * static_cast<size_t>(h) : 0;
  std::vector<uint32_t> bits((count + 31) / 32, 0);
  bool partial = false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t v = pixels[i * stride] & full;
    if (v) {
      bits[i / 32] |= 1u << (i % 32);
      if (v != full) partial = true;
    }
  }
  mask = std::move(bits);
  return partial;
}

bool Bitmap::decodePixels(std::vector<uint8_t>* pairs) const {
  if (bitmapFormat != kIndexAlphaFormat || width <= 0 || height <= 0) {
    pairs->clear();
    return false;
  }
  pairs->assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 2, 0);
  return DecodeIndexAlphaData(data.data(), data.size(), width, height, flags, nullptr, pairs->data()) ==
         BitmapError::kNone;
}

void Bitmap::decodeAnyPixels(std::vector<uint8_t>* out) const {
  const size_t count = (width > 0 && height > 0) ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
  // bitmapFormat doubles as bytes per pixel; for other format values the buffer is sized but left
  // zero.
  out->assign(count * bitmapFormat, 0);
  if (count == 0) return;
  if (bitmapFormat == kIndexAlphaFormat) {
    if (DecodeIndexAlphaData(data.data(), data.size(), width, height, flags, nullptr, out->data()) !=
        BitmapError::kNone) {
      // A failed decode may have filled part of the buffer, so it is zeroed again and no
      // half-decoded pixels remain.
      out->assign(out->size(), 0);
    }
  } else if (bitmapFormat == kShadedFormat) {
    DecodeShadedStream(data.data(), data.size(), out->data(), static_cast<uint32_t>(count));
  }
}

void Bitmap::removeAlpha() {
  if (bitmapFormat != kIndexAlphaFormat || !(flags & kBitmapPartialAlpha)) return;
  std::vector<uint8_t> pairs;
  if (!decodePixels(&pairs)) return;
  // The even byte of each pair is its alpha.
  for (size_t i = 0; i < pairs.size(); i += 2) pairs[i] = 255;
  encodeIndexAlpha(pairs.data(), width, height);
  // Re-encoding has already cleared 0x10 because no alpha is partial any more; the
  // alpha-from-table flags are cleared here as well.
  flags &= static_cast<uint16_t>(~(kBitmapAlphaFromTable8 | kBitmapAlphaFromTable16));
}

void Bitmap::setAlphaFromPlane(const uint8_t* grey, uint32_t stride) {
  if (bitmapFormat != kIndexAlphaFormat) return;
  std::vector<uint8_t> pairs;
  if (!decodePixels(&pairs)) return;
  if (stride == 0) stride = static_cast<uint32_t>(width);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // grey is read row by row with its own stride, so a plane with rows wider than the bitmap
      // can be passed.
      pairs[(static_cast<size_t>(y) * width + x) * 2] = grey[static_cast<size_t>(y) * stride + x];
    }
  }
  encodeIndexAlpha(pairs.data(), width, height);
}

uint32_t Bitmap::isVisibleAt(int x, int y) const {
  const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  // Bit i of the mask is in word i / 32 at position i % 32. For a 10-wide bitmap, (3, 2) is i =
  // 23, bit 23 of word 0.
  return mask[i / 32] & (1u << (i % 32));
}
