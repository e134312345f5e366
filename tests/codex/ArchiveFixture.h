// Builds archive files byte by byte from the documented layouts (current
// 128-byte header with mesh records and entry table; old 48-byte header with
// its table at the end), independent of the program's archive code.
#pragma once

#include <string>
#include <vector>

#include "TagFixture.h"

namespace fixture {

struct MeshFields {
  uint32_t meshId = 0;
  std::string name;
  std::string longName;
};

struct ArchiveEntry {
  TagFields fields;  // dataOffset and size are filled in unless overridden
  Bytes body;
  bool keepOffset = false;  // write fields.dataOffset as given
};

struct ArchiveFields {
  uint16_t type = 1;
  uint16_t version = 0;
  std::string name;
  std::string url;
  uint32_t checksum = 0;
  uint32_t reserved = 0;
  int64_t totalSize = -1;  // -1: the real length
  uint32_t headerCrc = 0;
  uint32_t entryTableOffset = 0;
  uint32_t signature = FourCC("dng2");
  int64_t meshCount = -1;   // -1: the number of meshes
  int64_t entryCount = -1;  // -1: the number of entries
};

// Offsets: 0 type, 2 version, 4 name[32], 36 url[64], 100 mesh count,
// 102 entry count, 104 checksum, 108 reserved, 112 total size, 116 CRC,
// 120 table offset, 124 signature; mesh records (112 bytes) at 128, then
// the 64-byte entry rows, then the bodies.
inline Bytes CurrentArchive(const ArchiveFields& a, const std::vector<MeshFields>& meshes,
                            const std::vector<ArchiveEntry>& entries) {
  size_t tableStart = 128 + 112 * meshes.size();
  size_t bodyPos = tableStart + 64 * entries.size();
  Bytes out(bodyPos, 0);
  PutU16(out, 0, a.type);
  PutU16(out, 2, a.version);
  PutText(out, 4, a.name, 32);
  PutText(out, 36, a.url, 64);
  PutU16(out, 100, uint16_t(a.meshCount < 0 ? meshes.size() : size_t(a.meshCount)));
  PutU16(out, 102, uint16_t(a.entryCount < 0 ? entries.size() : size_t(a.entryCount)));
  PutU32(out, 104, a.checksum);
  PutU32(out, 108, a.reserved);
  PutU32(out, 116, a.headerCrc);
  PutU32(out, 120, a.entryTableOffset);
  PutU32(out, 124, a.signature);
  for (size_t i = 0; i < meshes.size(); ++i) {
    size_t at = 128 + 112 * i;
    PutU32(out, at, meshes[i].meshId);
    PutText(out, at + 16, meshes[i].name, 32);
    PutText(out, at + 48, meshes[i].longName, 64);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    TagFields f = entries[i].fields;
    if (!entries[i].keepOffset) f.dataOffset = uint32_t(out.size());
    Bytes row = CurrentHeader(f, uint32_t(entries[i].body.size()));
    std::copy(row.begin(), row.end(), out.begin() + tableStart + 64 * i);
    out.insert(out.end(), entries[i].body.begin(), entries[i].body.end());
  }
  PutU32(out, 112, a.totalSize < 0 ? uint32_t(out.size()) : uint32_t(a.totalSize));
  return out;
}

struct OldArchiveEntry {
  OldTagFields fields;  // dataOffset and size are filled in
  Bytes body;
};

// Offsets: 0 and 2 the words 1 and 1, 4 name[32], 36 unused, 40 table
// offset, 44 entry count, 46 unused; the bodies follow the header and the
// old-layout rows end the file. Padding keeps the file at least 128 bytes.
inline Bytes OldArchive(const std::string& name, const std::vector<OldArchiveEntry>& entries, size_t padding = 0) {
  Bytes out(48, 0);
  PutU16(out, 0, 1);
  PutU16(out, 2, 1);
  PutText(out, 4, name, 32);
  out.insert(out.end(), padding, 0xEE);
  std::vector<Bytes> rows;
  for (const OldArchiveEntry& e : entries) {
    OldTagFields f = e.fields;
    f.dataOffset = uint32_t(out.size());
    rows.push_back(OldHeader(f, uint32_t(e.body.size())));
    out.insert(out.end(), e.body.begin(), e.body.end());
  }
  PutU32(out, 40, uint32_t(out.size()));
  PutU16(out, 44, uint16_t(entries.size()));
  for (const Bytes& r : rows) out.insert(out.end(), r.begin(), r.end());
  return out;
}

}  // namespace fixture
