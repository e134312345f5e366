/*
 * Reads a collection body and exposes only its sequence count and names through the
 * CollectionSequences interface; the returned object owns the decoded collection and keeps it
 * alive.
 */
#include "app/CollectionSequenceDecoder.h"

#include "images/Collection.h"
#include "images/Sequence.h"

namespace {

class DecodedCollection : public CollectionSequences {
 public:
  explicit DecodedCollection(std::unique_ptr<Collection> collection) : collection_(std::move(collection)) {}
  uint32_t sequenceCount() const override { return collection_->sequenceCount(); }
  // Returns null when the collection gives no sequence for the index.
  const char* sequenceName(uint32_t index) const override {
    const Sequence* s = collection_->sequence(index);
    return s ? s->name : nullptr;
  }

 private:
  std::unique_ptr<Collection> collection_;
};

}  // namespace

std::unique_ptr<CollectionSequences> DecodeCollectionSequences(FILE* stream, const TagHeader* header) {
  if (!stream || !header) return nullptr;
  auto collection = std::make_unique<Collection>();
  if (!collection->read(stream, header, false)) return nullptr;
  return std::make_unique<DecodedCollection>(std::move(collection));
}
