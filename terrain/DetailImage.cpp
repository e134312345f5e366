#include "terrain/DetailImage.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Codes of parameter 0 (a run of ones and a zero) read a byte of the stream
// at a time: for each byte value, the codes that end within it, their values
// and where each ends. Such codes have no field after the zero, so the word
// boundaries do not change their bits.
struct UnaryByteTable {
  struct Entry {
    uint64_t values;  // byte i: the value of code i
    uint64_t ends;    // bits 0-3: the codes; bits 4i to 4i + 3: the bits taken up to the end of code i - 1;
                      // bits 40-43: the ones after the last code's zero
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
      e.ends |= count | ones << 40;
      entry[b] = e;
    }
  }
};

constexpr UnaryByteTable kUnaryBytes;

// The rare code of DecodeUnaryCodes that its table does not read, kept out
// of the loop that reads codes.
__attribute__((noinline)) bool ReadUnaryCode(DetailBitReader* reader, uint32_t* value) {
  return reader->readRiceInWindow(0, value);
}

// The same on a reader held in a local variable, whose address is not taken
// (see DetailBitReader::ReadLongRice).
inline bool ReadUnaryCodeOf(DetailBitReader& reader, uint32_t* value) {
  DetailBitReader copy = reader;
  const bool ok = ReadUnaryCode(&copy, value);
  reader = copy;
  return ok;
}

// `need` codes of parameter 0 into out[0] to out[need - 1], read a byte at
// a time; up to 7 bytes past them are written over.
bool DecodeUnaryCodes(DetailBitReader& source, uint8_t* out, int need) {
  DetailBitReader reader = source;  // kept in registers (see DetailBitReader::ReadLongRice)
  bool ok = true;
  int n = 0;
  // While more than 8 codes are left, whole bytes are read: the ones at the
  // end of a byte are carried to the first code of the next, so that each
  // step passes over 8 bits whatever they hold and the table look-ups do
  // not wait for each other. A byte of ones (a long code) stops this.
  uint64_t carry = 0;
  for (;;) {
    reader.refill();
    if (need - n <= 8 || reader.available() < 8) break;
    const UnaryByteTable::Entry& e = kUnaryBytes.entry[reader.peekByte()];
    const int count = static_cast<int>(e.ends & 15);
    if (count == 0) break;
    const uint64_t values = e.values + carry;
    std::memcpy(out + n, &values, 8);
    n += count;
    carry = e.ends >> 40 & 15;
    reader.skip(8);
  }
  if (carry != 0) {  // the rest of a code begun in the last byte
    uint32_t value = 0;
    ok &= ReadUnaryCodeOf(reader, &value);
    value += static_cast<uint32_t>(carry);
    ok &= value <= 255;
    out[n++] = static_cast<uint8_t>(value);
  }
  while (n < need) {
    reader.refill();
    const UnaryByteTable::Entry& e = kUnaryBytes.entry[reader.peekByte()];
    const int count = std::min(static_cast<int>(e.ends & 15), need - n);  // no code past the last
    const int used = static_cast<int>(e.ends >> (4 * count) & 15);
    if (__builtin_expect(count != 0 && used <= reader.available(), 1)) {
      std::memcpy(out + n, &e.values, 8);
      n += count;
      reader.skip(used);
    } else {  // a code of 8 or more bits, or the end of the words
      uint32_t value = 0;
      ok &= ReadUnaryCodeOf(reader, &value);
      out[n++] = static_cast<uint8_t>(value);
    }
  }
  source = reader;
  return ok;
}

// A run of neighbouring blocks of a block row with the same parameters.
struct Segment {
  int x0, x1;       // columns
  uint8_t k[3];     // the parameter of each slot
  uint8_t coded;    // bit s: slot s has codes
};

// The segments of each block row, one after the other.
struct Segments {
  std::vector<Segment> list;
  std::vector<size_t> first;  // block row br has list[first[br]] to list[first[br + 1] - 1]

  explicit Segments(const RiceParameterTable& table) {
    for (int br = 0; br < table.blockRows; ++br) {
      first.push_back(list.size());
      const uint8_t* k = &table.parameters[static_cast<size_t>(br) * table.blockColumns * 3];
      for (int bc = 0; bc < table.blockColumns; ++bc, k += 3) {
        const int x0 = bc * kDetailBlockSize, x1 = std::min(table.width, x0 + kDetailBlockSize);
        if (bc > 0 && list.back().k[0] == k[0] && list.back().k[1] == k[1] && list.back().k[2] == k[2]) {
          list.back().x1 = x1;
          continue;
        }
        list.push_back(Segment{x0, x1, {k[0], k[1], k[2]},
                               static_cast<uint8_t>((k[0] != kDetailAllZero) | (k[1] != kDetailAllZero) << 1 |
                                                    (k[2] != kDetailAllZero) << 2)});
      }
    }
    first.push_back(list.size());
  }
};

// A segment's codes: pixel by pixel, one code for each coded slot, written
// to r[slot][S * x] (the slots of a pixel are side by side when S is 3). A
// loop is made for each set of coded slots, so that no pixel asks which
// slots it has. When every coded slot has parameter 0 the codes are read by
// the byte, straight into place when they lie there one after the other,
// else through `spare` (3 bytes a pixel and 8 more).
template <int Coded, int S>
bool DecodeSpan(DetailBitReader& source, const Segment& s, uint8_t* const r[3], uint8_t* spare) {
  constexpr int codes = (Coded & 1) + (Coded >> 1 & 1) + (Coded >> 2 & 1);
  const int x0 = s.x0, x1 = s.x1;
  const bool unary = ((Coded & 1) == 0 || s.k[0] == 0) && ((Coded & 2) == 0 || s.k[1] == 0) &&
                     ((Coded & 4) == 0 || s.k[2] == 0);
  if (unary) {
    if constexpr (S == 1 && codes == 1) return DecodeUnaryCodes(source, r[Coded >> 1] + x0, x1 - x0);
    if constexpr (S == 3 && codes == 3) return DecodeUnaryCodes(source, r[0] + 3 * x0, 3 * (x1 - x0));
    const bool ok = DecodeUnaryCodes(source, spare, (x1 - x0) * codes);
    const uint8_t* v = spare;
    uint8_t *const r0 = r[0], *const r1 = r[1], *const r2 = r[2];
    for (int x = x0; x < x1; ++x) {
      if (Coded & 1) r0[S * x] = *v++;
      if (Coded & 2) r1[S * x] = *v++;
      if (Coded & 4) r2[S * x] = *v++;
    }
    return ok;
  }
  // Failures are gathered and looked at once: the reader stays within its
  // words whatever it is asked.
  bool ok = true;
  const int k0 = s.k[0], k1 = s.k[1], k2 = s.k[2];
  DetailBitReader local = source;  // kept in registers (see DetailBitReader::ReadLongRice)
  DetailBitReader& reader = local;
  uint8_t *const r0 = r[0], *const r1 = r[1], *const r2 = r[2];  // likewise
  auto readCodes = [&](auto p0, auto p1, auto p2) __attribute__((always_inline)) {
    for (int x = x0; x < x1; ++x) {
      uint32_t v = 0;
      reader.refill();
      if (Coded & 1) ok &= reader.readRiceInWindow(p0, &v), r0[S * x] = static_cast<uint8_t>(v);
      if (Coded & 2) ok &= reader.readRiceInWindow(p1, &v), r1[S * x] = static_cast<uint8_t>(v);
      if (Coded & 4) ok &= reader.readRiceInWindow(p2, &v), r2[S * x] = static_cast<uint8_t>(v);
    }
  };
  // Noise-like blocks have the largest parameter in every slot, whose
  // codes are short enough to be read three at a time.
  if (Coded == 7 && k0 == 6 && k1 == 6 && k2 == 6) {
    for (int x = x0; x < x1; ++x) ok &= reader.readThreeLargest(r0 + S * x, r1 + S * x, r2 + S * x);
  } else {
    readCodes(k0, k1, k2);
  }
  source = local;
  return ok;
}

// Decodes one row's residuals, given its block row's segments, into
// r[slot][S * x]. A slot without codes is zero; zero[slot] tells whether
// r[slot] is known to be zero throughout, and is kept up to date, so that a
// slot without codes in any block costs nothing.
template <int S>
bool DecodeRow(DetailBitReader& reader, const Segment* begin, const Segment* end, uint8_t* const r[3], bool zero[3],
               uint8_t* spare) {
  bool ok = true;
  bool clean[3] = {zero[0], zero[1], zero[2]};  // zero from the current segment on
  for (int slot = 0; slot < 3; ++slot) zero[slot] = true;
  for (const Segment* s = begin; s != end; ++s) {
    for (int slot = 0; slot < 3; ++slot) {
      if (s->coded >> slot & 1) {
        clean[slot] = zero[slot] = false;  // a span's reading may write past its end
      } else if (!clean[slot]) {
        if (S == 1) {
          std::memset(r[slot] + s->x0, 0, static_cast<size_t>(s->x1 - s->x0));
        } else {
          for (int x = s->x0; x < s->x1; ++x) r[slot][S * x] = 0;
        }
      }
    }
    switch (s->coded) {
      case 0: break;
      case 1: ok &= DecodeSpan<1, S>(reader, *s, r, spare); break;
      case 2: ok &= DecodeSpan<2, S>(reader, *s, r, spare); break;
      case 3: ok &= DecodeSpan<3, S>(reader, *s, r, spare); break;
      case 4: ok &= DecodeSpan<4, S>(reader, *s, r, spare); break;
      case 5: ok &= DecodeSpan<5, S>(reader, *s, r, spare); break;
      case 6: ok &= DecodeSpan<6, S>(reader, *s, r, spare); break;
      default: ok &= DecodeSpan<7, S>(reader, *s, r, spare); break;
    }
  }
  return ok;
}

// Rows below the first are restored in groups. Each pixel waits for its left
// neighbour, so one row is a chain of dependent steps; here row j runs j
// pixels behind row j - 1, so that when it reaches a pixel, the pixels above
// and above-left of it were made by row j - 1 in the two steps before. Rows
// 0 to 7 are the lanes of one vector, rows 8 to 15 those of a second and so
// on; within a step each vector's chain is independent of the others', so
// the processor works on them at once. Grey rows, which make one channel,
// go three vectors at a time; rows of three channels two, as a third would
// not stay in the registers.
constexpr int GroupRows(bool grey) { return kLanes * (grey ? 3 : 2); }
constexpr int kMaxGroupRows = GroupRows(true);

// Lane i of out[k] is rows[i][k], for k and i from 0 to 7: eight steps of
// eight rows' residuals, which the rows store one after the other.
inline void TransposeResiduals(const uint8_t* const rows[kLanes], Lanes out[kLanes]) {
#if defined(__SSE2__)
  __m128i r[kLanes];
  for (int i = 0; i < kLanes; ++i) r[i] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[i]));
  const __m128i a0 = _mm_unpacklo_epi8(r[0], r[1]), a1 = _mm_unpacklo_epi8(r[2], r[3]);
  const __m128i a2 = _mm_unpacklo_epi8(r[4], r[5]), a3 = _mm_unpacklo_epi8(r[6], r[7]);
  const __m128i b0 = _mm_unpacklo_epi16(a0, a1), b1 = _mm_unpackhi_epi16(a0, a1);
  const __m128i b2 = _mm_unpacklo_epi16(a2, a3), b3 = _mm_unpackhi_epi16(a2, a3);
  const __m128i c[4] = {_mm_unpacklo_epi32(b0, b2), _mm_unpackhi_epi32(b0, b2), _mm_unpacklo_epi32(b1, b3),
                        _mm_unpackhi_epi32(b1, b3)};
  const __m128i zero = _mm_setzero_si128();
  for (int k = 0; k < 4; ++k) {
    out[2 * k] = reinterpret_cast<Lanes>(_mm_unpacklo_epi8(c[k], zero));
    out[2 * k + 1] = reinterpret_cast<Lanes>(_mm_unpackhi_epi8(c[k], zero));
  }
#else
  for (int k = 0; k < kLanes; ++k)
    for (int i = 0; i < kLanes; ++i) out[k][i] = rows[i][k];
#endif
}

// Lane i of out[c] is rows[i][c], for c from 0 to 15 and i from 0 to 7.
inline void TransposeResiduals16(const uint8_t* const rows[kLanes], Lanes out[16]) {
#if defined(__SSE2__)
  __m128i r[kLanes];
  for (int i = 0; i < kLanes; ++i) r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[i]));
  __m128i a[8], b[8];
  for (int i = 0; i < 4; ++i) {
    a[2 * i] = _mm_unpacklo_epi8(r[2 * i], r[2 * i + 1]);  // columns 0-7 of rows 2i and 2i + 1
    a[2 * i + 1] = _mm_unpackhi_epi8(r[2 * i], r[2 * i + 1]);  // columns 8-15
  }
  for (int h = 0; h < 2; ++h)      // rows 0-3, rows 4-7
    for (int q = 0; q < 2; ++q) {  // columns 0-7, 8-15
      const __m128i x = a[4 * h + q], y = a[4 * h + 2 + q];
      b[4 * h + 2 * q] = _mm_unpacklo_epi16(x, y);      // 4 columns of 4 rows
      b[4 * h + 2 * q + 1] = _mm_unpackhi_epi16(x, y);
    }
  const __m128i zero = _mm_setzero_si128();
  for (int g = 0; g < 4; ++g) {  // columns 4g to 4g + 3
    const __m128i lo = _mm_unpacklo_epi32(b[g], b[4 + g]), hi = _mm_unpackhi_epi32(b[g], b[4 + g]);
    out[4 * g] = reinterpret_cast<Lanes>(_mm_unpacklo_epi8(lo, zero));
    out[4 * g + 1] = reinterpret_cast<Lanes>(_mm_unpackhi_epi8(lo, zero));
    out[4 * g + 2] = reinterpret_cast<Lanes>(_mm_unpacklo_epi8(hi, zero));
    out[4 * g + 3] = reinterpret_cast<Lanes>(_mm_unpackhi_epi8(hi, zero));
  }
#else
  for (int c = 0; c < 16; ++c)
    for (int i = 0; i < kLanes; ++i) out[c][i] = rows[i][c];
#endif
}

// The pixels of eight lanes as words, the channel values (0 to 255) in
// bytes 0, 1 and 2 of each.
inline void StorePixelWords(uint32_t* out, Lanes c0, Lanes c1, Lanes c2) {
  const Lanes low = c0 | c1 << 8;
#if defined(__SSE2__)
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_unpacklo_epi16(reinterpret_cast<__m128i>(low), reinterpret_cast<__m128i>(c2)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4),
                   _mm_unpackhi_epi16(reinterpret_cast<__m128i>(low), reinterpret_cast<__m128i>(c2)));
#else
  for (int i = 0; i < kLanes; ++i)
    out[i] = static_cast<uint16_t>(low[i]) | static_cast<uint32_t>(static_cast<uint16_t>(c2[i])) << 16;
#endif
}

// Writes a pixel word's three channel bytes; four bytes when `spare`, the
// fourth being overwritten by the next pixel.
inline void PutPixel(uint8_t* p, uint32_t word, bool spare) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (spare) {
    std::memcpy(p, &word, 4);
    return;
  }
#else
  (void)spare;
#endif
  p[0] = static_cast<uint8_t>(word);
  p[1] = static_cast<uint8_t>(word >> 8);
  p[2] = static_cast<uint8_t>(word >> 16);
}

// Writes four pixel words' channel bytes (12 bytes) and 4 more bytes after
// them, which the next pixels overwrite.
inline void PutFourPixels(uint8_t* p, const uint32_t* words) {
#if defined(__SSE2__)
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
  // Each half: its first pixel's 3 bytes, then its second's.
  const __m128i y = _mm_or_si128(_mm_and_si128(x, _mm_set1_epi64x(0xFFFFFF)),
                                 _mm_and_si128(_mm_srli_epi64(x, 8), _mm_set1_epi64x(0xFFFFFF000000)));
  // The second half's 6 bytes moved up against the first's.
  const __m128i z = _mm_or_si128(_mm_move_epi64(y), _mm_slli_si128(_mm_unpackhi_epi64(y, y), 6));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), z);
#else
  for (int i = 0; i < 4; ++i) PutPixel(p + 3 * i, words[i], true);
#endif
}

// to[i * toStride + k] = from[k * fromStride + i] for i and k from 0 to 3.
inline void TransposeWords(const uint32_t* from, size_t fromStride, uint32_t* to, size_t toStride) {
#if defined(__SSE2__)
  __m128i r[4];
  for (int k = 0; k < 4; ++k) r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k * fromStride));
  const __m128i a0 = _mm_unpacklo_epi32(r[0], r[1]), a1 = _mm_unpackhi_epi32(r[0], r[1]);
  const __m128i a2 = _mm_unpacklo_epi32(r[2], r[3]), a3 = _mm_unpackhi_epi32(r[2], r[3]);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi64(a0, a2));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + toStride), _mm_unpackhi_epi64(a0, a2));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * toStride), _mm_unpacklo_epi64(a1, a3));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 3 * toStride), _mm_unpackhi_epi64(a1, a3));
#else
  for (size_t i = 0; i < 4; ++i)
    for (size_t k = 0; k < 4; ++k) to[i * toStride + k] = from[k * fromStride + i];
#endif
}

// Up to GroupRows(grey) rows below the first, restored together. Their residuals
// are kept one byte each, row by row, row j shifted j pixels to the right so
// that step t reads pixel t of every row: for grey rows slot by slot (only
// slot 0 is read), else a pixel's three slots side by side, as the codes of
// blocks with three coded slots come.
class RowGroup {
 public:
  explicit RowGroup(int width)
      : width_(width),
        rowStride_(static_cast<size_t>(width + kMaxGroupRows + kChunk)),
        residuals_(3 * kMaxGroupRows * rowStride_, 0),
        mixed_(kMaxGroupRows * 3 * rowStride_, 0),
        words_(static_cast<size_t>(kChunk) * kMaxGroupRows),
        rowWords_(static_cast<size_t>(kChunk) * kMaxGroupRows) {
    for (int j = 0; j < kMaxGroupRows; ++j)
      for (int slot = 0; slot < 3; ++slot) zero_[j][slot] = zeroMixed_[j][slot] = true;
  }

  // Row j's residual slots (column x at [x] for grey rows, else at [3 x]),
  // and whether each is known to be zero throughout (kept by DecodeRow).
  void slots(int j, bool grey, uint8_t* r[3]) {
    for (int slot = 0; slot < 3; ++slot) r[slot] = grey ? row(slot, j) : mixed(j) + slot;
  }
  bool* zero(int j, bool grey) { return grey ? zero_[j] : zeroMixed_[j]; }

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
  static constexpr int kChunk = 64;  // steps made before their pixels are written out

  // Slot s of row j, column x at [x].
  uint8_t* row(int slot, int j) {
    return &residuals_[(static_cast<size_t>(slot) * kMaxGroupRows + j) * rowStride_ + j];
  }
  // Row j's slots, column x at [3 x] to [3 x + 2].
  uint8_t* mixed(int j) { return &mixed_[static_cast<size_t>(j) * 3 * rowStride_ + 3 * j]; }

  template <int A, bool Grey>
  void restore(uint8_t* out, size_t stride, int rows) {
    constexpr int C1 = (A + 2) % 3, C2 = (A + 1) % 3;  // SlotChannel(A, 1 and 2)
    constexpr int kRows = GroupRows(Grey), V = kRows / kLanes;
    const uint8_t* above = out - stride;
    const int width = width_;
    // The first column comes from the pixel above alone.
    int16_t first[3][kRows] = {};
    for (int j = 0; j < rows; ++j) {
      int n[3];
      if (j == 0) {
        n[0] = above[A], n[1] = above[C1], n[2] = above[C2];
      } else {
        n[0] = first[0][j - 1], n[1] = first[1][j - 1], n[2] = first[2][j - 1];
      }
      const uint8_t* r = Grey ? nullptr : mixed(j);
      const int r0 = Unfold(Grey ? row(0, j)[0] : r[0]);
      const int r1 = Grey ? 0 : Unfold(r[1]), r2 = Grey ? 0 : Unfold(r[2]);
      first[0][j] = Byte(n[0] - r0);
      first[1][j] = Byte(n[1] - (r0 - r1));
      first[2][j] = Byte(n[2] - (r0 - r2));
    }
    // Row 8v + i is lane i of vector v and reaches column x at step x + 8v + i.
    const Lanes kLaneIndex = {0, 1, 2, 3, 4, 5, 6, 7};
    Lanes la[V] = {}, l1[V] = {}, l2[V] = {};  // the left pixels
    Lanes na[V] = {}, n1[V] = {}, n2[V] = {};  // the pixels above
    const int steps = width + rows - 1;
    for (int t0 = 0; t0 < steps; t0 += kChunk) {
      const int t1 = std::min(steps, t0 + kChunk);
      constexpr int kStride = Grey ? kLanes : 16;  // steps whose residuals are turned at once
      for (int t8 = t0; t8 < t1; t8 += kStride) {
        Lanes r[3][V][kStride];
        for (int v = 0; v < V; ++v) {
          const uint8_t* rows8[kLanes];
          if (Grey) {
            for (int i = 0; i < kLanes; ++i) rows8[i] = &residuals_[(8 * v + i) * rowStride_ + t8];
            TransposeResiduals(rows8, r[0][v]);
            continue;
          }
          Lanes columns[3 * kStride];  // step t8 + k, slot s at 3 k + s
          for (int part = 0; part < 3; ++part) {
            for (int i = 0; i < kLanes; ++i) rows8[i] = &mixed_[(8 * v + i) * 3 * rowStride_ + 3 * t8 + 16 * part];
            TransposeResiduals16(rows8, columns + 16 * part);
          }
          for (int k = 0; k < kStride; ++k)
            for (int slot = 0; slot < 3; ++slot) r[slot][v][k] = columns[3 * k + slot];
        }
        const int end = std::min(t1, t8 + kStride);
        for (int t = t8; t < end; ++t) {
          const int k = t - t8;
          Lanes ua[V], u1[V], u2[V];
          for (int v = 0; v < V; ++v) ua[v] = na[v], u1[v] = n1[v], u2[v] = n2[v];
          // The pixels above: lane 0 of the first vector from the row above
          // the group, every other lane from the lane before it a step ago.
          const bool inRow = t < width;
          na[0] = ShiftLanesUp(la[0]) | Lanes{static_cast<int16_t>(inRow ? above[3 * t + A] : 0)};
          if (!Grey) {
            n1[0] = ShiftLanesUp(l1[0]) | Lanes{static_cast<int16_t>(inRow ? above[3 * t + C1] : 0)};
            n2[0] = ShiftLanesUp(l2[0]) | Lanes{static_cast<int16_t>(inRow ? above[3 * t + C2] : 0)};
          }
          for (int v = 1; v < V; ++v) {
            na[v] = ShiftLanesUp(la[v]) | VARN_LANES(la[v - 1], Lanes{}, 7, 8, 8, 8, 8, 8, 8, 8);
            if (!Grey) {
              n1[v] = ShiftLanesUp(l1[v]) | VARN_LANES(l1[v - 1], Lanes{}, 7, 8, 8, 8, 8, 8, 8, 8);
              n2[v] = ShiftLanesUp(l2[v]) | VARN_LANES(l2[v - 1], Lanes{}, 7, 8, 8, 8, 8, 8, 8, 8);
            }
          }
          for (int v = 0; v < V; ++v) {
            Lanes a = (LanePred(na[v], la[v], ua[v]) - LaneUnfold(r[0][v][k])) & 255;
            Lanes b1 = a, b2 = a;
            if (!Grey) {
              b1 = (a - LanePred(la[v] - l1[v], na[v] - n1[v], ua[v] - u1[v]) + LaneUnfold(r[1][v][k])) & 255;
              b2 = (a - LanePred(la[v] - l2[v], na[v] - n2[v], ua[v] - u2[v]) + LaneUnfold(r[2][v][k])) & 255;
            }
            la[v] = a;
            l1[v] = b1;
            l2[v] = b2;
          }
          if (t < rows) {  // row t is at its first column, made above
            // Blended in whole vectors: a lane written alone would send the
            // vectors through memory on every step.
            const Lanes at = kLaneIndex == BroadcastLanes(static_cast<int16_t>(t % kLanes));
            for (int v = 0; v < V; ++v) {
              if (v != t / kLanes) continue;
              la[v] = at ? BroadcastLanes(first[0][t]) : la[v];
              l1[v] = at ? BroadcastLanes(first[1][t]) : l1[v];
              l2[v] = at ? BroadcastLanes(first[2][t]) : l2[v];
            }
          }
          uint32_t* words = &words_[static_cast<size_t>(t - t0) * kRows];
          for (int v = 0; v < V; ++v) {
            Lanes c[3];
            c[A] = la[v], c[C1] = Grey ? la[v] : l1[v], c[C2] = Grey ? la[v] : l2[v];
            StorePixelWords(words + kLanes * v, c[0], c[1], c[2]);
          }
        }
      }
      // The chunk's pixels: column x of row j was made at step x + j. The
      // words are turned row by row, and four pixels are written at a time
      // while the bytes past them are the row's.
      for (int t = 0; t < t1 - t0; t += 4)
        for (int g = 0; g < kRows; g += 4)
          TransposeWords(&words_[static_cast<size_t>(t) * kRows + g], kRows, &rowWords_[g * kChunk + t], kChunk);
      for (int j = 0; j < rows; ++j) {
        uint8_t* p = out + j * stride;
        const int x0 = std::max(0, t0 - j), x1 = std::min(width, t1 - j);
        const uint32_t* w = &rowWords_[j * kChunk + x0 + j - t0];
        int x = x0;
        for (; x + 4 <= x1 && x + 6 <= width; x += 4, w += 4) PutFourPixels(p + 3 * x, w);
        for (; x < x1; ++x, ++w) PutPixel(p + 3 * x, *w, x + 1 < width);
      }
    }
  }

  int width_;
  size_t rowStride_;
  std::vector<uint8_t> residuals_;  // 3 slots x kMaxGroupRows rows x rowStride_
  std::vector<uint8_t> mixed_;      // kMaxGroupRows rows x 3 rowStride_
  std::vector<uint32_t> words_;     // the pixels of kChunk steps, one for each row of the group
  std::vector<uint32_t> rowWords_;  // the same, kChunk of each row
  bool zero_[kMaxGroupRows][3];
  bool zeroMixed_[kMaxGroupRows][3];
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
  const Segments segments(table);
  auto decodeRow = [&](int y, bool grey, uint8_t* const r[3], bool zero[3], uint8_t* spare) {
    const int br = y / kDetailBlockSize;
    const Segment* list = segments.list.data();
    const Segment *begin = list + segments.first[br], *end = list + segments.first[br + 1];
    return grey ? DecodeRow<1>(reader, begin, end, r, zero, spare) : DecodeRow<3>(reader, begin, end, r, zero, spare);
  };
  std::vector<uint8_t> spare(stride + 8);
  RowGroup group(w);
  uint8_t* r[3];
  // The first row is restored on its own, from its left neighbours alone.
  uint8_t* first = pixels.data();
  group.slots(0, true, r);
  if (!decodeRow(0, true, r, group.zero(0, true), spare.data())) return false;
  for (int x = 0; x < w; ++x)
    for (int slot = 0; slot < 3; ++slot) first[3 * x + slot] = r[slot][x];
  RestoreRowInPlace(first, nullptr, w, 0);
  // Block rows whose slots 1 and 2 are zero throughout.
  std::vector<uint8_t> zeroDifferences(static_cast<size_t>(table.blockRows));
  for (int br = 0; br < table.blockRows; ++br) {
    const uint8_t* k = &table.parameters[static_cast<size_t>(br) * table.blockColumns * 3];
    bool zero = true;
    for (int bc = 0; bc < table.blockColumns; ++bc, k += 3) zero &= k[1] == kDetailAllZero && k[2] == kDetailAllZero;
    zeroDifferences[br] = zero;
  }
  // The other rows go by groups, restored side by side. A group is grey, and
  // as large as grey groups go, when its block rows have no differences and
  // the row above it is grey; else it is a group of rows of three channels.
  bool greyAbove = false;  // whether the last group was grey, and so its last row
  for (int y0 = 1, rows = 0; y0 < h; y0 += rows) {
    rows = std::min(GroupRows(true), h - y0);
    uint8_t* out = pixels.data() + y0 * stride;
    bool grey = true;
    for (int br = y0 / kDetailBlockSize; br <= (y0 + rows - 1) / kDetailBlockSize; ++br) grey &= zeroDifferences[br];
    if (!greyAbove) {
      for (const uint8_t* p = out - stride; grey && p < out; p += 3) grey = p[0] == p[1] && p[1] == p[2];
    }
    if (!grey) rows = std::min(GroupRows(false), h - y0);
    greyAbove = grey;
    for (int j = 0; j < rows; ++j) {
      group.slots(j, grey, r);
      if (!decodeRow(y0 + j, grey, r, group.zero(j, grey), spare.data())) return false;
    }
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
