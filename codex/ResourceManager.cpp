/*
 * Maps each tag to one cached resource and counts its holders; the last release deletes it.
 */
#include "codex/ResourceManager.h"

TagResource* ResourceManager::find(Tag* tag) const {
  auto it = cache_.find(tag);
  return it == cache_.end() ? nullptr : it->second;
}

void ResourceManager::insert(TagResource* resource) { cache_[resource->tag] = resource; }

void ResourceManager::addRef(TagResource* resource) { ++resource->referenceCount; }

void ResourceManager::release(TagResource* resource) {
  if (!resource || resource->referenceCount == 0) return;
  if (--resource->referenceCount > 0) return;
  auto it = cache_.find(resource->tag);
  // A resource whose tag now maps to another resource is deleted without touching that entry.
  if (it != cache_.end() && it->second == resource) cache_.erase(it);
  delete resource;
}
