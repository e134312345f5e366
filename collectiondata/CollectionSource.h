// The scan of a folder of rendered images for the standard collection
// builder: the sequence folders, their settings files, the pairing of colour
// and alpha images, the loading, masking and cropping of every image and the
// merging of identical ones. The result lists the distinct images (reduced
// to one shared palette at the end) and what every (frame, view) cell of each
// sequence shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collectiondata/SequenceSettings.h"
#include "images/DiskFile.h"
#include "images/Image.h"

// The image of one (frame, view) cell; every field 0 for an empty cell.
struct CellSource {
  DiskFile* source = nullptr;  // entry of CollectionSource::images, not owned
  uint32_t imageIndex = 0;
  ImageRect imageRect;  // 0, 0, width, height of the image before cropping
  ImageRect cropRect;   // inclusive opaque box that was kept
};

struct SequenceSource {
  uint32_t views = 0;
  uint32_t frames = 0;
  std::string name;
  SequenceSettings settings;
  std::vector<CellSource> cells;  // cell of frame f, view v at f x views + v
};

struct CollectionSource {
  std::vector<std::unique_ptr<DiskFile>> images;  // distinct images, in the order first met
  uint32_t loadedCount = 0;
  uint32_t distinctCount = 0;
  SequenceSettings settings;  // the collection folder's settings; set by the caller first
  std::vector<SequenceSource> sequences;
};

// Scans the collection folder into source; with reduce, the distinct images
// then share one palette (kFormatIndexAlpha). True when at least one sequence
// was recorded. The working folder is the same before and after.
bool ScanCollectionFolder(CollectionSource& source, const std::string& channel, const std::string& folder, bool reduce,
                          bool transparentToZero);

// Scans one sequence folder and appends its SequenceSource when it is usable;
// a problem is logged and gives the sequence up.
void ScanSequenceFolder(CollectionSource& source, const std::string& channel, const std::string& folder,
                        const std::string& colourFolder, const std::string& alphaFolder,
                        const std::string& folderName);

// One masked kFormatRGBA image (an empty alphaPath keeps the colour image's
// own alpha); null, after logging why, when it cannot be made.
std::unique_ptr<DiskFile> LoadSourceImage(const std::string& channel, const std::string& colourPath,
                                          const std::string& alphaPath, bool invert);

// Loads, crops and merges one source image; answers the distinct image it
// became (owned by source) or null.
DiskFile* AddSourceBitmap(CollectionSource& source, const std::string& channel, const std::string& colourPath,
                          const std::string& alphaPath, bool invert, ImageRect& imageRect, ImageRect& cropRect,
                          uint32_t& imageIndex);

// The name of a sequence folder split into the sequence name and the
// dimensions of a trailing "(views,frames)"; false (name unchanged) without.
bool SplitSequenceFolderName(const std::string& folderName, std::string* name, int32_t* views, int32_t* frames);

// Renders listed view by view (all frames of the first view first) put in
// frame order: entry v x F' + f moves to f x views + v, F' = length / views.
void TransposeViewsAndFrames(std::vector<std::string>& list, uint32_t views);

// The mask of an alpha image: a kFormatAlpha image is moved into mask, an
// RGB or RGBA one gives its first byte (red) per pixel; false for other
// formats or when memory runs out.
bool AlphaPlaneOf(Image& alpha, Image* mask);
