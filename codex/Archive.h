// A loaded archive file: header, mesh records and one tag source per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codex/Tag.h"

struct ArchiveHeader {
  uint16_t type;     // ArchiveType
  uint16_t version;  // AddOn priority, else version; working-set number in memory
  char name[32];
  char url[64];
  uint16_t meshCount;
  uint16_t entryCount;
  uint32_t checksum;
  uint32_t reserved;
  uint32_t totalSize;         // length of the whole file
  uint32_t headerCrc;         // written, never verified
  uint32_t entryTableOffset;  // written 0; recomputed on reading
  uint32_t signature;         // 'dng2' ('vyrm' for a converted old archive)
};
static_assert(sizeof(ArchiveHeader) == 128, "archive header is 128 bytes");
static_assert(offsetof(ArchiveHeader, url) == 36 && offsetof(ArchiveHeader, meshCount) == 100 &&
                  offsetof(ArchiveHeader, checksum) == 104 && offsetof(ArchiveHeader, totalSize) == 112 &&
                  offsetof(ArchiveHeader, headerCrc) == 116 && offsetof(ArchiveHeader, signature) == 124,
              "archive header offsets follow the file");

struct OldArchiveHeader {
  uint16_t one1;
  uint16_t one2;
  char name[32];
  uint32_t unused;
  uint32_t tableOffset;
  uint16_t entryCount;
  uint16_t unused2;
};
static_assert(sizeof(OldArchiveHeader) == 48, "old archive header is 48 bytes");
static_assert(offsetof(OldArchiveHeader, tableOffset) == 40 && offsetof(OldArchiveHeader, entryCount) == 44,
              "old archive header offsets follow the file");

struct ArchiveMeshRecord {
  uint32_t meshId;
  uint32_t zero[3];
  char name[32];
  char longName[64];
};
static_assert(sizeof(ArchiveMeshRecord) == 112, "mesh record is 112 bytes");
static_assert(offsetof(ArchiveMeshRecord, name) == 16 && offsetof(ArchiveMeshRecord, longName) == 48,
              "mesh record offsets follow the file");

enum ArchiveType : uint16_t {
  kArchivePlugin = 1,
  kArchivePatch = 2,
  kArchiveFoundation = 3,
  kArchiveCache = 4,
  kArchiveInterface = 5,
  kArchiveAddOn = 6,
  kArchiveMetaserver = 7,
};

constexpr uint32_t kArchiveSignature = MakeFourCC("dng2");
constexpr uint32_t kArchiveHeaderSize = 128;
constexpr uint32_t kArchiveMeshRecordSize = 112;

struct Archive {
  ArchiveHeader header{};
  std::vector<TagSource> entries;  // never resized once attached
  std::vector<ArchiveMeshRecord> meshRecords;
  std::string path;
  std::string fileName;  // after the last '/' or '\\' of path
  int32_t enabled = 0;
};
