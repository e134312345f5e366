// Reads LightWave objects (FORM LWO2, or the older LWOB) into an LwoModel.
//
// On failure the result is null and, when given, failId receives the
// four-character id of the chunk being read (the FORM id for a header that
// is not an object) and failPosition the file offset where that chunk (or
// the header) starts. Failures: a file that cannot be read or is larger than
// kMaxLwoFileBytes; a header of fewer than 12 bytes; a FORM of another type
// (position 12); a chunk or sub-chunk whose fields run past its size or
// whose size runs past the file; a chunk header cut short before the end of
// the FORM; a polygon naming a point not read before it; a PTAG naming a
// polygon that does not exist; a SPAN
// before any KEY (id of the chunk); a polygon tag outside the tag list (id
// PTAG, position the end of the file); a model too complex to derive
// (kMaxLwoSmoothingWork; id FORM, position the end of the file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "models/LwoModel.h"

// Largest object file read.
constexpr size_t kMaxLwoFileBytes = 64u << 20;
// Most steps of the derived-data passes that can grow faster than the file
// (polygons compared when smoothing, vertices searched for per-polygon map
// entries); beyond it the object is refused as too complex.
constexpr uint64_t kMaxLwoSmoothingWork = 64u << 20;

// The object at path, or null.
std::unique_ptr<LwoModel> ReadLwoFile(const std::string& path, uint32_t* failId = nullptr,
                                      uint32_t* failPosition = nullptr);

// The same over the file's bytes in memory.
std::unique_ptr<LwoModel> ReadLwoBytes(const uint8_t* data, size_t size, uint32_t* failId = nullptr,
                                       uint32_t* failPosition = nullptr);

// The reader of the older type (FORM LWOB), over the whole file's bytes.
std::unique_ptr<LwoModel> ReadLwobBytes(const uint8_t* data, size_t size, uint32_t* failId = nullptr,
                                        uint32_t* failPosition = nullptr);

namespace lwo_detail {
// Derives bounding boxes, normals, point-polygon lists, surfaces and map
// references; false when a polygon's tag is out of range or the smoothing
// work limit is passed (*tooComplex set). withMaps: steps 6 and 7 (LWO2 only).
bool DeriveLwoModel(LwoModel& model, bool withMaps, bool* tooComplex);
// Appends a default surface of that name and returns its index.
int32_t AddDefaultLwoSurface(LwoModel& model, const std::string& name);
// A new surface with the reader's defaults.
LwoSurface DefaultLwoSurface();
// Sorts texture layers by ordinal (byte order; equal ordinals keep file order).
void SortLwoTextureLayers(std::vector<LwoTextureLayer>& list);
}  // namespace lwo_detail
