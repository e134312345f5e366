// String and number helpers shared by every part of the program.
// Text is 8-bit and read as unsigned bytes; case folding is ASCII only,
// whatever the process locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Rect.h"

// A borrowed string argument. length -1 means "not measured yet": size()
// measures it on first use (0 for a null text) and remembers the result.
struct StringRef {
  const char* text = nullptr;
  int32_t length = -1;

  StringRef() = default;
  StringRef(const char* t) : text(t) {}  // NOLINT: implicit on purpose
  StringRef(const char* t, int32_t n) : text(t), length(n) {}
  StringRef(const std::string& s) : text(s.c_str()), length(ClampLength(s.size())) {}  // NOLINT

  // Length in bytes, measuring the text the first time.
  int32_t size();

 private:
  static int32_t ClampLength(size_t n) { return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n); }
};

// The rectangle form of the game's dialog records: top, left, bottom, right.
struct Rect16 {
  int16_t top = 0;
  int16_t left = 0;
  int16_t bottom = 0;
  int16_t right = 0;
};
static_assert(sizeof(Rect16) == 8, "Rect16 is the 8-byte record image");

// ASCII case folding of one byte (bytes >= 0x80 unchanged).
inline unsigned char AsciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
inline unsigned char AsciiUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

// printf-style formatting; output beyond 4095 characters is cut.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True when t occurs in s (byte-exact); an empty t is always contained.
bool StringContains(const std::string& s, const std::string& t);

// Copy of the text with A-Z folded to a-z.
std::string ToLowerCopy(StringRef text);

// Natural order of names: digit runs compare by value, letters ignore case,
// bytes 0x80-0xFF come before ASCII. Returns -1, 0 or 1; null sorts first.
int32_t CompareNatural(const char* a, const char* b);

// Case-insensitive compare (both folded to lower case): <0, 0 or >0.
// A null text sorts before any other.
int32_t CompareNoCase(const char* a, const char* b);

// Compares at most n characters upper-cased; the result is the difference of
// the first mismatching pair as a signed 8-bit value, 0 when they match.
int32_t CompareNoCaseN(const char* a, const char* b, size_t n);

// First position of pattern in text, ignoring case; null when either is null
// or there is none; an empty pattern gives text.
const char* FindNoCase(const char* text, const char* pattern);

// strlcpy: copies at most size-1 bytes, terminates when size > 0, and returns
// strlen(src) so that a result >= size shows the text was cut.
size_t CopyStringLimited(char* dst, const char* src, size_t size);

// New malloc block holding a copy of count bytes; null when allocation fails.
// The caller frees it.
void* DuplicateBytes(const void* data, size_t count);

// Frees *p (malloc storage) when not null and sets it null.
template <class T>
void FreeAndNull(T** p) {
  if (p && *p) {
    std::free(const_cast<void*>(static_cast<const void*>(*p)));
    *p = nullptr;
  }
}

// Smallest power of two >= n; 0 and powers of two come back unchanged.
// Above 2^31 there is no 32-bit answer and the result is 0.
uint32_t NextPowerOfTwo(uint32_t n);

// floor(log2 n); 0 for n = 0 and n = 1.
int FloorLog2(uint64_t n);

// a mod b in [0, b) for b > 0; 0 when b <= 0.
int32_t PositiveModulo(int32_t a, int32_t b);

// a / b truncated, plus 1 when roundUp is set and there is a remainder.
// 0 when b is 0; a result beyond int32 is clamped.
int32_t DivideRoundUp(int32_t a, int32_t b, bool roundUp);

// Four-character code of the first four characters, blank-padded, first
// character in the most significant byte.
uint32_t ParseFourCC(StringRef text);

// Packs a rectangle into the 16-bit record form, clamping each value to the
// int16 range.
Rect16 RectToRect16(const Rect& r);

// Widens a 16-bit rectangle into *out and returns out.
Rect* Rect16ToRect(Rect* out, const Rect16* in);
