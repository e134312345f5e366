// Colour reduction of one or more images to one shared palette of at most
// 256 colours, optionally after two reserved entries (0, 0, 255) and
// (255, 0, 255) that the mapping never chooses.
#pragma once

#include <cstdint>

#include "images/ColorTable.h"
#include "images/PixelFormat.h"

class Image;

// Target of QuantizeImages that picks kFormatIndexAlpha for images with
// alpha (kFormatAlpha, kFormatRGBA, kFormatIndexAlpha), kFormatColorIndex
// for the others.
constexpr PixelFormat kFormatByAlpha = 0xFFFFFFFFu;

// Passes of k-means refinement at most; each pass moves at least one colour,
// so this only bounds pathological inputs.
constexpr uint32_t kMaxRefinePasses = 1000;

// k-means over n weighted colours with k palette entries (k at most 256):
// nearest-entry assignment, empty entries refilled from the fullest ones,
// weighted centroids rounded, moves pruned by the 4 v triangle bound. With
// n below k the first n entries become the colour list.
void RefinePalette(const RgbColor* colors, const uint32_t* weights, uint32_t n, RgbColor* palette, uint32_t k);

// Builds one palette for all images and remaps every image onto it with
// error diffusion. The palette is zeroed, then with reserveTwo entries 0 and
// 1 are reserved; the n reduced colours follow. paletteSize 0 counts as 1,
// above 256 as 256; when reservation leaves no room one reduced colour is
// still made (so the palette never exceeds 256 entries and every image can be
// mapped). transparentToZero sends alpha-0 pixels to index 0. Returns n (0
// when no image has an opaque pixel: the images then map to one black entry
// after the reserved ones), or -1 when an image cannot be converted or memory
// runs out (images already remapped stay remapped).
int32_t QuantizeImages(Image* const* images, uint32_t imageCount, PixelFormat target, ColorTable* palette,
                       uint32_t paletteSize, bool reserveTwo, bool transparentToZero);
