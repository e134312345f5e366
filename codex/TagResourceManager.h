// Makes, loads and shares the resources of one kind.
#pragma once

#include <cstdint>

#include "codex/ResourceManager.h"

class TagResourceManagerBase : public ResourceManager {
 public:
  // A new resource for the tag, not yet loaded; null when out of memory.
  virtual TagResource* make(Tag* tag) = 0;

  // The resource of (group, id) with one more holder; null for id -1, a tag
  // without active source, or a resource that does not load.
  TagResource* acquire(uint32_t group, uint32_t tagId);
  // The same for a tag pointer (null gives null).
  TagResource* acquireTag(Tag* tag);
  // A resource for a new tag (CreateTag, never overwriting), with one holder;
  // nothing is written until it is saved.
  TagResource* createTag(uint32_t group, const char* name, uint32_t tagId);
};

template <typename T>
class TagResourceManager : public TagResourceManagerBase {
 public:
  TagResource* make(Tag* tag) override { return new T(tag); }
};
