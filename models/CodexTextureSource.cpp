/*
 * Reads the collection that a geometry's core tag refers to, then answers each material's sequence
 * query from it. An answer gives the sequence name and, when there is one, the index-and-alpha
 * pixels and colour table of the bitmap in the sequence's first cell.
 */
#include "models/CodexTextureSource.h"

#include "codex/CodexIndex.h"
#include "codex/TagReader.h"
#include "images/Bitmap.h"
#include "images/Collection.h"
#include "images/CollectionReference.h"
#include "images/Image.h"
#include "images/Sequence.h"

CodexTextureSource::CodexTextureSource() = default;
CodexTextureSource::~CodexTextureSource() = default;

bool CodexTextureSource::open(uint32_t coreTagId) {
  // Cleared first, so a failed open leaves no collection and every later sequenceTexture call
  // returns false.
  collection_.reset();
  Tag* reference = FindTag(kCollectionReferenceGroup, coreTagId);
  Tag* tag = reference ? FindReferencedCollection(reference) : nullptr;
  if (!tag) return false;
  TagHeader header{};
  TagReader reader(tag, &header);
  if (!reader.isOpen()) return false;
  auto collection = std::make_unique<Collection>();
  const bool read = collection->read(reader.stream(), &header, true);
  // The reader is closed before the read result is checked, and the collection is kept only on
  // success.
  reader.close();
  if (!read) return false;
  collection_ = std::move(collection);
  return true;
}

bool CodexTextureSource::sequenceTexture(uint32_t sequenceIndex, GeometrySequenceTexture* out) {
  const Sequence* sequence = collection_ ? collection_->sequence(sequenceIndex) : nullptr;
  if (!sequence || !out) return false;
  *out = GeometrySequenceTexture{};
  out->sequenceName = sequence->name;
  // A sequence without frames or cells, a negative bitmap index, or a failed conversion still
  // returns true, with only the name set and hasBitmap false.
  if (sequence->frameList.empty() || sequence->frameList[0].cells.empty()) return true;
  const FrameCell& cell = sequence->cell(0, 0);
  const Bitmap* bitmap = cell.bitmapIndex < 0 ? nullptr : collection_->bitmap(static_cast<uint32_t>(cell.bitmapIndex));
  Image pairs;
  if (!bitmap || !bitmap->toImage(&pairs, kFormatIndexAlpha, nullptr) || !pairs.pixels) return true;
  out->hasBitmap = true;
  out->bitmapName = bitmap->name;
  out->width = pairs.width;
  out->height = pairs.height;
  // The converted image holds two bytes per pixel, so width x height x 2 bytes are copied.
  out->indexAlpha.assign(pairs.pixels, pairs.pixels + static_cast<size_t>(pairs.width) * pairs.height * 2);
  const uint8_t* table = collection_->colorTable().bytes();
  out->colorTable.assign(table, table + ColorTable::kBytes);
  return true;
}
