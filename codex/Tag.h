// The index's records: a tag, the places its data lives, and the objects
// attached to it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "codex/TagHeader.h"
#include "core/FileReplacement.h"

struct Archive;
struct Tag;

// Keys of the objects that attach themselves to a tag.
constexpr uint32_t kRefEditor = MakeFourCC("edit");
constexpr uint32_t kRefResource = MakeFourCC("tres");
constexpr uint32_t kRefInfoWindow = MakeFourCC("info");
constexpr uint32_t kRefStructEditor = MakeFourCC("sedi");

// Priority of a local file; archive entries get 2, 1 or 0 by archive type.
constexpr int32_t kLocalSourcePriority = 3;

struct TagSource {
  TagSource() = default;
  TagSource(Archive* a, const TagHeader& h, int32_t p) : archive(a), header(h), priority(p) {}

  Archive* archive = nullptr;  // null for the local file
  TagHeader header{};
  int32_t priority = 0;
  Tag* owner = nullptr;
};

// The source that is a tag's file in the local folder (priority 3). Only it
// has a file name: archive entries, tens of thousands of them, carry none.
struct LocalTagSource : TagSource {
  std::string fileName;  // the local file's name inside its group folder
};

struct TagReference {
  uint32_t key;
  uint32_t count;
  void* object;
};

struct Tag {
  std::vector<TagReference> references;
  std::vector<TagSource*> sources;  // in the order they were attached
  LocalTagSource* localSource = nullptr;  // also in sources
  uint32_t group = 0;
  uint32_t tagId = 0;
  FileReplacement write;      // begun while the local file is being written
  std::string writeName;      // file name being written
  FILE* readFile = nullptr;   // open between OpenTag and CloseTag
};
