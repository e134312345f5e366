// The colour-map collection of a mesh, read as the chunks need it. Opening
// reads and checks everything but the bitmap bodies, as Collection::read
// does; a bitmap is read and decoded when a chunk texture first needs it,
// from the file as it was when opened (through a handle of its own, which a
// tag saved since by replacing its file does not change). A bitmap that
// cannot be read gives the board a whole read puts in its place, so every
// plane is the one a whole read gives.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "images/Bitmap.h"
#include "images/Collection.h"
#include "images/CollectionRecords.h"

struct TagHeader;

class ColorMapSource {
 public:
  ColorMapSource() = default;
  ~ColorMapSource();
  ColorMapSource(const ColorMapSource&) = delete;
  ColorMapSource& operator=(const ColorMapSource&) = delete;

  // Reads the collection at the stream's tag body without its bitmap
  // bodies; false when Collection::read would refuse it. Throws
  // std::bad_alloc when there is no memory for the body.
  bool open(FILE* stream, const TagHeader& header);
  const ColorTable& colorTable() const { return collection_.colorTable(); }
  uint32_t bitmapCount() const { return static_cast<uint32_t>(entries_.size()); }
  // Bitmap k as 256 x 256 raw bytes, or null as in ColorMapPlanes; read now
  // when it was not yet.
  const uint8_t* plane(uint32_t k);

 private:
  // Reads body bytes [start, start + length) into place; false past the end.
  bool readRange(uint64_t start, uint64_t length);

  FILE* file_ = nullptr;
  uint64_t bodyOffset_ = 0;
  // The body: only the ranges opening reads hold its bytes (the rest,
  // bitmaps included, is never touched, so its pages cost nothing).
  std::unique_ptr<uint8_t, void (*)(void*)> body_{nullptr, nullptr};
  uint64_t size_ = 0;
  uint64_t base_ = 0;
  bool colorMapFlag_ = false;
  ColorTableRecord record_ = {};
  Collection collection_;
  std::vector<BitmapEntry> entries_;
  std::vector<std::unique_ptr<Bitmap>> bitmaps_;
  std::vector<bool> read_;
};
