/*
 * Reads, shows, orders and writes typed fields at a column's offset inside caller records. Every
 * access goes through memcpy-based readers and writers keyed by the column's size, so fields need
 * no alignment. FormatListCell and CompareListField turn a field into text or an order by type;
 * StoreListField parses edited text back, clamping numbers, and ListFieldMaxLength bounds that
 * edit. ListFieldText serves the three text types for both display and comparison.
 */
#include "toolkit/ListColumn.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "core/StringUtil.h"

#pragma GCC diagnostic ignored "-Wformat-nonliteral"

namespace {

const unsigned char* FieldOf(const ListColumn& c, const void* record) {
  // No bounds check: the record must span offset plus size bytes.
  return static_cast<const unsigned char*>(record) + c.offset;
}

// 1 and 2 bytes zero-extended, 4 and 8 bytes as their first 4, others 0.
uint32_t ReadUnsigned(const unsigned char* p, int size) {
  switch (size) {
    case 1: return p[0];
    case 2: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case 4:
    case 8: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    default: return 0;
  }
}

double ReadReal(const unsigned char* p, int size) {
  if (size == 4) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
  }
  if (size == 8) {
    double d;
    std::memcpy(&d, p, 8);
    return d;
  }
  return 0;
}

// 1 and 2 bytes unsigned, 4 bytes signed.
double ReadFixed(const unsigned char* p, int size) {
  // Example: a 2-byte 0x8000 gives 0.5; a 4-byte -65536 gives -1.0.
  if (size == 1 || size == 2) return ReadUnsigned(p, size) / 65536.0;
  if (size == 4) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v / 65536.0;
  }
  return 0;
}

void WriteUnsigned(unsigned char* p, int size, uint32_t v) {
  if (size == 1) {
    p[0] = static_cast<unsigned char>(v);
  } else if (size == 2) {
    const uint16_t s = static_cast<uint16_t>(v);
    std::memcpy(p, &s, 2);
  } else if (size == 4 || size == 8) {
    // Size 8 writes only its first 4 bytes and leaves the rest; other sizes write nothing.
    std::memcpy(p, &v, 4);
  }
}

int Format(char* out, size_t outSize, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // vsnprintf returns the untruncated length, so the result is cut to what fit: outSize 8 and 10
  // characters of text give 7. An encoding error gives an empty string.
  const int n = std::vsnprintf(out, outSize, format, args);
  va_end(args);
  if (n < 0) {
    out[0] = 0;
    return 0;
  }
  return static_cast<size_t>(n) >= outSize ? static_cast<int>(outSize - 1) : n;
}

int CompareReals(double a, double b) {
  const bool na = std::isnan(a), nb = std::isnan(b);
  // Two NaNs compare equal.
  if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
  return (a > b) - (a < b);
}

// Comparison instead of subtraction, which would wrap: 0 against 0xFFFFFFFF gives -1.
int CompareUnsigned(uint32_t a, uint32_t b) { return (a > b) - (a < b); }

// Integer part of a decimal text clamped to [lo, hi]; 0 when none.
int64_t ParseClamped(const char* text, int64_t lo, int64_t hi) {
  errno = 0;
  // Text without leading digits gives 0; out-of-range text saturates in strtoll and is then
  // clamped, e.g. 3000000000 to the int32 maximum.
  const long long v = std::strtoll(text, nullptr, 10);
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

}  // namespace

const char* ListFieldText(const ListColumn& c, const void* record, char* scratch, size_t scratchSize) {
  if (!record) return nullptr;
  const unsigned char* p = FieldOf(c, record);
  switch (c.type) {
    case kColumnChars: {
      if (scratchSize == 0) return nullptr;
      // Copies at most min(size, scratchSize - 1) bytes, stopping at a NUL, so an unterminated
      // array still yields a terminated string: size 8 holding 8 letters gives all 8.
      size_t n = c.size > 0 ? static_cast<size_t>(c.size) : 0;
      if (n > scratchSize - 1) n = scratchSize - 1;
      size_t len = 0;
      while (len < n && p[len]) ++len;
      std::memcpy(scratch, p, len);
      scratch[len] = 0;
      return scratch;
    }
    case kColumnCharPointer: {
      const char* s;
      // Returns the pointer itself; the text stays the caller's.
      std::memcpy(&s, p, sizeof s);
      return s ? s : "";
    }
    // The field must hold a constructed std::string.
    case kColumnString: return reinterpret_cast<const std::string*>(p)->c_str();
    default: return nullptr;
  }
}

int FormatListCell(const ListColumn& c, const void* record, char* out, size_t outSize) {
  if (!out || outSize == 0) return 0;
  out[0] = 0;
  if (!record) return 0;
  const unsigned char* p = FieldOf(c, record);
  switch (c.type) {
    case kColumnFourCC: {
      // Characters are taken from the top byte down: 0x41424344 gives ABCD.
      const uint32_t v = ReadUnsigned(p, c.size == 8 ? 4 : c.size);
      const char code[5] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                            static_cast<char>(v), 0};
      return Format(out, outSize, c.format ? c.format : "%s", code);
    }
    case kColumnChars:
    case kColumnCharPointer:
    case kColumnString: {
      char scratch[kCellTextSize];
      const char* s = ListFieldText(c, record, scratch, sizeof scratch);
      return Format(out, outSize, c.format ? c.format : "%s", s ? s : "");
    }
    case kColumnUnsigned:
      // Cast to int32 for %d: 0xFFFFFFFF shows -1.
      return Format(out, outSize, c.format ? c.format : "%d", static_cast<int32_t>(ReadUnsigned(p, c.size)));
    case kColumnReal: return Format(out, outSize, c.format ? c.format : "%g", ReadReal(p, c.size));
    case kColumnFixed: return Format(out, outSize, c.format ? c.format : "%g", ReadFixed(p, c.size));
    default: return 0;
  }
}

int CompareListField(const ListColumn& c, const void* a, const void* b) {
  // Null records order before others; two nulls are equal.
  if (!a || !b) return (a != nullptr) - (b != nullptr);
  const unsigned char* pa = FieldOf(c, a);
  const unsigned char* pb = FieldOf(c, b);
  switch (c.type) {
    case kColumnFourCC:
    case kColumnUnsigned: return CompareUnsigned(ReadUnsigned(pa, c.size), ReadUnsigned(pb, c.size));
    case kColumnChars:
    case kColumnCharPointer:
    case kColumnString: {
      char sa[kCellTextSize], sb[kCellTextSize];
      // Char arrays are copied into the buffers; pointer and string fields compare their own text.
      return CompareNatural(ListFieldText(c, a, sa, sizeof sa), ListFieldText(c, b, sb, sizeof sb));
    }
    case kColumnReal: return CompareReals(ReadReal(pa, c.size), ReadReal(pb, c.size));
    case kColumnFixed: return CompareReals(ReadFixed(pa, c.size), ReadFixed(pb, c.size));
    default: return 0;
  }
}

int ListFieldMaxLength(const ListColumn& c) {
  switch (c.type) {
    case kColumnFourCC: return 4;
    case kColumnChars: return c.size > 1 ? c.size - 1 : 0;  // room for the terminator
    case kColumnString: return 256;
    case kColumnUnsigned: return 11;
    case kColumnReal:
    case kColumnFixed: return 16;
    // Char pointers fall here: they take no in-place edit, and StoreListField refuses them too.
    default: return 0;
  }
}

bool StoreListField(const ListColumn& c, void* record, const char* text) {
  if (!record || !text) return false;
  unsigned char* p = static_cast<unsigned char*>(record) + c.offset;
  switch (c.type) {
    case kColumnFourCC:
      if (c.size != 1 && c.size != 2 && c.size != 4 && c.size != 8) return false;
      WriteUnsigned(p, c.size, ParseFourCC(text));
      return true;
    case kColumnChars:
      if (c.size <= 0) return false;
      CopyStringLimited(reinterpret_cast<char*>(p), text, static_cast<size_t>(c.size));
      return true;
    // Assigns a copy into the caller's string.
    case kColumnString: *reinterpret_cast<std::string*>(p) = text; return true;
    case kColumnUnsigned: {
      // atoi semantics without its overflow: clamped to int32, then cut to the field.
      if (c.size != 1 && c.size != 2 && c.size != 4 && c.size != 8) return false;
      // Example: "-1" into 2 bytes stores 0xFFFF; "99999999999" stores the int32 maximum cut to
      // the field.
      const int64_t v =
          ParseClamped(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
      WriteUnsigned(p, c.size, static_cast<uint32_t>(static_cast<int32_t>(v)));
      return true;
    }
    case kColumnReal: {
      const double v = std::atof(text);
      if (c.size == 4) {
        float f = static_cast<float>(v);
        std::memcpy(p, &f, 4);
        return true;
      }
      if (c.size == 8) {
        std::memcpy(p, &v, 8);
        return true;
      }
      return false;
    }
    case kColumnFixed: {
      // Example: "1.5" gives 98304. Huge input such as 1e300 clamps to the int32 maximum; NaN
      // becomes 0.
      double v = std::trunc(std::atof(text) * 65536.0);
      if (std::isnan(v)) v = 0;
      // Clamped to int32 before the conversion, then cut to the field.
      const double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
      if (c.size != 1 && c.size != 2 && c.size != 4) return false;
      // Clamping first keeps the double-to-int32 conversion defined.
      v = v < lo ? lo : (v > hi ? hi : v);
      WriteUnsigned(p, c.size, static_cast<uint32_t>(static_cast<int32_t>(v)));
      return true;
    }
    default: return false;
  }
}
