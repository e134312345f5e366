/*
 * Reads, writes and builds the 384-byte body of a collection reference tag, and follows one to its
 * '.256' collection. FindReferencedCollection opens the reference tag, reads the body and looks up
 * the stored tag id in the '.256' group.
 */
#include "images/CollectionReference.h"

#include <cstring>

#include "codex/CodexIndex.h"
#include "codex/TagReader.h"

uint32_t ReadCollectionReference(CollectionReference* out, FILE* stream) {
  if (!stream) return 0;
  return static_cast<uint32_t>(ReadBigEndianStructs(out, 1, CollectionLayout::kReference, stream));
}

uint32_t WriteCollectionReference(const CollectionReference& reference, FILE* stream) {
  if (!stream) return 0;
  return static_cast<uint32_t>(WriteBigEndianStructs(&reference, 1, CollectionLayout::kReference, stream));
}

void MakeCollectionReference(CollectionReference* out, uint32_t collectionTagId) {
  std::memset(out, 0, sizeof *out);
  out->collectionTagId = collectionTagId;
  out->values[0] = 1;
  out->values[1] = 0;
  // Indices 2 to 164 (163 values) take 0xFFFF, between the leading 1, 0 and the closing 0 set
  // around them.
  for (int i = 2; i < 165; ++i) out->values[i] = 0xFFFF;
  out->values[165] = 0;
}

Tag* FindReferencedCollection(Tag* referenceTag) {
  TagReader reader(referenceTag);
  if (!reader.isOpen()) return nullptr;
  CollectionReference reference;
  const uint32_t read = ReadCollectionReference(&reference, reader.stream());
  // The reader is closed before the lookup, so the tag is no longer open whether or not the read
  // succeeded.
  reader.close();
  if (read == 0) return nullptr;
  return FindTag(CollectionLayout::kGroup, reference.collectionTagId);
}
