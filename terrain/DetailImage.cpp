#include "terrain/DetailImage.h"

#include <algorithm>
#include <cstring>

#include "terrain/DetailBitReader.h"
#include "terrain/DetailBitWriter.h"
#include "terrain/RiceParameterTable.h"
#include "terrain/TerrainBytes.h"

namespace {

// The fold of a byte difference: 0, -1, 1, -2, ... -> 0, 1, 2, 3, ...
uint8_t Fold(int v) {
  const int s = static_cast<int8_t>(static_cast<uint8_t>(v & 255));
  return static_cast<uint8_t>(s >= 0 ? 2 * s : -2 * s - 1);
}

int Unfold(uint8_t u) { return (u & 1) ? -((u + 1) / 2) : u / 2; }

// Prediction from two neighbours p, q and the corner r between them.
int Pred(int p, int q, int r) {
  const int hi = std::max(p, q);
  const int lo = std::min(p, q);
  if (r >= hi) return (hi + 7 * lo) >> 3;
  if (r <= lo) return (7 * hi + lo) >> 3;
  return p + q - r;
}

uint8_t Byte(int v) { return static_cast<uint8_t>(v & 255); }

// Channel of residual slot k under base channel a.
int SlotChannel(int a, int k) { return (a - k + 3) % 3; }

uint32_t LoadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void StoreLE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

uint64_t LengthForBits(uint64_t bits) { return 4 * ((bits + 89) / 32); }

bool SizeOk(int width, int height) {
  return width >= 1 && height >= 1 && width <= kDetailImageMaxSide && height <= kDetailImageMaxSide;
}

// Decodes L bytes of little-endian words; returns L + 4 or 0.
int DecodeStream(std::vector<uint8_t>* rgb, int* width, int* height, const uint8_t* bytes, uint32_t length) {
  std::vector<uint32_t> words(length / 4);
  for (size_t i = 0; i < words.size(); ++i) words[i] = LoadLE32(bytes + 4 * i);
  if (!DecodeDetailImage(rgb, width, height, words.data(), words.size())) return 0;
  return static_cast<int>(length) + 4;
}

// The cheapest length check before anything is read: a multiple of 4 within
// what the largest image can need.
bool LengthPlausible(uint32_t length) {
  return length % 4 == 0 && length >= 8 && length <= MaxDetailImageLength(kDetailImageMaxSide, kDetailImageMaxSide);
}

}  // namespace

uint64_t MaxDetailImageLength(int width, int height) {
  const uint64_t blocks = static_cast<uint64_t>((width + 7) / 8) * static_cast<uint64_t>((height + 7) / 8);
  return LengthForBits(9 * blocks + 3 * kMaxDetailCodeBits * static_cast<uint64_t>(width) * static_cast<uint64_t>(height));
}

void ComputeResiduals(const uint8_t* rgb, uint8_t* residuals, int width, int height, int predictor) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t i = (static_cast<size_t>(y) * width + x) * 3;
      const uint8_t* P = rgb + i;
      uint8_t* out = residuals + i;
      if (x == 0 && y == 0) {
        std::memcpy(out, P, 3);
        continue;
      }
      if (y == 0 || x == 0) {
        const uint8_t* N = y == 0 ? P - 3 : P - static_cast<size_t>(width) * 3;
        const int a = y == 0 ? 0 : predictor;
        int d[3];
        for (int c = 0; c < 3; ++c) d[c] = N[c] - P[c];
        out[0] = Fold(d[a]);
        for (int k = 1; k <= 2; ++k) out[k] = Fold(d[a] - d[SlotChannel(a, k)]);
        continue;
      }
      const uint8_t* L = P - 3;
      const uint8_t* A = P - static_cast<size_t>(width) * 3;
      const uint8_t* U = A - 3;
      const int a = predictor;
      out[0] = Fold(Pred(A[a], L[a], U[a]) - P[a]);
      for (int k = 1; k <= 2; ++k) {
        const int c = SlotChannel(a, k);
        out[k] = Fold(Pred(L[a] - L[c], A[a] - A[c], U[a] - U[c]) - (P[a] - P[c]));
      }
    }
  }
}

void RestorePixels(const uint8_t* residuals, uint8_t* rgb, int width, int height, int predictor) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t i = (static_cast<size_t>(y) * width + x) * 3;
      uint8_t* P = rgb + i;
      const uint8_t* in = residuals + i;
      if (x == 0 && y == 0) {
        std::memcpy(P, in, 3);
        continue;
      }
      if (y == 0 || x == 0) {
        const uint8_t* N = y == 0 ? P - 3 : P - static_cast<size_t>(width) * 3;
        const int a = y == 0 ? 0 : predictor;
        const int r0 = Unfold(in[0]);
        P[a] = Byte(N[a] - r0);
        for (int k = 1; k <= 2; ++k) {
          const int c = SlotChannel(a, k);
          P[c] = Byte(N[c] - (r0 - Unfold(in[k])));
        }
        continue;
      }
      const uint8_t* L = P - 3;
      const uint8_t* A = P - static_cast<size_t>(width) * 3;
      const uint8_t* U = A - 3;
      const int a = predictor;
      P[a] = Byte(Pred(A[a], L[a], U[a]) - Unfold(in[0]));
      for (int k = 1; k <= 2; ++k) {
        const int c = SlotChannel(a, k);
        P[c] = Byte(P[a] - Pred(L[a] - L[c], A[a] - A[c], U[a] - U[c]) + Unfold(in[k]));
      }
    }
  }
}

bool EncodeDetailImage(const uint8_t* rgb, int width, int height, std::vector<uint32_t>* words, int* byteLength) {
  if (!SizeOk(width, height)) return false;
  std::vector<uint8_t> residuals(static_cast<size_t>(width) * height * 3);
  RiceParameterTable table(width, height);
  const uint64_t parameterBits = 9ull * table.blockColumns * table.blockRows;
  int bestPredictor = 0;
  uint64_t bestBits = 0;
  for (int predictor = 0; predictor < 3; ++predictor) {
    ComputeResiduals(rgb, residuals.data(), width, height, predictor);
    table.measure(residuals.data());
    const uint64_t bits = table.totalBits + parameterBits;
    if (predictor == 0 || bits < bestBits) {
      bestPredictor = predictor;
      bestBits = bits;
    }
  }
  ComputeResiduals(rgb, residuals.data(), width, height, bestPredictor);
  table.measure(residuals.data());

  const uint64_t length = LengthForBits(bestBits);
  words->clear();
  words->reserve(length / 4 + 1);
  DetailBitWriter writer(words);
  writer.writeBits(static_cast<uint32_t>(width) << 14 | static_cast<uint32_t>(height) << 2 |
                       static_cast<uint32_t>(bestPredictor),
                   26);
  for (uint8_t p : table.parameters) writer.writeBits(p, 3);
  for (int y = 0; y < height; ++y) {
    const int br = y / kDetailBlockSize;
    for (int x = 0; x < width; ++x) {
      const int bc = x / kDetailBlockSize;
      const uint8_t* r = &residuals[(static_cast<size_t>(y) * width + x) * 3];
      for (int slot = 0; slot < 3; ++slot) {
        const uint8_t k = table.parameter(bc, br, slot);
        if (k != kDetailAllZero) writer.writeRice(r[slot], k);
      }
    }
  }
  writer.flush();
  words->resize(length / 4 + 1, 0);  // padding, the zero word and 4 spare bytes
  *byteLength = static_cast<int>(length);
  return true;
}

bool DecodeDetailImage(std::vector<uint8_t>* rgb, int* width, int* height, const uint32_t* words, size_t wordCount) {
  DetailBitReader reader(words, wordCount);
  uint32_t start = 0;
  if (!reader.readBits(26, &start)) return false;
  const int w = static_cast<int>(start >> 14);
  const int h = static_cast<int>((start >> 2) & 0xFFF);
  const int predictor = static_cast<int>(start & 3);
  if (w == 0 || h == 0 || predictor == 3) return false;
  const uint64_t length = 4ull * wordCount;
  if (length > MaxDetailImageLength(w, h)) return false;
  RiceParameterTable table(w, h);
  // Every block's parameters must be there before the pixels are allocated.
  if (26 + 9ull * table.parameters.size() / 3 > 32ull * wordCount) return false;
  for (uint8_t& p : table.parameters) {
    uint32_t v = 0;
    if (!reader.readBits(3, &v)) return false;
    p = static_cast<uint8_t>(v);
  }
  std::vector<uint8_t> residuals(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    const int br = y / kDetailBlockSize;
    for (int x = 0; x < w; ++x) {
      const int bc = x / kDetailBlockSize;
      uint8_t* r = &residuals[(static_cast<size_t>(y) * w + x) * 3];
      for (int slot = 0; slot < 3; ++slot) {
        const uint8_t k = table.parameter(bc, br, slot);
        uint32_t v = 0;
        if (k != kDetailAllZero && !reader.readRice(k, &v)) return false;
        r[slot] = static_cast<uint8_t>(v);
      }
    }
  }
  // The writer's length for these bits, and nothing else, is accepted.
  if (LengthForBits(reader.position() - 26) != length) return false;
  rgb->assign(residuals.size(), 0);
  RestorePixels(residuals.data(), rgb->data(), w, h, predictor);
  *width = w;
  *height = h;
  return true;
}

int WriteDetailImage(const uint8_t* rgb, int width, int height, FILE* stream) {
  std::vector<uint32_t> words;
  int length = 0;
  if (!EncodeDetailImage(rgb, width, height, &words, &length)) return 0;
  std::vector<uint8_t> bytes(4 + static_cast<size_t>(length));
  StoreLE32(bytes.data(), static_cast<uint32_t>(length));
  for (int i = 0; i < length / 4; ++i) StoreLE32(&bytes[4 + 4 * static_cast<size_t>(i)], words[i]);
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) return 0;
  return length + 4;
}

int ReadDetailImage(std::vector<uint8_t>* rgb, int* width, int* height, FILE* stream) {
  uint8_t head[4];
  if (std::fread(head, 1, 4, stream) != 4) return 0;
  const uint32_t length = LoadLE32(head);
  if (!LengthPlausible(length)) return 0;
  // Grown as the bytes arrive, so a false length allocates nothing big.
  std::vector<uint8_t> bytes;
  if (!terrain::ReadGrowing(stream, length, &bytes)) return 0;
  return DecodeStream(rgb, width, height, bytes.data(), length);
}

int ParseDetailImage(std::vector<uint8_t>* rgb, int* width, int* height, const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint32_t length = LoadLE32(data);
  if (!LengthPlausible(length) || length > size - 4) return 0;
  return DecodeStream(rgb, width, height, data + 4, length);
}
