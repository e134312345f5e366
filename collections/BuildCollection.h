// The standard collection builder: scans a folder of rendered images and
// writes a collection of one bitmap per distinct image, one sequence per
// sequence folder and one cell per (frame, view) into a tag just created.
#pragma once

#include <cstdint>
#include <string>

struct Tag;
struct TagHeader;

// Builds and writes the collection; true when the tag was written. Every
// step is logged in the build's own channel; a failure also shows
// "Failed to create the new collection.". bitmapOrder is a BitmapOrder.
bool BuildCollection(Tag* tag, TagHeader* header, const std::string& name, const std::string& folder, int bitmapOrder,
                     int32_t regPointX, int32_t regPointY, bool invertAlphas);

// Fixed-point 16.16 of a value, truncated toward zero and held to the
// int32 range (settings files may give any size).
int32_t ToFixed16(float value);

// Number of builds run so far; the next build logs into
// "BuildCollection <count> (<name>)".
int BuildCollectionCount();
