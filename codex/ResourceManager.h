// The cache of tag resources: one resource per tag, reference counted.
#pragma once

#include <map>

#include "codex/TagResource.h"

class ResourceManager {
 public:
  ResourceManager() = default;
  // Entries still held at destruction are dropped without deleting them.
  virtual ~ResourceManager() = default;
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  // The cached resource of the tag, or null.
  TagResource* find(Tag* tag) const;
  // Caches the resource under its tag, replacing an entry of the same tag.
  void insert(TagResource* resource);
  // One more holder.
  void addRef(TagResource* resource);
  // One holder less; at 0 the resource leaves the cache and is deleted.
  void release(TagResource* resource);
  size_t size() const { return cache_.size(); }

 private:
  std::map<Tag*, TagResource*> cache_;
};
