// One run of the high-resolution builder: renders of a collection's
// sequences at a larger size are matched to the collection's cells, their
// common scale to the collection's bitmaps is measured, every distinct render
// is classified by the hue changes and resampled to the target scale into
// shaded bitmaps, and each cell is given the registration point of its new
// image. UpRes (collectiondata/UpRes.h) runs the steps in order and writes the
// result.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "collectiondata/UpResScript.h"
#include "images/DiskFile.h"
#include "images/Image.h"

class Collection;
class Sequence;
struct Bitmap;
struct FrameCell;

// Where a render stands in the resampling.
enum class RenderConversion { kNotYet, kResampled, kFailed };

// One distinct render.
struct HighResSource {
  std::unique_ptr<DiskFile> file;  // path: the render's full path
  RenderConversion converted = RenderConversion::kNotYet;  // kResampled: to shaded pixels
};

// One cell's use of a render.
struct HighResInstance {
  FrameCell* cell = nullptr;
  DiskFile* source = nullptr;  // not owned
  uint32_t sourceIndex = 0;
  ImageRect imageRect;  // 0, 0, width, height of the render before cropping
  ImageRect cropRect;   // opaque box of the render; moved by the resampling
  int32_t renderPoint[2] = {0, 0};
  int32_t alignedPoint[2] = {0, 0};
  int32_t highResOrigin[2] = {0, 0};
  int32_t affectsGlobalScale = 1;
  double imageScale = -1.0;  // the sequence's own scale, -1 for none
};

// Largest number of hue changes whose pixels a shaded bitmap can tell apart
// (a hue number has three bits, and 0 means none).
constexpr uint32_t kMaxShadedHues = 7;
// Class bytes of ClassifyHues besides the hue change indices.
constexpr uint8_t kClassTransparent = 254;
constexpr uint8_t kClassNoHue = 255;

class UpResJob {
 public:
  // Takes the collection. Hue changes: the script's when it gave as many as
  // the collection has, else the collection's own (a script with another
  // number is logged in channel). alignType fills sequenceAlignType.
  UpResJob(std::unique_ptr<Collection> collection, const std::string& folder, int32_t alignType,
           BitmapOrder bitmapOrder, int32_t reverseViews, bool invertAlphas, const std::vector<HueChange>& scriptHues,
           const std::string& channel);
  ~UpResJob();

  // Matches the renders of every sequence folder to the cells, then gives
  // cells without a render the instance of another cell showing the same
  // bitmap.
  void scanFolders();
  // The distinct render of path (its index in sources), or -1; imageRect and
  // cropRect receive the render's rectangles.
  int32_t loadSource(const std::string& path, ImageRect* imageRect, ImageRect* cropRect);
  // Measures computedScale over the instances that take part in the global
  // scale, widening the tolerance while none passes.
  void computeGlobalScale(double tolerance);
  // Resamples every render once to the target scale (shaded pixels) and
  // moves the instances' rectangles with it; computedScale becomes
  // targetScale.
  void resampleSources();
  // The registration point of the instance in resampled render coordinates.
  void locateRegistrationPoint(HighResInstance& instance) const;
  // Sets alignedPoint and highResOrigin of every instance of the sequence.
  void alignSequence(Sequence* sequence, int32_t alignType);
  // Marks every cell with a converted render as having a high-resolution
  // alternative and appends the new bitmaps; false (collection unchanged)
  // when the bitmap indices would not fit in 16 bits.
  bool applyToCollection();

  std::unique_ptr<Collection> collection;
  std::string folder;  // ends in '/'
  double computedScale = 0.0;
  double targetScale = 1.0;
  int32_t alignType = kAlignWholeSequence;
  BitmapOrder bitmapOrder = kViewsThenFrames;
  int32_t reverseViews = 0;
  int32_t invertAlphas = 0;
  int32_t minRegion = 1;
  std::vector<HighResSource> sources;
  uint32_t loadedCount = 0;
  uint32_t distinctCount = 0;
  std::vector<HueChange> hueChanges;
  std::string channel;
  std::vector<std::unique_ptr<HighResInstance>> instances;
  std::map<const FrameCell*, HighResInstance*> instanceByCell;
  std::map<const Bitmap*, HighResInstance*> instanceByBitmap;
  std::vector<int32_t> sequenceAlignType;

 private:
  bool scanSequence(uint32_t index);
  void recoverFromOtherSequences(uint32_t index);
  HighResInstance* addInstance(const HighResInstance& instance);
};

// The alternate file names tried for the mask of a 24-bit render, in order:
// the path without its extension + ".alpha" + the extension, then the path
// with "alpha." inserted after each '.' from left to right.
std::vector<std::string> AlphaFileCandidates(const std::string& path);
// The first candidate that loads, or null.
std::unique_ptr<DiskFile> FindAlphaFile(const std::string& path);

// Per pixel of an RGBA render: class kClassTransparent for alpha below 8,
// else the index of the first hue change (of at most kMaxShadedHues) whose
// range holds the pixel's hue and whose minimum saturation is below its
// saturation, else kClassNoHue; a hue index survives only where
// HueRegionCheck succeeds. classes receives width x height bytes.
void ClassifyHues(const Image& render, const std::vector<HueChange>& hues, int32_t minRegion,
                  std::vector<uint8_t>* classes);
// Whether a chain of limit pixels of class cls with a value byte above 3
// starts at (x, y) (eight-connected, no pixel twice on one path).
bool HueRegionCheck(const std::vector<uint8_t>& classes, const std::vector<uint8_t>& values, uint32_t width,
                    uint32_t height, uint8_t cls, uint32_t x, uint32_t y, int32_t limit);
// Box-filters the RGBA render into target->width x target->height shaded
// 8-byte pixels (target must be allocated with raw format 8).
void DownsampleToShaded(const Image& render, const std::vector<uint8_t>& classes, Image* target);
// The value rounded to the nearest integer, halves up.
int64_t RoundHalfUp(double value);
