// The 64-byte header at the start of every tag file and in every row of an
// archive's entry table. The memory form has the file's offsets, in native
// byte order. Two file layouts exist: current ('vyr2') and old ('vyrm');
// only the current one is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "codex/TagGroup.h"

struct TagHeader {
  uint16_t identifier;
  uint8_t flags;
  uint8_t type;
  char name[32];  // at most 31 characters; byte 35 is always written 0
  uint32_t group;
  uint32_t tagId;
  uint32_t dataOffset;  // 64 in a tag file; absolute in an archive
  uint32_t size;        // body length
  uint32_t user;
  uint16_t version;
  uint8_t foundationIndex;
  uint8_t ownerIndex;
  uint32_t signature;  // 'vyr2', or 'vyrm' after reading an old header
};
static_assert(sizeof(TagHeader) == 64, "tag header is 64 bytes");
static_assert(offsetof(TagHeader, name) == 4 && offsetof(TagHeader, group) == 36 &&
                  offsetof(TagHeader, tagId) == 40 && offsetof(TagHeader, dataOffset) == 44 &&
                  offsetof(TagHeader, size) == 48 && offsetof(TagHeader, user) == 52 &&
                  offsetof(TagHeader, version) == 56 && offsetof(TagHeader, foundationIndex) == 58 &&
                  offsetof(TagHeader, ownerIndex) == 59 && offsetof(TagHeader, signature) == 60,
              "tag header offsets follow the file");

// The old layout, as decoded before conversion.
struct OldTagHeader {
  char name[32];  // byte 31 zero-filled
  uint32_t group;
  uint32_t tagId;
  uint32_t versionWord;  // low 16 bits are the version
  uint16_t unused1;
  uint16_t unused2;
  uint32_t dataOffset;
  uint32_t size;
  uint32_t unused3;
  uint32_t signature;
};
static_assert(sizeof(OldTagHeader) == 64, "old tag header is 64 bytes");
static_assert(offsetof(OldTagHeader, versionWord) == 40 && offsetof(OldTagHeader, dataOffset) == 48 &&
                  offsetof(OldTagHeader, signature) == 60,
              "old tag header offsets follow the file");

constexpr uint32_t kTagSignature = MakeFourCC("vyr2");
constexpr uint32_t kOldTagSignature = MakeFourCC("vyrm");
constexpr uint32_t kTagHeaderSize = 64;
constexpr uint32_t kNoTagId = 0xFFFFFFFFu;

// A name holding this text is a placeholder: validating or committing a local
// file replaces it by the file's name.
extern const char* const NameMarker;

// Reads count headers of either layout; the first header's signature decides
// for all. Returns count * 64, or 0 (short read, count 0, unknown signature:
// then out holds the raw bytes).
uint32_t ReadTagHeaders(TagHeader* out, FILE* stream, uint32_t count);

// Reads count current-layout headers without testing the signature.
uint32_t ReadCurrentTagHeaders(TagHeader* out, FILE* stream, uint32_t count);

// Reads count old-layout headers and converts them.
uint32_t ReadOldTagHeaders(TagHeader* out, FILE* stream, uint32_t count);

// Decodes count rows read raw from a file, in place: current layout
// (DecodeCurrentTagHeaders) or old layout, converted (DecodeOldTagHeaders).
void DecodeCurrentTagHeaders(TagHeader* rows, uint32_t count);
void DecodeOldTagHeaders(TagHeader* rows, uint32_t count);

// Converts count decoded old-layout headers (stored as TagHeader bytes) in place.
void ConvertOldTagHeaders(TagHeader* headers, uint32_t count);

// Writes count headers in the current layout. Returns count * 64, or 0.
uint32_t WriteTagHeaders(const TagHeader* headers, FILE* stream, uint32_t count);

// True when the signature is 'vyr2' or 'vyrm'.
bool HasTagSignature(const TagHeader* header);

// Decodes 64 raw bytes as the current layout and accepts them when the
// signature is known and size == fileSize - 64 (64-bit arithmetic).
bool CheckTagHeader(TagHeader* out, const uint8_t* raw, uint32_t fileSize);

// Decodes a 64-byte image of either layout (the signature decides); false
// when the signature is neither.
bool DecodeAnyTagHeader(TagHeader* out, const uint8_t raw[64]);

// Decodes one current-layout header from a 64-byte image.
void DecodeTagHeader(TagHeader* out, const uint8_t raw[64]);

// True when the header's name holds NameMarker anywhere.
bool HasNameMarker(const TagHeader* header);

// Sets the name field to at most 31 characters of name, zero-filled.
void SetTagHeaderName(TagHeader* header, const char* name);

// The name field as text: up to its first zero byte, all 32 bytes at most.
std::string TagHeaderName(const TagHeader& header);
