// An object decoded from a tag that several windows share, loaded from and
// saved to its tag through the tag operations. It holds the tag under the
// key 'tres' for its whole life.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "codex/FolderWatcher.h"
#include "codex/Tag.h"
#include "core/OpResult.h"

// Base of everything the resource cache holds.
class Resource {
 public:
  virtual ~Resource() = default;
};

class TagResource : public Resource {
 public:
  // Attaches itself to the tag under 'tres'.
  explicit TagResource(Tag* tag);
  // Releases its 'tres' reference; a tag left without references and sources is freed.
  ~TagResource() override;
  TagResource(const TagResource&) = delete;
  TagResource& operator=(const TagResource&) = delete;

  virtual const char* className() const { return "TagResource"; }
  // Reads the resource from its tag's active source.
  virtual bool load();
  // Asked, once the write is open, whether the file there may be replaced,
  // given the tag and the stamp of its file as this resource read it.
  using ReplaceCheck = std::function<bool(Tag* tag, const EntryStamp& read)>;
  // Writes the resource to its tag's local file: done when the body was
  // written and the commit replaced the file, else failed with the file and
  // the reason. A mayReplace that answers false leaves the file as it is and
  // cancels the save.
  virtual OpResult save(const ReplaceCheck& mayReplace = nullptr);
  // Gives a brand-new resource its initial content.
  virtual void initNew() = 0;
  // Decodes the body from a stream positioned at it.
  virtual bool readBody(FILE* stream, TagHeader* header) = 0;
  // Encodes the body; may set header's user and version for the commit.
  virtual bool writeBody(FILE* stream, TagHeader* header) = 0;

  Tag* tag = nullptr;
  uint32_t referenceCount = 0;  // holders, counted by the cache
  TagHeader header{};           // as last loaded, created or saved
  EntryStamp fileStamp;         // the tag's local file as last loaded or saved (empty: none)
};
