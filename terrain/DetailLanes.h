// Eight 16-bit lanes for the detail-texture codec's per-pixel arithmetic;
// with SSE2 (both the 64-bit and the 32-bit build have it) each operation on
// them is one instruction.
#pragma once

#include <cstdint>
#include <cstring>

typedef int16_t Lanes __attribute__((vector_size(16)));
constexpr int kLanes = 8;

inline Lanes LoadLanes(const int16_t* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void StoreLanes(int16_t* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

inline Lanes BroadcastLanes(int16_t v) { return Lanes{v, v, v, v, v, v, v, v}; }

// The prediction from two neighbours p, q and the corner r between them,
// lane by lane: (hi + 7 lo) / 8 when r >= hi, (7 hi + lo) / 8 when r <= lo,
// else the plane p + q - r.
inline Lanes LanePred(Lanes p, Lanes q, Lanes r) {
  const Lanes hi = p > q ? p : q;
  const Lanes lo = p > q ? q : p;
  // (hi + 7 lo) / 8 is lo + (hi - lo) / 8, and (7 hi + lo) / 8 is hi less
  // (hi - lo) / 8 rounded up, both rounded down as the shifts round.
  const Lanes spread = hi - lo;
  const Lanes nearLo = lo + (spread >> 3);
  const Lanes nearHi = hi - ((spread + 7) >> 3);
  const Lanes plane = p + q - r;
  return r >= hi ? nearLo : r <= lo ? nearHi : plane;
}

// The fold of byte differences (0, -1, 1, -2, ... -> 0, 1, 2, 3, ...) and
// its inverse.
inline Lanes LaneFold(Lanes v) {
  const Lanes s = (v << 8) >> 8;  // the low byte, signed
  return (s + s) ^ (s >> 7);
}

inline Lanes LaneUnfold(Lanes u) { return (u >> 1) ^ -(u & 1); }

// Lanes picked from v (indices 0 to 7) or from a second vector w (8 to 15).
#if defined(__clang__)
#define VARN_LANES(v, w, ...) __builtin_shufflevector(v, w, __VA_ARGS__)
#else
#define VARN_LANES(v, w, ...) __builtin_shuffle(v, w, Lanes{__VA_ARGS__})
#endif

// Lane j of the result is lane j - 1 of v; lane 0 is 0.
inline Lanes ShiftLanesUp(Lanes v) { return VARN_LANES(v, Lanes{}, 8, 0, 1, 2, 3, 4, 5, 6); }

// The sum of the lanes (which must not overflow 16 bits).
inline int LaneSum(Lanes v) {
  v += VARN_LANES(v, v, 4, 5, 6, 7, 0, 1, 2, 3);
  v += VARN_LANES(v, v, 2, 3, 0, 1, 2, 3, 0, 1);
  v += VARN_LANES(v, v, 1, 0, 1, 0, 1, 0, 1, 0);
  return v[0];
}
