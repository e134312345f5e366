/*
 * Converts tag headers between their big-endian file form and the in-memory TagHeader, reading
 * either the current layout or an older one. Each layout is described by a table of words checked
 * at compile time against its struct. Readers pick the layout from the signature in the raw bytes;
 * old headers are swapped by their own layout, then copied field by field into a zeroed current
 * header in place. Writing always uses the current layout, and the name helpers keep the 32-byte
 * name field zero-padded and terminated.
 */
#include "codex/TagHeader.h"

#include <cstring>
#include <vector>

#include "core/BigEndianLayout.h"

// HasNameMarker looks for this text anywhere within a header's name.
const char* const NameMarker = "~codex_placeholder~";

namespace {

// Size word, then (count, code) runs: 0 copy bytes, 1/2 swap 16/32-bit, 4 zero-fill.
constexpr uint16_t kCurrentWords[] = {64, 1, 1, 2, 0, 31, 0, 1, 4, 5, 2, 1, 1, 2, 0, 1, 2};
constexpr uint16_t kOldWords[] = {64, 31, 0, 1, 4, 3, 2, 2, 1, 4, 2};
constexpr BigEndianLayout kCurrentLayout(kCurrentWords);
constexpr BigEndianLayout kOldLayout(kOldWords);
// Each layout's size must match the struct it fills, or the build stops.
static_assert(kCurrentLayout.valid() && kCurrentLayout.memorySize() == sizeof(TagHeader), "current tag header layout");
static_assert(kOldLayout.valid() && kOldLayout.memorySize() == sizeof(OldTagHeader), "old tag header layout");

// Reads the last four bytes of the raw header big-endian, so it works on bytes still as they came
// from the file, before any conversion.
uint32_t SignatureOfRaw(const uint8_t* raw) {
  return (uint32_t(raw[60]) << 24) | (uint32_t(raw[61]) << 16) | (uint32_t(raw[62]) << 8) | raw[63];
}

}  // namespace

// Assumes the current layout without looking at the signature; CheckTagHeader tests the signature
// afterwards.
void DecodeTagHeader(TagHeader* out, const uint8_t raw[64]) {
  ConvertBigEndianStructs(out, raw, 1, kCurrentLayout);
}

static void ConvertCurrentRowsInPlace(TagHeader* rows, uint32_t count);

// Any other signature returns false and leaves out untouched.
bool DecodeAnyTagHeader(TagHeader* out, const uint8_t raw[64]) {
  uint32_t signature = SignatureOfRaw(raw);
  if (signature == kTagSignature) {
    std::memcpy(out, raw, kTagHeaderSize);
    ConvertCurrentRowsInPlace(out, 1);
  } else if (signature == kOldTagSignature) {
    ConvertBigEndianStructs(out, raw, 1, kOldLayout);
    ConvertOldTagHeaders(out, 1);
  } else {
    return false;
  }
  return true;
}

// Works in place: each row is first copied out as an OldTagHeader because the widened header
// overwrites the same bytes. Only the low 16 bits of the old version word survive, the signature
// stays the old one so HasTagSignature still accepts it, and all other fields are zero.
void ConvertOldTagHeaders(TagHeader* headers, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    OldTagHeader old;
    std::memcpy(&old, &headers[i], sizeof old);
    TagHeader h;
    std::memset(&h, 0, sizeof h);
    std::memcpy(h.name, old.name, sizeof h.name);
    h.group = old.group;
    h.tagId = old.tagId;
    h.dataOffset = old.dataOffset;
    h.size = old.size;
    h.version = uint16_t(old.versionWord & 0xFFFF);
    h.signature = kOldTagSignature;
    std::memcpy(&headers[i], &h, sizeof h);
  }
}

// The first row's signature picks the layout for all count rows; returns count * kTagHeaderSize,
// or 0 on a short read or an unknown signature, with out then holding unconverted bytes.
uint32_t ReadTagHeaders(TagHeader* out, FILE* stream, uint32_t count) {
  if (count == 0 || !stream) return 0;
  if (std::fread(out, kTagHeaderSize, count, stream) != count) return 0;
  uint32_t signature = SignatureOfRaw(reinterpret_cast<const uint8_t*>(out));
  if (signature == kTagSignature) {
    ConvertBigEndianStructsInPlace(out, count, kCurrentLayout);
  } else if (signature == kOldTagSignature) {
    ConvertBigEndianStructsInPlace(out, count, kOldLayout);
    ConvertOldTagHeaders(out, count);
  } else {
    return 0;
  }
  return count * kTagHeaderSize;
}

// The current layout's conversion spelled out: archive entry tables hold
// tens of thousands of rows, and walking the descriptor for each costs more
// than reading them. A test holds it equal to the descriptor's conversion.
static void ConvertCurrentRowsInPlace(TagHeader* rows, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    TagHeader& h = rows[i];
    h.identifier = __builtin_bswap16(h.identifier);
    // Forcing the last name byte to zero keeps the name terminated even when the file fills all 32
    // bytes.
    h.name[31] = 0;
    h.group = __builtin_bswap32(h.group);
    h.tagId = __builtin_bswap32(h.tagId);
    h.dataOffset = __builtin_bswap32(h.dataOffset);
    h.size = __builtin_bswap32(h.size);
    h.user = __builtin_bswap32(h.user);
    h.version = __builtin_bswap16(h.version);
    h.signature = __builtin_bswap32(h.signature);
  }
}

// Rows must hold raw current-layout bytes; no signature is checked.
void DecodeCurrentTagHeaders(TagHeader* rows, uint32_t count) { ConvertCurrentRowsInPlace(rows, count); }

void DecodeOldTagHeaders(TagHeader* rows, uint32_t count) {
  ConvertBigEndianStructsInPlace(rows, count, kOldLayout);
  ConvertOldTagHeaders(rows, count);
}

// Skips the signature test, for a stream known to hold only current headers.
uint32_t ReadCurrentTagHeaders(TagHeader* out, FILE* stream, uint32_t count) {
  if (count == 0 || !stream) return 0;
  if (std::fread(out, kTagHeaderSize, count, stream) != count) return 0;
  ConvertCurrentRowsInPlace(out, count);
  return count * kTagHeaderSize;
}

// Widening runs only when ReadBigEndianStructs reports a non-zero result, which is returned as is.
uint32_t ReadOldTagHeaders(TagHeader* out, FILE* stream, uint32_t count) {
  if (count == 0 || !stream) return 0;
  uint32_t n = uint32_t(ReadBigEndianStructs(out, count, kOldLayout, stream));
  if (n == 0) return 0;
  ConvertOldTagHeaders(out, count);
  return n;
}

uint32_t WriteTagHeaders(const TagHeader* headers, FILE* stream, uint32_t count) {
  if (count == 0 || !stream) return 0;
  return uint32_t(WriteBigEndianStructs(headers, count, kCurrentLayout, stream));
}

bool HasTagSignature(const TagHeader* header) {
  return header->signature == kTagSignature || header->signature == kOldTagSignature;
}

// The size check is done in 64 bits, so a file shorter than the header gives a negative target
// that no size matches instead of wrapping round.
bool CheckTagHeader(TagHeader* out, const uint8_t* raw, uint32_t fileSize) {
  DecodeTagHeader(out, raw);
  if (!HasTagSignature(out)) return false;
  return int64_t(out->size) == int64_t(fileSize) - int64_t(kTagHeaderSize);
}

// The 32 bytes are copied into a terminated buffer, so a name filling the whole field is searched
// safely.
bool HasNameMarker(const TagHeader* header) {
  char name[33];
  std::memcpy(name, header->name, 32);
  name[32] = 0;
  return std::strstr(name, NameMarker) != nullptr;
}

// At most 31 characters go over a zeroed field, so the name always ends with a zero; a null name
// leaves it empty.
void SetTagHeaderName(TagHeader* header, const char* name) {
  std::memset(header->name, 0, sizeof header->name);
  if (name) std::strncpy(header->name, name, 31);
}

// strnlen stops at the field size, so an unterminated name still gives at most 32 characters.
std::string TagHeaderName(const TagHeader& header) {
  return std::string(header.name, strnlen(header.name, sizeof header.name));
}
