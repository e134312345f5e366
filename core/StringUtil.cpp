/*
 * String helpers: a string reference measured on demand, formatting, ASCII case-insensitive and
 * natural-order comparisons, bounded copying, small integer arithmetic with its edge cases, and
 * conversion between 32-bit and 16-bit rectangles.
 */
#include "core/StringUtil.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

int32_t StringRef::size() {
  // A negative length means not yet measured. The result is stored, so later calls return it
  // directly, and a null text measures 0.
  if (length < 0) length = text ? ClampLength(std::strlen(text)) : 0;
  return length;
}

std::string FormatString(const char* format, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return std::string();
  // vsnprintf reports the full length in n, so longer output is cut at the 4095 bytes that fit.
  return std::string(buffer, n < static_cast<int>(sizeof buffer) ? static_cast<size_t>(n) : sizeof buffer - 1);
}

bool StringContains(const std::string& s, const std::string& t) {
  return s.rfind(t) != std::string::npos;
}

std::string ToLowerCopy(StringRef text) {
  int32_t n = text.size();
  std::string out(text.text ? text.text : "", static_cast<size_t>(n));
  for (char& c : out) c = static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
  return out;
}

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Next natural-order token of *p: a digit run is its value + 256 (wrapping
// like the 32-bit accumulator it always was), any other byte its A-Z-folded
// value read as a signed 8-bit number.
int32_t NextNaturalToken(const unsigned char*& p) {
  if (IsDigit(*p)) {
    uint32_t value = 0;
    while (IsDigit(*p)) value = value * 10u + static_cast<uint32_t>(*p++ - '0');
    // For "file2" against "file10", the letter tokens are equal, then 258 meets 266, so "file2"
    // sorts first.
    return static_cast<int32_t>(value + 256u);
  }
  return static_cast<int8_t>(AsciiLower(*p++));
}

}  // namespace

int32_t CompareNatural(const char* a, const char* b) {
  if (a == b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
  while (*pa) {
    if (!*pb) return 1;
    int32_t ta = NextNaturalToken(pa);
    int32_t tb = NextNaturalToken(pb);
    if (ta != tb) return ta < tb ? -1 : 1;
  }
  return *pb ? -1 : 0;
}

int32_t CompareNoCase(const char* a, const char* b) {
  if (a == b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
  for (;; ++pa, ++pb) {
    int ca = AsciiLower(*pa), cb = AsciiLower(*pb);
    // Returns the difference of the lowered bytes at the first mismatch, or 0 when both strings
    // end together.
    if (ca != cb || ca == 0) return ca - cb;
  }
}

int32_t CompareNoCaseN(const char* a, const char* b, size_t n) {
  if (n == 0 || a == b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = AsciiUpper(pa[i]), cb = AsciiUpper(pb[i]);
    if (ca != cb) return static_cast<int8_t>(static_cast<uint8_t>(ca - cb));
    if (ca == 0) return 0;
  }
  return 0;
}

const char* FindNoCase(const char* text, const char* pattern) {
  if (!text || !pattern) return nullptr;
  for (const char* start = text;; ++start) {
    size_t i = 0;
    while (pattern[i] && AsciiLower(static_cast<unsigned char>(start[i])) ==
                             AsciiLower(static_cast<unsigned char>(pattern[i])))
      ++i;
    // An empty pattern matches at text itself.
    if (!pattern[i]) return start;
    if (!*start) return nullptr;
  }
}

size_t CopyStringLimited(char* dst, const char* src, size_t size) {
  size_t length = std::strlen(src);
  if (size > 0) {
    // Copies at most size - 1 bytes and terminates them, but returns the full source length: size
    // 4 with "hello" writes "hel" and returns 5.
    size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(dst, src, n);
    dst[n] = 0;
  }
  return length;
}

void* DuplicateBytes(const void* data, size_t count) {
  // A zero count still allocates one byte, so a null result means malloc failed.
  void* copy = std::malloc(count ? count : 1);
  if (copy && count) std::memcpy(copy, data, count);
  return copy;
}

uint32_t NextPowerOfTwo(uint32_t n) {
  if (n == 0) return 0;
  --n;
  // Spreads the highest set bit downward. For 5, n becomes 4 (100), then 111, and the +1 gives 8;
  // an exact power such as 8 stays 8.
  n |= n >> 1; n |= n >> 2; n |= n >> 4; n |= n >> 8; n |= n >> 16;
  return n + 1;
}

int FloorLog2(uint64_t n) {
  int log = 0;
  // 0 and 1 give 0; 10 gives 3.
  while (n > 1) {
    n >>= 1;
    ++log;
  }
  return log;
}

int32_t PositiveModulo(int32_t a, int32_t b) {
  if (b <= 0) return 0;
  int32_t r = a % b;
  // % keeps the dividend's sign, so -3 mod 5 gives -3, which is moved to 2.
  return r < 0 ? r + b : r;
}

int32_t DivideRoundUp(int32_t a, int32_t b, bool roundUp) {
  if (b == 0) return 0;
  // 64-bit division cannot overflow on INT32_MIN / -1, and the result is clamped back to 32 bits.
  // For example, 7 / 2 with roundUp gives 3, then 4.
  int64_t q = static_cast<int64_t>(a) / b;
  if (roundUp && static_cast<int64_t>(a) % b != 0) ++q;
  if (q > INT32_MAX) return INT32_MAX;
  if (q < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(q);
}

uint32_t ParseFourCC(StringRef text) {
  int32_t n = text.size();
  uint32_t code = 0;
  for (int32_t i = 0; i < 4; ++i) {
    // The first byte ends up in the highest 8 bits, and missing bytes become spaces: "ab" packs as
    // 'a', 'b', ' ', ' '.
    unsigned char c = (i < n && text.text) ? static_cast<unsigned char>(text.text[i]) : ' ';
    code = (code << 8) | c;
  }
  return code;
}

namespace {
int16_t ClampToInt16(int32_t v) {
  return static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : (v > INT16_MAX ? INT16_MAX : v));
}
}  // namespace

Rect16 RectToRect16(const Rect& r) {
  Rect16 out;
  out.top = ClampToInt16(r.top);
  out.left = ClampToInt16(r.left);
  out.bottom = ClampToInt16(r.bottom);
  out.right = ClampToInt16(r.right);
  return out;
}

Rect* Rect16ToRect(Rect* out, const Rect16* in) {
  // Every 16-bit value fits in 32 bits, so nothing is lost; out is returned so the call can be
  // used in an expression.
  out->left = in->left;
  out->top = in->top;
  out->right = in->right;
  out->bottom = in->bottom;
  return out;
}
