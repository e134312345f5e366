// Builds tag files byte by byte from the documented header layouts, without
// any of the program's own encoding code, so that reader tests do not trust
// the writer they check.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fixture {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t FourCC(const char* s) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}

// The groups the tests use most.
constexpr uint32_t kText = FourCC("text");
constexpr uint32_t kSound = FourCC("soun");
constexpr uint32_t kMons = FourCC("mons");

inline void PutU8(Bytes& b, size_t at, uint8_t v) { b.at(at) = v; }
inline void PutU16(Bytes& b, size_t at, uint16_t v) {
  b.at(at) = uint8_t(v >> 8);
  b.at(at + 1) = uint8_t(v);
}
inline void PutU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = uint8_t(v >> (24 - 8 * i));
}
// Copies at most width bytes of text; the rest of the field stays as it is.
inline void PutText(Bytes& b, size_t at, const std::string& text, size_t width) {
  for (size_t i = 0; i < text.size() && i < width; ++i) b.at(at + i) = uint8_t(text[i]);
}
inline uint32_t GetU32(const Bytes& b, size_t at) {
  return (uint32_t(b.at(at)) << 24) | (uint32_t(b.at(at + 1)) << 16) | (uint32_t(b.at(at + 2)) << 8) | b.at(at + 3);
}
inline uint16_t GetU16(const Bytes& b, size_t at) { return uint16_t((b.at(at) << 8) | b.at(at + 1)); }

// Fields of a current-layout ('vyr2') header. size -1 means "the body's length".
struct TagFields {
  uint16_t identifier = 0xFFFF;
  uint8_t flags = 0;
  uint8_t type = 0;
  std::string name;  // up to 32 bytes are written as given (byte 35 included)
  uint32_t group = 0;
  uint32_t tagId = 0;
  uint32_t dataOffset = 64;
  int64_t size = -1;
  uint32_t user = 0;
  uint16_t version = 1;
  uint8_t foundationIndex = 0xFF;
  uint8_t ownerIndex = 0xFF;
  uint32_t signature = FourCC("vyr2");
};

// Offsets: 0 identifier, 2 flags, 3 type, 4 name[32], 36 group, 40 id,
// 44 data offset, 48 size, 52 user, 56 version, 58 foundation, 59 owner, 60 signature.
inline Bytes CurrentHeader(const TagFields& f, uint32_t bodySize) {
  Bytes b(64, 0);
  PutU16(b, 0, f.identifier);
  PutU8(b, 2, f.flags);
  PutU8(b, 3, f.type);
  PutText(b, 4, f.name, 32);
  PutU32(b, 36, f.group);
  PutU32(b, 40, f.tagId);
  PutU32(b, 44, f.dataOffset);
  PutU32(b, 48, f.size < 0 ? bodySize : uint32_t(f.size));
  PutU32(b, 52, f.user);
  PutU16(b, 56, f.version);
  PutU8(b, 58, f.foundationIndex);
  PutU8(b, 59, f.ownerIndex);
  PutU32(b, 60, f.signature);
  return b;
}

// Fields of an old-layout ('vyrm') header.
struct OldTagFields {
  std::string name;  // up to 32 bytes
  uint32_t group = 0;
  uint32_t tagId = 0;
  uint32_t versionWord = 1;  // low 16 bits are the version
  uint16_t unused1 = 0;
  uint16_t unused2 = 0;
  uint32_t dataOffset = 64;
  int64_t size = -1;
  uint32_t unused3 = 0;
  uint32_t signature = FourCC("vyrm");
};

// Offsets: 0 name[32], 32 group, 36 id, 40 version word, 44 and 46 unused,
// 48 data offset, 52 size, 56 unused, 60 signature.
inline Bytes OldHeader(const OldTagFields& f, uint32_t bodySize) {
  Bytes b(64, 0);
  PutText(b, 0, f.name, 32);
  PutU32(b, 32, f.group);
  PutU32(b, 36, f.tagId);
  PutU32(b, 40, f.versionWord);
  PutU16(b, 44, f.unused1);
  PutU16(b, 46, f.unused2);
  PutU32(b, 48, f.dataOffset);
  PutU32(b, 52, f.size < 0 ? bodySize : uint32_t(f.size));
  PutU32(b, 56, f.unused3);
  PutU32(b, 60, f.signature);
  return b;
}

inline Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline Bytes CurrentTagFile(const TagFields& f, const Bytes& body) {
  return Concat(CurrentHeader(f, uint32_t(body.size())), body);
}
inline Bytes OldTagFile(const OldTagFields& f, const Bytes& body) {
  return Concat(OldHeader(f, uint32_t(body.size())), body);
}

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline bool WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

inline Bytes ReadFile(const std::string& path) {
  Bytes out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

// Writes a current-layout tag file named file into groupFolder (made if
// missing) and returns its path; empty when the write failed.
inline std::string WriteLocalTag(const std::string& groupFolder, const std::string& file, uint32_t group,
                                 uint32_t id, const std::string& body, uint32_t user = 0, uint16_t version = 1) {
  TagFields f;
  f.name = file;
  f.group = group;
  f.tagId = id;
  f.user = user;
  f.version = version;
  std::filesystem::create_directories(groupFolder);
  std::string path = groupFolder + "/" + file;
  return WriteFile(path, CurrentTagFile(f, Text(body))) ? path : std::string();
}

}  // namespace fixture
