// The standard collection builder: scans a folder of rendered images and
// writes a collection of one bitmap per distinct image, one sequence per
// sequence folder and one cell per (frame, view) into a tag just created.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "collectiondata/SequenceSettings.h"
#include "core/OpResult.h"
#include "images/BitmapImport.h"

struct Tag;
struct TagHeader;

// The tag a built collection is written into, asked for only once the
// collection has been built; it fills the header to write with. Null ends
// the build as failed: the tag could not be created.
using CollectionTagMaker = std::function<Tag*(TagHeader* header)>;

// Builds the collection and creates its tag only after the folder gave one,
// so that a build which finds nothing changes no file. Every step is logged
// in the build's own channel; an image whose palette does not fit the
// colour table asks askReplace. Done when the tag was written; else failed
// with "Failed to create the new collection." and the write's reason, or,
// when makeTag gave no tag, "Could not create the collection tag '<name>';
// it may already exist.".
OpResult BuildCollectionInto(const CollectionTagMaker& makeTag, const std::string& name, const std::string& folder,
                             BitmapOrder bitmapOrder, int32_t regPointX, int32_t regPointY, bool invertAlphas,
                             const ReplaceTableQuestion& askReplace);

// Fixed-point 16.16 of a value, truncated toward zero and held to the
// int32 range (settings files may give any size).
int32_t ToFixed16(float value);

// Number of builds run so far; the next build logs into
// "BuildCollection <count> (<name>)".
int BuildCollectionCount();
