// Reads the bit sequence DetailBitWriter makes, bounded to a word count:
// every read past the last word fails and leaves the reader failed.
//
// The words are read into a 64-bit window, next bit at the top, so that a
// Rice code's run of one-bits is counted in one step. Only a field that
// crosses a word boundary differs from a plain top-down stream (its low bits
// come first), and the window knows where each boundary falls.
#pragma once

#include <cstddef>
#include <cstdint>

// The value of a 6-bit field read top-down whose first `left` bits (1 to 5)
// ended a word, and so were its low bits; row 0 holds the fields that
// crossed no word's end.
struct CrossedSixBitFields {
  uint8_t value[6][64];
  constexpr CrossedSixBitFields() : value() {
    for (int left = 0; left < 6; ++left)
      for (int bits = 0; bits < 64; ++bits)
        value[left][bits] =
            static_cast<uint8_t>(left == 0 ? bits : (bits & ((1 << (6 - left)) - 1)) << left | bits >> (6 - left));
  }
};
inline constexpr CrossedSixBitFields kCrossedSixBitFields{};

class DetailBitReader {
 public:
  DetailBitReader(const uint32_t* words, size_t wordCount) : words_(words), count_(wordCount) {}

  // The next field of n (0 to 32) bits; false when the words run out.
  bool readBits(int n, uint32_t* value) {
    if (n <= 0) {
      *value = 0;
      return true;
    }
    refill();
    if (n > available_) return false;
    *value = field(static_cast<uint32_t>(window_ >> (64 - n)), n, available_);
    consume(n);
    return true;
  }

  // A Rice-coded residual with parameter k (0 to 6); false when the words run
  // out or the value would exceed 255 (no writer makes such a code).
  bool readRice(int k, uint32_t* value) {
    refill();
    return readRiceInWindow(k, value);
  }

  // Tops the window up to more than 32 bits while words remain.
  void refill() {
    if (available_ <= 32 && next_ < count_) {
      window_ |= static_cast<uint64_t>(words_[next_++]) << (32 - available_);
      available_ += 32;
    }
  }

  // readRice without topping up the window first, so that a pixel's few
  // codes are read after one refill. A code longer than what is left in the
  // window is read by refilling, at a cost. Always inlined: a call per code
  // would cost as much as the reading.
  __attribute__((always_inline)) bool readRiceInWindow(int k, uint32_t* value) {
    // The bits past available_ are 0, so the run of ones stops there at last
    // (or at bit 0, which sends a run of 63 or more to the long reading).
    // The zero bit's place from the bottom, so that the length is one
    // subtraction from it: the next code waits for that length.
    const int zeroBit = 63 ^ __builtin_clzll(~window_ | 1u);
    const int ones = 63 - zeroBit;
    const int length = 64 + k - zeroBit;
    if (__builtin_expect(length > available_ || length >= 64, 0)) {
      DetailBitReader copy = *this;
      uint32_t longValue = 0;
      const bool ok = ReadLongRice(&copy, k, &longValue);
      *this = copy;
      *value = longValue;
      return ok;
    }
    // The k bits after the zero bit (none for k = 0, shifted out in two steps).
    const uint32_t low = static_cast<uint32_t>(window_ << (ones + 1) >> 1 >> (63 - k));
    // When those bits cross the end of a word, the ones before the end are
    // the low ones. For the larger parameters that happens a fifth of the
    // time, at random, and is put right without a branch, which would often
    // be mispredicted; for the smaller ones seldom, and a branch costs less.
    const int left = 32 - (-(available_ - ones - 1) & 31);  // the field's bits before the word's end
    uint32_t fieldValue = low;
    if (k >= 4) {
      const int over = (k - left) & ~((k - left) >> 31);  // k - left when positive, else 0
      fieldValue = static_cast<uint32_t>(static_cast<uint64_t>(low & ((1u << over) - 1u)) << left) | low >> over;
    } else if (__builtin_expect(k > left, 0)) {
      fieldValue = (low & ((1u << (k - left)) - 1u)) << left | low >> (k - left);
    }
    *value = static_cast<uint32_t>(ones) << k | fieldValue;
    window_ <<= length;
    available_ -= length;
    return *value <= 255;
  }

  // Three codes of parameter 6, the largest, into out[0], out[1] and out[2],
  // as three readRice(6) calls read them; false when one would exceed 255 or
  // the words run out. Noise is coded so: a valid code of it is at most 10
  // bits (up to three ones, the zero, six bits), so after one refill the
  // three lie in the window, and a code of four ones or more is only marked
  // invalid and read short. A field crossing into the next word (at most one
  // boundary lies within 30 bits) is turned back through a table.
  __attribute__((always_inline)) bool readThreeLargest(uint8_t* out0, uint8_t* out1, uint8_t* out2) {
    refill();
    if (__builtin_expect(available_ < 30, 0)) {  // the end of the words
      DetailBitReader copy = *this;
      const bool ok = ReadThreeLargestSlowly(&copy, out0, out1, out2);
      *this = copy;
      return ok;
    }
    uint64_t window = window_;
    int boundary = available_ - 32;  // bits before the next word's first, when positive
    int seen = 0;                    // each code's first four bits plus 1, or'ed
    auto code = [&](uint8_t* out) __attribute__((always_inline)) {
      const int top = static_cast<int>(window >> 60);
      seen |= top + 1;  // 16 for four ones
      // Its ones (3 for four or more), the nibble `top` of a constant: a
      // step shorter than counting them, and the codes wait on each other.
      const int q = static_cast<int>(0x3322111100000000ull >> 4 * top & 15);
      const uint32_t bits = static_cast<uint32_t>(window << q << 1 >> 58);
      const unsigned left = static_cast<unsigned>(boundary - q - 1);  // the field's bits before the boundary
      *out = static_cast<uint8_t>(q << 6 | kCrossedSixBitFields.value[left < 6 ? left : 0][bits]);
      window <<= q + 7;
      boundary -= q + 7;
    };
    code(out0);
    code(out1);
    code(out2);
    window_ = window;
    available_ = boundary + 32;
    return seen < 16;
  }

  // The next 8 bits, zeros past the end of the words, and how many bits are
  // there to read in the window.
  uint32_t peekByte() const { return static_cast<uint32_t>(window_ >> 56); }
  int available() const { return available_; }

  // Passes over n bits, n being at most available().
  void skip(int n) {
    window_ <<= n;
    available_ -= n;
  }

  // Bits consumed so far.
  uint64_t position() const { return 32 * static_cast<uint64_t>(next_) - static_cast<uint64_t>(available_); }

 private:
  void consume(int n) {
    window_ = n >= 64 ? 0 : window_ << n;
    available_ -= n;
  }

  // The value of an n-bit field read top-down, which started with `ahead`
  // bits unread in the window: when it crossed the end of its word, the bits
  // before that end were its low bits.
  static uint32_t field(uint32_t bits, int n, int ahead) {
    const int left = 32 - (-ahead & 31);  // bits of the field's first word
    if (n <= left) return bits;
    return (bits & ((1u << (n - left)) - 1u)) << left | bits >> (n - left);
  }

  // readThreeLargest code by code, out of line on a copy (see ReadLongRice).
  __attribute__((noinline)) static bool ReadThreeLargestSlowly(DetailBitReader* reader, uint8_t* out0, uint8_t* out1,
                                                               uint8_t* out2) {
    uint32_t v[3] = {};
    bool ok = true;
    for (int i = 0; i < 3; ++i) ok &= reader->readRice(6, &v[i]);
    *out0 = static_cast<uint8_t>(v[0]);
    *out1 = static_cast<uint8_t>(v[1]);
    *out2 = static_cast<uint8_t>(v[2]);
    return ok;
  }

  // readLongRice out of line, on a copy of the reader: a reader held in a
  // local variable then never has its address taken, so that the byte
  // stores of the loops that read codes cannot write over it, and it stays
  // in registers.
  __attribute__((noinline)) static bool ReadLongRice(DetailBitReader* reader, int k, uint32_t* value) {
    return reader->readLongRice(k, value);
  }

  // A code longer than the window holds: its ones are counted window by window.
  bool readLongRice(int k, uint32_t* value) {
    const uint32_t maxQ = 255u >> k;
    uint32_t q = 0;
    for (;;) {
      refill();
      if (available_ == 0) return false;
      const uint64_t zeros = ~window_;
      const int ones = zeros ? __builtin_clzll(zeros) : 64;
      if (ones < available_) {
        q += static_cast<uint32_t>(ones);
        consume(ones + 1);
        break;
      }
      q += static_cast<uint32_t>(available_);
      consume(available_);
      if (q > maxQ) return false;
    }
    if (q > maxQ) return false;
    uint32_t r = 0;
    if (!readBits(k, &r)) return false;
    *value = q << k | r;
    return *value <= 255;
  }

  const uint32_t* words_;
  size_t count_;
  size_t next_ = 0;      // index of the next word to load
  uint64_t window_ = 0;  // unread bits from bit 63 down, zeros after them
  int available_ = 0;    // unread bits in window_
};
