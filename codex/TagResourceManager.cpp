/*
 * Hands out shared TagResources, one per tag. acquireTag reuses what find returns, or else makes,
 * loads and inserts a new one; every successful call adds a holder. createTag makes a new tag and
 * its resource with initial content, none of it saved yet.
 */
#include "codex/TagResourceManager.h"

#include "codex/CodexIndex.h"
#include "codex/TagOperations.h"

TagResource* TagResourceManagerBase::acquire(uint32_t group, uint32_t tagId) {
  if (tagId == kNoTagId) return nullptr;
  Tag* tag = FindTag(group, tagId);
  return tag ? acquireTag(tag) : nullptr;
}

TagResource* TagResourceManagerBase::acquireTag(Tag* tag) {
  if (!tag) return nullptr;
  TagResource* resource = find(tag);
  if (!resource) {
    resource = make(tag);
    if (!resource) return nullptr;
    try {
      // A resource that fails to load is deleted before insert, so the cache never holds it; its
      // destructor releases the tag reference.
      if (!resource->load()) {
        delete resource;
        return nullptr;
      }
      insert(resource);
    } catch (...) {
      // Out of memory: the half-read resource lets go of its tag.
      delete resource;
      throw;
    }
  }
  addRef(resource);
  return resource;
}

TagResource* TagResourceManagerBase::createTag(uint32_t group, const char* name, uint32_t tagId) {
  TagHeader header;
  Tag* tag = CreateTag(group, tagId, name, &header, false);
  if (!tag) return nullptr;
  TagResource* resource = make(tag);
  if (!resource) {
    // The just-created tag is freed only when it gained no sources and nothing else references it.
    if (tag->sources.empty() && !tag->referenced()) FreeTag(tag);
    return nullptr;
  }
  resource->header = header;
  resource->initNew();
  insert(resource);
  addRef(resource);
  return resource;
}
