// The high-resolution collection builder's run: gives every cell of a
// collection that a render matches a high-resolution alternative and writes
// the collection as a local tag of the same group, id and name.
#pragma once

#include <memory>
#include <string>

#include "collectiondata/SequenceSettings.h"
#include "core/OpResult.h"

class Collection;
struct Tag;
struct TagHeader;
struct TagSource;

// Reads the collection of the tag's active source with its bitmaps; null
// when the tag is null or cannot be opened or read. header (may be null)
// receives the source's header.
std::unique_ptr<Collection> LoadCollectionTag(Tag* tag, TagHeader* header);

// The source an up-res reads: the best archive copy when the tag also has a
// local file, so that a run replaces the local file only when it succeeds;
// otherwise the active source.
TagSource* UpResSourceOf(Tag* tag);

// The whole run, reported in the channel "UpRes <count> (<tag name>)". Done
// when the tag was written; a run that ends in its FATAL line, or fails
// anywhere, writes nothing, leaves the tag's files as they were and fails
// with the reason its log gives.
// targetScale: size of the new bitmaps to the collection's; alignType an
// UpResAlignType.
OpResult UpRes(Tag* tag, const std::string& folder, double targetScale, double tolerance, int alignType,
               BitmapOrder bitmapOrder, bool invertAlphas);

// Number of runs so far; the next run logs into "UpRes <count> (<name>)".
int UpResCount();
