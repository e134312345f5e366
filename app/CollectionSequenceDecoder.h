// The collection decoder of the structure editors: a '.256' body read
// without its bitmaps, seen as its list of sequence names. The program
// registers it at start-up with SetCollectionDecoder(DecodeCollectionSequences).
#pragma once

#include <cstdio>
#include <memory>

#include "tagedit/SequenceNameCache.h"

struct TagHeader;

// Null when the body cannot be read or decoded.
std::unique_ptr<CollectionSequences> DecodeCollectionSequences(FILE* stream, const TagHeader* header);
