#include "terrain/DetailImage.h"

#include <algorithm>
#include <cstring>

#include "terrain/DetailBitReader.h"
#include "terrain/DetailBitWriter.h"
#include "terrain/DetailLanes.h"
#include "terrain/RiceParameterTable.h"
#include "terrain/TerrainBytes.h"

namespace {

// The fold of a byte difference: 0, -1, 1, -2, ... -> 0, 1, 2, 3, ...
inline uint8_t Fold(int v) {
  const int s = static_cast<int8_t>(static_cast<uint8_t>(v & 255));
  return static_cast<uint8_t>((s * 2) ^ (s >> 7));
}

inline int Unfold(uint8_t u) { return (u >> 1) ^ -(u & 1); }

// Prediction from two neighbours p, q and the corner r between them. The
// three cases are about equally likely on textures, so the choice is made
// with masks: branches there are mispredicted a third of the time.
inline int Pred(int p, int q, int r) {
  const int hi = std::max(p, q);
  const int lo = std::min(p, q);
  const int nearLo = (hi + 7 * lo) >> 3;  // r >= hi (this case first)
  const int nearHi = (7 * hi + lo) >> 3;  // r <= lo
  const int plane = p + q - r;
  const int atLeastHi = -static_cast<int>(r >= hi);
  const int atMostLo = -static_cast<int>(r <= lo);
  const int v = (nearHi & atMostLo) | (plane & ~atMostLo);
  return (nearLo & atLeastHi) | (v & ~atLeastHi);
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

namespace {

// Restores row y (below the first) in place: the residuals of the row become
// its pixels, each made from pixels already restored. The left neighbour is
// carried in registers, since each pixel waits for it.
template <int A>
void RestoreRow(uint8_t* row, const uint8_t* above, int width) {
  constexpr int C1 = (A + 2) % 3, C2 = (A + 1) % 3;
  int la = row[A], l1 = row[C1], l2 = row[C2];
  int ua = above[A], u1 = above[C1], u2 = above[C2];
  for (int x = 1; x < width; ++x) {
    uint8_t* P = row + 3 * x;
    const uint8_t* N = above + 3 * x;
    const int na = N[A], n1 = N[C1], n2 = N[C2];
    const int r0 = Unfold(P[0]), r1 = Unfold(P[1]), r2 = Unfold(P[2]);
    const int a = Byte(Pred(na, la, ua) - r0);
    const int c1 = Byte(a - Pred(la - l1, na - n1, ua - u1) + r1);
    const int c2 = Byte(a - Pred(la - l2, na - n2, ua - u2) + r2);
    P[A] = static_cast<uint8_t>(a);
    P[C1] = static_cast<uint8_t>(c1);
    P[C2] = static_cast<uint8_t>(c2);
    la = a, l1 = c1, l2 = c2;
    ua = na, u1 = n1, u2 = n2;
  }
}

// The first pixel of a row below the first, or a pixel of the first row
// after its first: predicted from the one neighbour N alone.
void EdgeResidual(const int P[3], const int N[3], int a, int out[3]) {
  int d[3];
  for (int c = 0; c < 3; ++c) d[c] = N[c] - P[c];
  out[0] = Fold(d[a]);
  for (int k = 1; k <= 2; ++k) out[k] = Fold(d[a] - d[SlotChannel(a, k)]);
}

void RestoreEdge(uint8_t* P, const uint8_t* N, int a) {
  const int r[3] = {Unfold(P[0]), Unfold(P[1]), Unfold(P[2])};
  P[a] = Byte(N[a] - r[0]);
  for (int k = 1; k <= 2; ++k) {
    const int c = SlotChannel(a, k);
    P[c] = Byte(N[c] - (r[0] - r[k]));
  }
}

// Restores row y in place from its residuals, given the restored row above
// it (null for the first row).
void RestoreRowInPlace(uint8_t* row, const uint8_t* above, int width, int predictor) {
  if (!above) {
    for (int x = 1; x < width; ++x) RestoreEdge(row + 3 * x, row + 3 * (x - 1), 0);
    return;
  }
  RestoreEdge(row, above, predictor);
  switch (predictor) {
    case 0: RestoreRow<0>(row, above, width); break;
    case 1: RestoreRow<1>(row, above, width); break;
    default: RestoreRow<2>(row, above, width); break;
  }
}

// Whether runs of zero residuals have paid lately: while they do, a block
// whose coded slots all have parameter 0 is read run by run. On textures
// where they are short, a pixel-by-pixel reading is faster.
struct ZeroRuns {
  int pause = 0;  // blocks to read pixel by pixel before trying runs again
};

// Codes of parameter 0 (a run of ones and a zero) read a byte of the stream
// at a time: for each byte value, the codes that end within it, their values
// and where each ends. Such codes have no field after the zero, so the word
// boundaries do not change their bits.
struct UnaryByteTable {
  struct Entry {
    uint64_t values;  // byte i: the value of code i
    uint64_t ends;    // bits 0-3: the codes; bits 4i to 4i + 3: the bits taken up to the end of code i - 1
  };
  Entry entry[256];

  constexpr UnaryByteTable() : entry() {
    for (int b = 0; b < 256; ++b) {
      Entry e{0, 0};
      uint64_t count = 0, ones = 0;
      for (int i = 7; i >= 0; --i) {
        if (b >> i & 1) {
          ++ones;
          continue;
        }
        e.values |= ones << (8 * count);
        ++count;
        e.ends |= static_cast<uint64_t>(8 - i) << (4 * count);
        ones = 0;
      }
      e.ends |= count;
      entry[b] = e;
    }
  }
};

constexpr UnaryByteTable kUnaryBytes;

// The rare code of DecodeUnarySpan that its table does not read, kept out of
// the loops that read codes.
__attribute__((noinline)) bool ReadUnaryCode(DetailBitReader& reader, uint32_t* value) {
  return reader.readRiceInWindow(0, value);
}

// A block's run of codes when every coded slot has parameter 0: the codes
// are read byte by byte into a list, then handed out pixel by pixel.
template <int Coded, class Put>
bool DecodeUnarySpan(DetailBitReader& reader, int x0, int x1, const Put& put) {
  constexpr int codes = (Coded & 1) + (Coded >> 1 & 1) + (Coded >> 2 & 1);
  uint8_t values[3 * kDetailBlockSize + 8];  // room for a byte's codes past the last
  const int need = (x1 - x0) * codes;
  bool ok = true;
  for (int n = 0; n < need;) {
    reader.refill();
    const UnaryByteTable::Entry& e = kUnaryBytes.entry[reader.peekByte()];
    const int count = std::min(static_cast<int>(e.ends & 15), need - n);  // the codes of the block
    const int used = static_cast<int>(e.ends >> (4 * count) & 15);
    if (__builtin_expect(count != 0 && used <= reader.available(), 1)) {
      std::memcpy(values + n, &e.values, 8);
      n += count;
      reader.skip(used);
    } else {  // a code of 8 or more bits, or the end of the words
      uint32_t value = 0;
      ok &= ReadUnaryCode(reader, &value);
      values[n++] = static_cast<uint8_t>(value);
    }
  }
  const uint8_t* v = values;
  for (int x = x0; x < x1; ++x) {
    uint32_t v0 = 0, v1 = 0, v2 = 0;
    if (Coded & 1) v0 = *v++;
    if (Coded & 2) v1 = *v++;
    if (Coded & 4) v2 = *v++;
    put(x, v0, v1, v2);
  }
  return ok;
}

// Decoding: the residual codes of a row go block by block; within a block
// only the slots whose parameter is not kDetailAllZero have codes, and the
// others are zero. A block's run of codes is decoded by a loop made for its
// set of coded slots, so that no pixel asks which slots it has.
template <int Coded, class Put>
bool DecodeSpan(DetailBitReader& reader, const uint8_t* k, int x0, int x1, const Put& put, ZeroRuns& runs) {
  // Failures are gathered and looked at once: the reader stays within its
  // words whatever it is asked.
  bool ok = true;
  auto pixel = [&](int x) __attribute__((always_inline)) {
    uint32_t v0 = 0, v1 = 0, v2 = 0;
    reader.refill();
    if (Coded & 1) ok &= reader.readRiceInWindow(k[0], &v0);
    if (Coded & 2) ok &= reader.readRiceInWindow(k[1], &v1);
    if (Coded & 4) ok &= reader.readRiceInWindow(k[2], &v2);
    put(x, v0, v1, v2);
  };
  constexpr int codes = (Coded & 1) + (Coded >> 1 & 1) + (Coded >> 2 & 1);
  if constexpr (codes > 0) {
    const bool unary =
        ((Coded & 1) == 0 || k[0] == 0) && ((Coded & 2) == 0 || k[1] == 0) && ((Coded & 4) == 0 || k[2] == 0);
    if (unary && runs.pause > 0) {
      --runs.pause;
      return DecodeUnarySpan<Coded>(reader, x0, x1, put);
    }
    if (unary) {
      // With parameter 0, a zero residual is one zero bit: a run of zero
      // bits is a run of pixels whose residuals are all zero.
      int misses = 0;
      for (int x = x0; x < x1;) {
        const int zeroPixels = std::min(reader.leadingZeros() / codes, x1 - x);
        if (zeroPixels == 0) {
          ++misses;
          pixel(x++);
          continue;
        }
        reader.skip(zeroPixels * codes);
        for (const int end = x + zeroPixels; x < end; ++x) put(x, 0, 0, 0);
      }
      if (misses > 1) runs.pause = 64;  // runs of a pixel or two: not worth looking for
      return ok;
    }
  }
  for (int x = x0; x < x1; ++x) pixel(x);
  return ok;
}

// Decodes one row's residuals, given its block row's parameters, handing
// each pixel's three to put(x, slot0, slot1, slot2).
template <class Put>
bool DecodeRow(DetailBitReader& reader, const uint8_t* k, int width, const Put& put) {
  bool ok = true;
  ZeroRuns runs;
  for (int x0 = 0; x0 < width; x0 += kDetailBlockSize, k += 3) {
    const int x1 = std::min(width, x0 + kDetailBlockSize);
    const int coded = (k[0] != kDetailAllZero) | (k[1] != kDetailAllZero) << 1 | (k[2] != kDetailAllZero) << 2;
    switch (coded) {
      case 0: ok &= DecodeSpan<0>(reader, k, x0, x1, put, runs); break;
      case 1: ok &= DecodeSpan<1>(reader, k, x0, x1, put, runs); break;
      case 2: ok &= DecodeSpan<2>(reader, k, x0, x1, put, runs); break;
      case 3: ok &= DecodeSpan<3>(reader, k, x0, x1, put, runs); break;
      case 4: ok &= DecodeSpan<4>(reader, k, x0, x1, put, runs); break;
      case 5: ok &= DecodeSpan<5>(reader, k, x0, x1, put, runs); break;
      case 6: ok &= DecodeSpan<6>(reader, k, x0, x1, put, runs); break;
      default: ok &= DecodeSpan<7>(reader, k, x0, x1, put, runs); break;
    }
  }
  return ok;
}

// Up to kLanes rows below the first, restored together. Each pixel waits for
// its left neighbour, so one row is a chain of dependent steps; here lane j
// holds row j and runs j pixels behind lane j - 1, so that when it reaches a
// pixel, the pixels above and above-left of it were made by lane j - 1 in
// the two steps before. The cells are kept in that skewed order: step t holds
// column t - j of row j in lane j, one vector per residual slot.
class RowGroup {
 public:
  explicit RowGroup(int width) : width_(width), cells_(static_cast<size_t>(width + kLanes) * 3, Lanes{}) {}

  // The put of DecodeRow for row j of the group.
  auto sink(int j) {
    return [cells = cells_.data() + 3 * j, j](int x, uint32_t v0, uint32_t v1, uint32_t v2) {
      Lanes* c = cells + 3 * x;
      c[0][j] = static_cast<int16_t>(v0 & 0xFFFF);
      c[1][j] = static_cast<int16_t>(v1 & 0xFFFF);
      c[2][j] = static_cast<int16_t>(v2 & 0xFFFF);
    };
  }

  // Restores the group's rows from their residuals into the rows starting at
  // out (stride bytes apart), the row above out being already restored.
  // Grey rows are those of a grey row above whose slots 1 and 2 are zero
  // throughout: every pixel of them comes out grey (its channel differences
  // are predicted from zeros as zero), so only the base channel is made.
  void restore(uint8_t* out, size_t stride, int rows, int predictor, bool grey) {
    switch (predictor + 3 * grey) {
      case 0: restore<0, false>(out, stride, rows); break;
      case 1: restore<1, false>(out, stride, rows); break;
      case 2: restore<2, false>(out, stride, rows); break;
      case 3: restore<0, true>(out, stride, rows); break;
      case 4: restore<1, true>(out, stride, rows); break;
      default: restore<2, true>(out, stride, rows); break;
    }
  }

 private:
  template <int A, bool Grey>
  void restore(uint8_t* out, size_t stride, int rows) {
    constexpr int C1 = (A + 2) % 3, C2 = (A + 1) % 3;  // SlotChannel(A, 1 and 2)
    const uint8_t* above = out - stride;
    // The first column comes from the pixel above alone; its cells are given
    // its channel values, which the steps below pass through.
    for (int j = 0; j < rows; ++j) {
      Lanes* c = &cells_[3 * static_cast<size_t>(j)];
      int n[3];
      if (j == 0) {
        n[0] = above[A], n[1] = above[C1], n[2] = above[C2];
      } else {
        const Lanes* up = c - 3;
        n[0] = up[0][j - 1], n[1] = up[1][j - 1], n[2] = up[2][j - 1];
      }
      const int r0 = Unfold(static_cast<uint8_t>(c[0][j])), r1 = Unfold(static_cast<uint8_t>(c[1][j])),
                r2 = Unfold(static_cast<uint8_t>(c[2][j]));
      c[0][j] = Byte(n[0] - r0);
      c[1][j] = Byte(n[1] - (r0 - r1));
      c[2][j] = Byte(n[2] - (r0 - r2));
    }
    // Steps: lane j reaches column x at step x + j.
    Lanes* c = cells_.data();
    Lanes la = c[0], l1 = c[1], l2 = c[2];  // the left pixels
    Lanes na = Lanes{above[A]}, n1 = Lanes{above[C1]}, n2 = Lanes{above[C2]};  // the pixels above
    const Lanes lane = {0, 1, 2, 3, 4, 5, 6, 7};
    const int steps = width_ + rows - 1;
    for (int t = 1; t < steps; ++t) {
      Lanes* s = c + 3 * static_cast<size_t>(t);
      const Lanes ua = na, u1 = n1, u2 = n2;
      const bool inRow = t < width_;
      na = ShiftLanesUp(la) | Lanes{static_cast<int16_t>(inRow ? above[3 * t + A] : 0)};
      n1 = ShiftLanesUp(l1) | Lanes{static_cast<int16_t>(inRow ? above[3 * t + C1] : 0)};
      n2 = ShiftLanesUp(l2) | Lanes{static_cast<int16_t>(inRow ? above[3 * t + C2] : 0)};
      Lanes a = (LanePred(na, la, ua) - LaneUnfold(s[0])) & 255;
      Lanes b1 = a, b2 = a;
      if (!Grey) {
        b1 = (a - LanePred(la - l1, na - n1, ua - u1) + LaneUnfold(s[1])) & 255;
        b2 = (a - LanePred(la - l2, na - n2, ua - u2) + LaneUnfold(s[2])) & 255;
      }
      if (t < kLanes) {  // lanes still at the first column (or before it) pass their cells through
        const Lanes started = lane < static_cast<int16_t>(t);
        a = started ? a : s[0];
        b1 = started ? b1 : s[1];
        b2 = started ? b2 : s[2];
      }
      s[0] = la = a;
      s[1] = l1 = b1;
      s[2] = l2 = b2;
    }
    const int width = width_;
    for (int j = 0; j < rows; ++j) {
      uint8_t* row = out + j * stride;
      const Lanes* s = c + 3 * static_cast<size_t>(j);
      for (int x = 0; x < width; ++x, s += 3, row += 3) {
        row[A] = static_cast<uint8_t>(s[0][j]);
        row[C1] = static_cast<uint8_t>(s[Grey ? 0 : 1][j]);
        row[C2] = static_cast<uint8_t>(s[Grey ? 0 : 2][j]);
      }
    }
  }

  int width_;
  std::vector<Lanes> cells_;  // (width + kLanes) steps x 3 slots
};

// Encoding goes by block rows. A block row's pixels, and the row above it,
// are laid out channel by channel in 16-bit lanes, and its residuals under a
// predictor are made eight pixels at a time, slot by slot, as
// RiceParameterTable::measureBlockRow takes them.
class BlockRowPlanes {
 public:
  BlockRowPlanes(const uint8_t* rgb, int width, int height)
      : rgb_(rgb),
        width_(width),
        height_(height),
        stride_(static_cast<size_t>((width + kLanes - 1) / kLanes * kLanes + kLanes)),
        source_(3 * (kDetailBlockSize + 1) * stride_, 0),
        residuals_(3 * kDetailBlockSize * stride_, 0) {}

  // Lays out block row br's pixels and those of the row above it.
  void load(int br) {
    y0_ = br * kDetailBlockSize;
    rows_ = std::min(kDetailBlockSize, height_ - y0_);
    for (int j = y0_ ? 0 : 1; j <= rows_; ++j) {
      const uint8_t* p = rgb_ + static_cast<size_t>(y0_ + j - 1) * width_ * 3;
      int16_t* c0 = source(0, j);
      int16_t* c1 = source(1, j);
      int16_t* c2 = source(2, j);
      for (int x = 0; x < width_; ++x, p += 3) c0[x] = p[0], c1[x] = p[1], c2[x] = p[2];
    }
  }

  // The residuals of the loaded block row under the predictor.
  void compute(int predictor) {
    for (int j = 0; j < rows_; ++j) {
      if (y0_ + j == 0) {
        firstRow();
        continue;
      }
      switch (predictor) {
        case 0: row<0>(j); break;
        case 1: row<1>(j); break;
        default: row<2>(j); break;
      }
      int P[3], N[3], r[3];
      for (int c = 0; c < 3; ++c) P[c] = source(c, j + 1)[0], N[c] = source(c, j)[0];
      EdgeResidual(P, N, predictor, r);
      for (int slot = 0; slot < 3; ++slot) out(slot, j)[0] = static_cast<int16_t>(r[slot]);
    }
  }

  int rows() const { return rows_; }
  size_t stride() const { return stride_; }
  const int16_t* residuals() const { return residuals_.data(); }
  // Residual slot s of row j of the block row.
  const int16_t* residual(int slot, int j) const { return &residuals_[(slot * kDetailBlockSize + j) * stride_]; }

 private:
  // Channel c of row j of the layout (0 is the row above the block row);
  // column -1 is there and holds 0.
  int16_t* source(int c, int j) { return &source_[(c * (kDetailBlockSize + 1) + j) * stride_ + kLanes]; }
  int16_t* out(int slot, int j) { return &residuals_[(slot * kDetailBlockSize + j) * stride_]; }

  // The first row of the image: each pixel from its left neighbour, under
  // base channel 0, and the first pixel as it is.
  void firstRow() {
    for (int x = 0; x < width_; ++x) {
      int P[3], N[3], r[3];
      for (int c = 0; c < 3; ++c) P[c] = source(c, 1)[x], N[c] = source(c, 1)[x - 1];
      if (x == 0) {
        for (int c = 0; c < 3; ++c) r[c] = P[c];
      } else {
        EdgeResidual(P, N, 0, r);
      }
      for (int slot = 0; slot < 3; ++slot) out(slot, 0)[x] = static_cast<int16_t>(r[slot]);
    }
  }

  // Row j (not the image's first) under base channel A, eight pixels at a
  // time; its first pixel is made afterwards, and the columns past the width
  // are set to 0.
  template <int A>
  void row(int j) {
    constexpr int C1 = (A + 2) % 3, C2 = (A + 1) % 3;  // SlotChannel(A, 1 and 2)
    const int16_t *pa = source(A, j + 1), *p1 = source(C1, j + 1), *p2 = source(C2, j + 1);
    const int16_t *na = source(A, j), *n1 = source(C1, j), *n2 = source(C2, j);
    int16_t *r0 = out(0, j), *r1 = out(1, j), *r2 = out(2, j);
    for (int x = 0; x < width_; x += kLanes) {
      const Lanes PA = LoadLanes(pa + x), LA = LoadLanes(pa + x - 1);
      const Lanes NA = LoadLanes(na + x), UA = LoadLanes(na + x - 1);
      const Lanes P1 = PA - LoadLanes(p1 + x), L1 = LA - LoadLanes(p1 + x - 1), N1 = NA - LoadLanes(n1 + x),
                  U1 = UA - LoadLanes(n1 + x - 1);
      const Lanes P2 = PA - LoadLanes(p2 + x), L2 = LA - LoadLanes(p2 + x - 1), N2 = NA - LoadLanes(n2 + x),
                  U2 = UA - LoadLanes(n2 + x - 1);
      StoreLanes(r0 + x, LaneFold(LanePred(NA, LA, UA) - PA));
      StoreLanes(r1 + x, LaneFold(LanePred(L1, N1, U1) - P1));
      StoreLanes(r2 + x, LaneFold(LanePred(L2, N2, U2) - P2));
    }
    const size_t tail = stride_ - kLanes - static_cast<size_t>(width_);
    for (int16_t* r : {r0, r1, r2}) std::fill_n(r + width_, tail, int16_t{0});
  }

  const uint8_t* rgb_;
  int width_;
  int height_;
  size_t stride_;  // a multiple of 8 past the width, and 8 more
  int y0_ = 0;
  int rows_ = 0;
  std::vector<int16_t> source_;     // 3 channels x 9 rows
  std::vector<int16_t> residuals_;  // 3 slots x 8 rows
};

// Writes the codes of one row of the block row given its parameters; only
// the coded slots of each block have codes.
template <int Coded>
void EncodeSpan(DetailBitWriter& writer, const uint8_t* k, const int16_t* r0, const int16_t* r1, const int16_t* r2,
                int x0, int x1) {
  for (int x = x0; x < x1; ++x) {
    if (Coded & 1) writer.writeRice(static_cast<uint32_t>(r0[x]), k[0]);
    if (Coded & 2) writer.writeRice(static_cast<uint32_t>(r1[x]), k[1]);
    if (Coded & 4) writer.writeRice(static_cast<uint32_t>(r2[x]), k[2]);
  }
}

void EncodeRow(DetailBitWriter& writer, const uint8_t* k, const BlockRowPlanes& planes, int j, int width) {
  const int16_t *r0 = planes.residual(0, j), *r1 = planes.residual(1, j), *r2 = planes.residual(2, j);
  for (int x0 = 0; x0 < width; x0 += kDetailBlockSize, k += 3) {
    const int x1 = std::min(width, x0 + kDetailBlockSize);
    switch ((k[0] != kDetailAllZero) | (k[1] != kDetailAllZero) << 1 | (k[2] != kDetailAllZero) << 2) {
      case 0: break;
      case 1: EncodeSpan<1>(writer, k, r0, r1, r2, x0, x1); break;
      case 2: EncodeSpan<2>(writer, k, r0, r1, r2, x0, x1); break;
      case 3: EncodeSpan<3>(writer, k, r0, r1, r2, x0, x1); break;
      case 4: EncodeSpan<4>(writer, k, r0, r1, r2, x0, x1); break;
      case 5: EncodeSpan<5>(writer, k, r0, r1, r2, x0, x1); break;
      case 6: EncodeSpan<6>(writer, k, r0, r1, r2, x0, x1); break;
      default: EncodeSpan<7>(writer, k, r0, r1, r2, x0, x1); break;
    }
  }
}

}  // namespace

void ComputeResiduals(const uint8_t* rgb, uint8_t* residuals, int width, int height, int predictor) {
  BlockRowPlanes planes(rgb, width, height);
  for (int br = 0; br * kDetailBlockSize < height; ++br) {
    planes.load(br);
    planes.compute(predictor);
    for (int j = 0; j < planes.rows(); ++j) {
      uint8_t* out = residuals + (static_cast<size_t>(br) * kDetailBlockSize + j) * width * 3;
      for (int slot = 0; slot < 3; ++slot) {
        const int16_t* r = planes.residual(slot, j);
        for (int x = 0; x < width; ++x) out[3 * x + slot] = static_cast<uint8_t>(r[x]);
      }
    }
  }
}

void RestorePixels(const uint8_t* residuals, uint8_t* rgb, int width, int height, int predictor) {
  const size_t stride = static_cast<size_t>(width) * 3;
  if (rgb != residuals) std::memcpy(rgb, residuals, stride * height);
  for (int y = 0; y < height; ++y)
    RestoreRowInPlace(rgb + y * stride, y ? rgb + (y - 1) * stride : nullptr, width, predictor);
}

bool EncodeDetailImage(const uint8_t* rgb, int width, int height, std::vector<uint32_t>* words, int* byteLength) {
  if (!SizeOk(width, height)) return false;
  // Every predictor is measured, block row by block row; the first cheapest
  // one is kept, and its residuals are made again as they are written.
  BlockRowPlanes planes(rgb, width, height);
  std::vector<RiceParameterTable> tables(3, RiceParameterTable(width, height));
  for (int br = 0; br < tables[0].blockRows; ++br) {
    planes.load(br);
    for (int predictor = 0; predictor < 3; ++predictor) {
      planes.compute(predictor);
      tables[predictor].measureBlockRow(planes.residuals(), planes.stride(), br);
    }
  }
  int best = 0;
  for (int predictor = 1; predictor < 3; ++predictor)
    if (tables[predictor].totalBits < tables[best].totalBits) best = predictor;
  const RiceParameterTable& table = tables[best];
  const uint64_t parameterBits = 9ull * table.blockColumns * table.blockRows;
  const uint64_t bits = table.totalBits + parameterBits;

  const uint64_t length = LengthForBits(bits);
  words->clear();
  words->reserve(length / 4 + 1);
  DetailBitWriter writer(words);
  writer.writeBits(
      static_cast<uint32_t>(width) << 14 | static_cast<uint32_t>(height) << 2 | static_cast<uint32_t>(best), 26);
  for (uint8_t p : table.parameters) writer.writeBits(p, 3);
  for (int br = 0; br < table.blockRows; ++br) {
    planes.load(br);
    planes.compute(best);
    const uint8_t* k = &table.parameters[static_cast<size_t>(br) * table.blockColumns * 3];
    for (int j = 0; j < planes.rows(); ++j) EncodeRow(writer, k, planes, j, width);
  }
  writer.flush();
  words->resize(length / 4 + 1, 0);  // padding, the zero word and 4 spare bytes
  *byteLength = static_cast<int>(length);
  return true;
}

bool DecodeDetailImage(std::vector<uint8_t>* rgb, int* width, int* height, const uint32_t* words, size_t wordCount) {
  // The caller's buffer is reused (every byte of it is written), and it is
  // handed back only when the whole stream decoded.
  std::vector<uint8_t> pixels;
  pixels.swap(*rgb);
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
  pixels.resize(static_cast<size_t>(w) * h * 3);
  const size_t stride = static_cast<size_t>(w) * 3;
  auto parameters = [&](int y) {
    return &table.parameters[static_cast<size_t>(y / kDetailBlockSize) * table.blockColumns * 3];
  };
  // The first row is restored on its own, from its left neighbours alone.
  uint8_t* first = pixels.data();
  const bool firstOk = DecodeRow(reader, parameters(0), w, [first](int x, uint32_t v0, uint32_t v1, uint32_t v2) {
    first[3 * x] = static_cast<uint8_t>(v0);
    first[3 * x + 1] = static_cast<uint8_t>(v1);
    first[3 * x + 2] = static_cast<uint8_t>(v2);
  });
  if (!firstOk) return false;
  RestoreRowInPlace(first, nullptr, w, 0);
  // Block rows whose slots 1 and 2 are zero throughout.
  std::vector<uint8_t> zeroDifferences(static_cast<size_t>(table.blockRows));
  for (int br = 0; br < table.blockRows; ++br) {
    const uint8_t* k = &table.parameters[static_cast<size_t>(br) * table.blockColumns * 3];
    bool zero = true;
    for (int bc = 0; bc < table.blockColumns; ++bc, k += 3) zero &= k[1] == kDetailAllZero && k[2] == kDetailAllZero;
    zeroDifferences[br] = zero;
  }
  // The other rows go by groups of kLanes, restored side by side.
  RowGroup group(w);
  for (int y0 = 1; y0 < h; y0 += kLanes) {
    const int rows = std::min(kLanes, h - y0);
    for (int j = 0; j < rows; ++j)
      if (!DecodeRow(reader, parameters(y0 + j), w, group.sink(j))) return false;
    uint8_t* out = pixels.data() + y0 * stride;
    bool grey = zeroDifferences[y0 / kDetailBlockSize] && zeroDifferences[(y0 + rows - 1) / kDetailBlockSize];
    for (const uint8_t* p = out - stride; grey && p < out; p += 3) grey = p[0] == p[1] && p[1] == p[2];
    group.restore(out, stride, rows, predictor, grey);
  }
  // The writer's length for these bits, and nothing else, is accepted.
  if (LengthForBits(reader.position() - 26) != length) return false;
  rgb->swap(pixels);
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
