// The body of a 'core' tag: the collection a model or other object is drawn
// with. Only the collection's tag id is used; the 166 values are stored and
// read in order (the model importer writes 1, 0, 163 x 0xFFFF, 0).
#pragma once

#include <cstdint>
#include <cstdio>

#include "images/CollectionRecords.h"

struct Tag;

constexpr uint32_t kCollectionReferenceGroup = 0x636F7265;  // 'core'
constexpr uint32_t kCollectionReferenceSize = 384;

// Reads the 384-byte body at the stream's position; 384, or 0 when the
// stream ends early. The reserved bytes read as zero.
uint32_t ReadCollectionReference(CollectionReference* out, FILE* stream);
// Writes the body (reserved bytes as zero); 384, or 0 on failure.
uint32_t WriteCollectionReference(const CollectionReference& reference, FILE* stream);
// The importer's values: 1, 0, 163 x 0xFFFF, 0, for the collection tagId.
void MakeCollectionReference(CollectionReference* out, uint32_t collectionTagId);
// The '.256' tag a reference tag names, or null when the reference cannot
// be opened or read or the collection is not found.
Tag* FindReferencedCollection(Tag* referenceTag);
