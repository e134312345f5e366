/*
 * Builds high-resolution bitmaps for a collection from a render folder with one subfolder per
 * sequence. scanSequence maps each cell to a render and loads it through loadSource, which crops
 * the render and shares identical images as one HighResSource. recoverFromOtherSequences gives
 * cells without a render the instance of a cell showing the same bitmap. computeGlobalScale
 * measures renders against bitmaps, resampleSources scales every source to the target scale,
 * alignSequence sets origins, and applyToCollection appends the bitmaps and fills the cells'
 * high-resolution fields. Each step reads what the one before it set.
 */
#include "collectiondata/UpResJob.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "codex/TagOperations.h"
#include "collectiondata/CollectionSource.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/StringUtil.h"
#include "images/BitmapCodec.h"
#include "images/Collection.h"
#include "images/PixelFormat.h"

namespace {

constexpr char kScriptName[] = "script.txt";
// Tolerance raises before the scale measurement gives up (+0.1 each).
constexpr int kMaxToleranceRaises = 1000;
// Raw pixel format of the shaded images: eight bytes per pixel.
constexpr PixelFormat kShadedPixels = 8;

int AddName(const FileInfo*, const std::string&, const std::string& name, void* user) {
  // WalkFolder callback: user is the name vector that scanSequence passes in.
  static_cast<std::vector<std::string>*>(user)->push_back(name);
  return 1;
}

// A render is any file but the settings file and the alpha files (a base
// name holding ".alpha").
bool IsRenderName(const std::string& name) {
  // A name without a dot gives npos, and substr(0, npos) is the whole name. So "a.alpha.png" has
  // base "a.alpha" and is skipped, while "a.png" counts as a render.
  if (name == kScriptName) return false;
  const size_t dot = name.rfind('.');
  const std::string base = name.substr(0, dot);
  return base.find(".alpha") == std::string::npos;
}

std::string FileNameOf(const std::string& path) {
  std::string folder, name;
  SplitPathPair(path, 0, &folder, &name);
  return name;
}

int16_t ToInt16(int64_t value) {
  // Saturates at the int16 limits: 40000 becomes 32767 and -40000 becomes -32768.
  return static_cast<int16_t>(std::max<int64_t>(-32768, std::min<int64_t>(32767, value)));
}

bool HasOpaquePixel(const Image& image) {
  // Reads four bytes per pixel with alpha in the fourth. This is called only after loadSource has
  // required kFormatRGBA.
  const size_t count = static_cast<size_t>(image.width) * image.height;
  for (size_t i = 0; i < count; ++i)
    if (image.pixels[i * 4 + 3] != 0) return true;
  return false;
}

struct Centroid {
  double x, y;
};

// Mean pixel centre of the pixels for which visible(i) holds; the middle of
// the image when there is none.
template <class Visible>
Centroid CentroidOf(uint32_t width, uint32_t height, Visible visible) {
  double sx = 0, sy = 0, n = 0;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      if (visible(static_cast<size_t>(y) * width + x)) {
        // Each pixel counts at its centre, so a single visible pixel at (0, 0) gives the centroid
        // (0.5, 0.5).
        sx += x + 0.5;
        sy += y + 0.5;
        n += 1;
      }
  if (n == 0) return {width / 2.0, height / 2.0};
  return {sx / n, sy / n};
}

}  // namespace

std::vector<std::string> AlphaFileCandidates(const std::string& path) {
  std::vector<std::string> candidates;
  std::string withoutExtension, extension;
  SplitPathPair(path, 1, &withoutExtension, &extension);
  candidates.push_back(withoutExtension + ".alpha" + extension);
  // After the first candidate, the loop adds one candidate per dot anywhere in the path, with
  // "alpha." inserted after that dot. For "a.b.png" it adds "a.alpha.b.png" and "a.b.alpha.png".
  for (size_t i = 0; i < path.size(); ++i)
    if (path[i] == '.') candidates.push_back(path.substr(0, i + 1) + "alpha." + path.substr(i + 1));
  return candidates;
}

std::unique_ptr<DiskFile> FindAlphaFile(const std::string& path) {
  for (const std::string& candidate : AlphaFileCandidates(path)) {
    // Candidates are tried in order, and the first one that exists and loads is returned.
    if (!PathExists(candidate, 2)) continue;
    auto file = std::make_unique<DiskFile>(candidate);
    if (file->loadImage()) return file;
  }
  return nullptr;
}

UpResJob::UpResJob(std::unique_ptr<Collection> taken, const std::string& renderFolder, int32_t align,
                   BitmapOrder order, int32_t reverse, bool invert, const std::vector<HueChange>& scriptHues,
                   const std::string& logChannel)
    : collection(std::move(taken)),
      folder(renderFolder),
      alignType(align),
      bitmapOrder(order),
      reverseViews(reverse),
      invertAlphas(invert ? 1 : 0),
      channel(logChannel) {
  // Each sequence gets an align type, starting with the job's; scanSequence may replace it from
  // that sequence's script.
  sequenceAlignType.assign(collection->sequenceCount(), alignType);
  const uint32_t own = collection->hueChangeCount();
  // Script hues replace the collection's only when there are exactly as many of them. Otherwise
  // the collection's own hues are copied, and an error is logged only when the script gave some.
  if (!scriptHues.empty() && scriptHues.size() == own) {
    hueChanges = scriptHues;
  } else {
    if (!scriptHues.empty())
      LogToChannel(kLogError, channel.c_str(),
                   "ERROR: %d hue changes specified in script.txt, expected %d. Script hues ignored.\n",
                   static_cast<int>(scriptHues.size()), static_cast<int>(own));
    for (uint32_t i = 0; i < own; ++i) hueChanges.push_back(*collection->hueChange(i));
  }
  if (hueChanges.size() > kMaxShadedHues)
    LogToChannel(kLogWarning, channel.c_str(),
                 "WARNING: only the first %u of %u hue changes can be told apart in high-resolution bitmaps.\n",
                 kMaxShadedHues, static_cast<unsigned>(hueChanges.size()));
}

UpResJob::~UpResJob() = default;

HighResInstance* UpResJob::addInstance(const HighResInstance& instance) {
  // Instances are held through unique_ptr, so the raw pointers in instanceByCell and
  // instanceByBitmap stay valid as the vector grows. A second instance for the same cell replaces
  // the map entry, but the first one remains in instances.
  instances.push_back(std::make_unique<HighResInstance>(instance));
  HighResInstance* made = instances.back().get();
  instanceByCell[made->cell] = made;
  return made;
}

int32_t UpResJob::loadSource(const std::string& path, ImageRect* imageRect, ImageRect* cropRect) {
  const char* ch = channel.c_str();
  auto file = std::make_unique<DiskFile>(path);
  if (!file->loadImage()) {
    LogToChannel(kLogError, ch, "ERROR: the render '%s' could not be read: %s.\n", path.c_str(),
                 file->errorText().c_str());
    return -1;
  }
  Image& image = file->image;
  // Paletted and grey renders are taken as 24-bit ones.
  if (image.format == kFormatColorIndex || image.format == kFormatAlpha) image.convert(kFormatRGB);
  if (image.format == kFormatIndexAlpha) image.toRGBA();
  // A 24-bit render takes its alpha from a separate file. That file must have the same size and be
  // grey or 24-bit. AlphaPlaneOf extracts its plane, toRGBA adds the fourth channel, and
  // setChannel(3) fills it.
  if (image.format == kFormatRGB) {
    std::unique_ptr<DiskFile> alpha = FindAlphaFile(path);
    Image mask;
    if (!alpha) {
      LogToChannel(kLogError, ch, "ERROR: the 24-bit render '%s' has no alpha file.\n", path.c_str());
      return -1;
    }
    const PixelFormat alphaFormat = alpha->image.format;
    if (alpha->image.width != image.width || alpha->image.height != image.height) {
      LogToChannel(kLogError, ch, "ERROR: the alpha file '%s' is not of the size of its render.\n",
                   alpha->path.c_str());
      return -1;
    }
    if ((alphaFormat != kFormatRGB && alphaFormat != kFormatAlpha) || !AlphaPlaneOf(alpha->image, &mask) ||
        !image.toRGBA()) {
      LogToChannel(kLogError, ch, "ERROR: the alpha file '%s' is neither grey nor 24-bit.\n", alpha->path.c_str());
      return -1;
    }
    image.setChannel(3, mask.pixels);
  }
  if (image.format != kFormatRGBA) {
    LogToChannel(kLogError, ch, "ERROR: the render '%s' is of a pixel format that cannot be used.\n", path.c_str());
    return -1;
  }
  if (invertAlphas) image.invertChannel(3);
  // Counts every render that reached a usable RGBA image, including one rejected next as wholly
  // transparent and one that matches an earlier source.
  ++loadedCount;
  *imageRect = ImageRect{0, 0, static_cast<int32_t>(image.width), static_cast<int32_t>(image.height)};
  // The transparency test comes first, so FindOpaqueBounds is never asked for the bounds of an
  // image with no opaque pixel.
  if (!HasOpaquePixel(image)) {
    LogToChannel(kLogError, ch, "ERROR: the render '%s' has no opaque pixel.\n", path.c_str());
    return -1;
  }
  *cropRect = FindOpaqueBounds(image);
  image.crop(cropRect->left, cropRect->top, cropRect->right, cropRect->bottom);
  image.updateChecksum();
  // A cropped image equal to an earlier source reuses that source's index. Identical renders are
  // therefore kept once, and distinctCount counts only new images.
  for (size_t i = 0; i < sources.size(); ++i)
    if (sources[i].file->image.equals(image)) return static_cast<int32_t>(i);
  ++distinctCount;
  // The new source starts unconverted; resampleSources converts it once, when the first instance
  // reaches it.
  sources.push_back(HighResSource{std::move(file), RenderConversion::kNotYet});
  return static_cast<int32_t>(sources.size() - 1);
}

bool UpResJob::scanSequence(uint32_t index) {
  const char* ch = channel.c_str();
  Sequence* sequence = collection->sequence(index);
  const std::string name = sequence->name;
  const uint32_t views = sequence->cellViewCount(), frames = sequence->frameCount();
  // The name is made safe so that no sequence reaches outside the folder.
  const std::string sequenceFolder = folder + SafeFileName(name) + "/";
  std::vector<std::string> renders;
  WalkFolder(sequenceFolder, false, AddName, nullptr, &renders);
  // Drops script.txt and the alpha files, so that only renders are counted and indexed.
  renders.erase(std::remove_if(renders.begin(), renders.end(), [](const std::string& n) { return !IsRenderName(n); }),
                renders.end());
  // Natural order puts "f2" before "f10". The sort is stable, so names the comparison treats as
  // equal keep the folder walk's order.
  std::stable_sort(renders.begin(), renders.end(), [](const std::string& a, const std::string& b) {
    return CompareNatural(a.c_str(), b.c_str()) < 0;
  });

  UpResScriptValues values;
  values.bitmapOrder = bitmapOrder;
  values.alignType = alignType;
  values.reverseViews = reverseViews;
  std::vector<int32_t> frameList;
  std::vector<std::string> problems;
  ReadUpResScript(sequenceFolder + kScriptName, &frameList, nullptr, values, &problems);
  // Recorded before the empty check below, so even a sequence without cells keeps the align type
  // its script chose.
  sequenceAlignType[index] = values.alignType;
  LogToChannel(kLogWarning, ch, "scanning sequence '%s'\n", name.c_str());
  for (const std::string& problem : problems)
    LogToChannel(kLogWarning, ch, "WARNING: %s%s: %s.\n", sequenceFolder.c_str(), kScriptName, problem.c_str());
  if (views == 0 || frames == 0) return false;

  const uint64_t count = renders.size();
  // With a frame list, its length must equal the sequence's frame count. A render count that
  // differs from the expected one is only a warning, as long as every listed frame has a full set
  // of views present.
  if (!frameList.empty()) {
    if (frameList.size() != frames) {
      LogToChannel(kLogWarning, ch, "ERROR: script.txt in sequence folder '%s' specifies %d frames, expected %d\n",
                   name.c_str(), static_cast<int>(frameList.size()), static_cast<int>(frames));
      return false;
    }
    // For example, 8 views with the list {0, 1, 1, ~} name 2 distinct frames, so 16 renders are
    // expected.
    const uint64_t expected = uint64_t{views} * DistinctSourceFrames(frameList);
    if (count != expected)
      LogToChannel(kLogWarning, ch, "WARNING: sequence folder '%s' contains %d bitmaps, expected %d\n",
                   name.c_str(), static_cast<int>(count), static_cast<int>(expected));
    for (int32_t entry : frameList) {
      // An entry needs its entire group of views among the renders: entry 3 with 8 views needs at
      // least 32 renders.
      if (entry != kEmptyFrame && uint64_t{views} * (uint64_t(entry) + 1) > count) {
        LogToChannel(kLogWarning, ch,
                     "ERROR: script.txt in sequence folder '%s' specified a frame index (%d), larger than the number "
                     "of frames found in the folder (%d).\n",
                     name.c_str(), entry, static_cast<int>(count / views));
        return false;
      }
    }
  } else if (count != uint64_t{views} * frames) {
    LogToChannel(kLogWarning, ch,
                 "WARNING: sequence folder '%s' contains %d bitmaps, expected %d. Sequence may not be constructed.\n",
                 name.c_str(), static_cast<int>(count), static_cast<int>(views * frames));
    return false;
  }
  // The cell loop below reads render source × views + v, which assumes the views of each frame sit
  // together. Any other order is first passed to TransposeViewsAndFrames with the view count.
  if (values.bitmapOrder != kViewsThenFrames) TransposeViewsAndFrames(renders, views);
  if (values.reverseViews)
    for (size_t f = 0; f < count / views; ++f)
      for (uint32_t k = 0; k < views / 2; ++k) std::swap(renders[f * views + k], renders[f * views + views - 1 - k]);

  for (uint32_t f = 0; f < frames; ++f) {
    for (uint32_t v = 0; v < views; ++v) {
      FrameCell& cell = sequence->cell(f, v);
      const int32_t source = frameList.empty() ? static_cast<int32_t>(f) : frameList[f];
      if (source == kEmptyFrame) continue;
      const size_t at = static_cast<size_t>(source) * views + v;
      if (at >= renders.size()) continue;
      const std::string path = sequenceFolder + renders[at];
      if (!cell.bitmap) {
        // Nothing to measure the render against or to place it by.
        LogToChannel(kLogWarning, ch, "WARNING: frame %u view %u of sequence '%s' has no bitmap; '%s' is not used.\n",
                     f, v, name.c_str(), path.c_str());
        continue;
      }
      HighResInstance instance;
      const int32_t sourceIndex = loadSource(path, &instance.imageRect, &instance.cropRect);
      if (sourceIndex < 0) {
        LogToChannel(kLogError, ch, "ERROR: could not create UpRes bitmap instance for '%s' (bad format?)\n",
                     path.c_str());
        continue;
      }
      instance.cell = &cell;
      instance.sourceIndex = static_cast<uint32_t>(sourceIndex);
      instance.source = sources[instance.sourceIndex].file.get();
      instance.affectsGlobalScale = values.affectsGlobalScale;
      instance.imageScale = values.imageScale;
      HighResInstance* made = addInstance(instance);
      // emplace keeps the first instance found for a bitmap. Later cells sharing that bitmap do
      // not replace the one that recovery copies.
      instanceByBitmap.emplace(cell.bitmap, made);
    }
  }
  return true;
}

void UpResJob::recoverFromOtherSequences(uint32_t index) {
  // Runs only after every sequence has been scanned, so a cell can borrow a render found in any
  // sequence.
  Sequence* sequence = collection->sequence(index);
  const uint32_t views = sequence->cellViewCount(), frames = sequence->frameCount();
  int copies = 0, visited = 0;
  const HighResInstance* first = nullptr;
  bool sizeReported = false;
  for (uint32_t f = 0; f < frames; ++f) {
    for (uint32_t v = 0; v < views; ++v) {
      FrameCell* cell = &sequence->cell(f, v);
      ++visited;
      auto found = instanceByCell.find(cell);
      HighResInstance* instance = found != instanceByCell.end() ? found->second : nullptr;
      if (!instance && cell->bitmap) {
        auto shared = instanceByBitmap.find(cell->bitmap);
        if (shared != instanceByBitmap.end()) {
          HighResInstance copy = *shared->second;
          copy.cell = cell;
          // Borrowed copies never take part in measuring the global scale.
          copy.affectsGlobalScale = 0;
          instance = addInstance(copy);
          ++copies;
        }
      }
      if (!instance) continue;
      if (!first) {
        first = instance;
      } else if (!sizeReported && !(instance->imageRect == first->imageRect)) {
        LogToChannel(kLogError, channel.c_str(),
                     "ERROR: sequence '%s': not all bitmaps are the same size; Alignment not preserved!\n",
                     sequence->name);
        sizeReported = true;
      }
      ImageRect& crop = instance->cropRect;
      // Flag 0x1 mirrors the crop across the render's width, and flag 0x2 mirrors it across the
      // height. With width 100, a crop from 10 to 29 becomes 70 to 89.
      if (cell->flags & 0x1) {
        const int32_t w = instance->imageRect.right, left = crop.left;
        crop.left = w - 1 - crop.right;
        crop.right = w - 1 - left;
      }
      if (cell->flags & 0x2) {
        const int32_t h = instance->imageRect.bottom, top = crop.top;
        crop.top = h - 1 - crop.bottom;
        crop.bottom = h - 1 - top;
      }
    }
  }
  if (copies)
    LogToChannel(kLogInfo, channel.c_str(), "'%s': recovered %d/%d bitmaps from other sequences\n", sequence->name,
                 copies, visited);
}

void UpResJob::scanFolders() {
  // Recovery waits for the first loop to finish scanning every sequence, so that instanceByBitmap
  // is complete when it is searched.
  for (uint32_t s = 0; s < collection->sequenceCount(); ++s) scanSequence(s);
  LogToChannel(kLogInfo, channel.c_str(), "********* All folders loaded, now attempting upres process\n");
  for (uint32_t s = 0; s < collection->sequenceCount(); ++s) recoverFromOtherSequences(s);
}

void UpResJob::computeGlobalScale(double tolerance) {
  const char* ch = channel.c_str();
  computedScale = 0.0;
  // With no instances the scale stays 0, which UpRes then rejects against any positive target.
  if (instances.empty()) return;
  std::vector<const HighResInstance*> measured;
  for (const auto& instance : instances)
    if (instance->affectsGlobalScale) measured.push_back(instance.get());
  if (measured.empty()) {
    // Every render has a scale of its own; there is nothing to measure.
    computedScale = targetScale;
    LogToChannel(kLogInfo, ch, "no render takes part in the global scale; using the target scale %.2lf\n",
                 targetScale);
    return;
  }
  // Pass 0 keeps renders whose aspect ratio is within tolerance of their bitmap's. Passes 1 to 4
  // keep renders whose width and height ratios are each within tolerance of the previous pass's
  // mean. The mean after pass 4 is the result. For example, a 50×40 bitmap against a 200×160 crop
  // gives rx = ry = 4 and an aspect quotient of exactly 1.
  int pass = 0, raises = 0;
  while (true) {
    double sum = 0;
    int passed = 0;
    for (const HighResInstance* instance : measured) {
      const Bitmap* own = instance->cell->bitmap;
      const double w = instance->cropRect.right - instance->cropRect.left + 1;
      const double h = instance->cropRect.bottom - instance->cropRect.top + 1;
      const double bw = own->width, bh = own->height;
      const double rx = w / bw, ry = h / bh;
      bool passes;
      if (pass == 0) {
        passes = std::fabs((bw / bh) / (w / h) - 1.0) < tolerance;
      } else {
        passes = std::max(std::fabs(rx / computedScale - 1.0), std::fabs(ry / computedScale - 1.0)) < tolerance;
      }
      if (passes) {
        sum += (rx + ry) / 2.0;
        ++passed;
      } else if (pass == 4) {
        LogToChannel(kLogInfo, ch, "SCALE WARNING: %s(%dx%d) vs %s(%dx%d) - dimensions differ by (%.1lf%%, %.1lf%%)\n",
                     own->name, own->width, own->height, FileNameOf(instance->source->path).c_str(),
                     static_cast<int>(w), static_cast<int>(h), (rx / computedScale - 1.0) * 100.0,
                     (ry / computedScale - 1.0) * 100.0);
      }
    }
    if (passed) {
      computedScale = sum / passed;
      LogToChannel(kLogInfo, ch, "computed global scale: %.2lf\n", computedScale);
      if (pass == 4) return;
      ++pass;
      continue;
    }
    // When a pass keeps nothing, the tolerance grows by 0.1 and measuring restarts from pass 0,
    // even if an earlier pass had succeeded. After 1000 raises the scale becomes NaN.
    tolerance += 0.1;
    LogToChannel(kLogInfo, ch, "WARNING: no bitmaps passed; warn_fraction too low. raising warn_fraction to %.2lf\n",
                 tolerance);
    pass = 0;
    if (++raises >= kMaxToleranceRaises) {
      computedScale = std::nan("");
      LogToChannel(kLogError, ch, "ERROR: no render matches its bitmap; the scale cannot be measured.\n");
      return;
    }
  }
}

// Each source is converted once, by the first instance that reaches it, at that instance's factor.
// Later instances sharing the source reuse the converted image but scale their own rectangles by
// their own factor.
void UpResJob::resampleSources() {
  for (const auto& instance : instances) {
    HighResSource& source = sources[instance->sourceIndex];
    const double scale = instance->imageScale > 0 ? instance->imageScale : computedScale;
    // An instance with an imageScale from its script uses it in place of the measured scale. For
    // example, a target of 2 over a measured 4 gives b = 0.5, so a 400×300 render becomes 200×150.
    const double b = targetScale / scale;
    if (source.converted == RenderConversion::kNotYet) {
      Image& render = source.file->image;
      const double w = std::floor(render.width * b + 0.5), h = std::floor(render.height * b + 0.5);
      // The test is negated as a whole so that a NaN size also counts as out of range.
      if (!(w >= 1 && h >= 1 && w <= 32767 && h <= 32767 && w * h <= double(kMaxBitmapPixels))) {
        LogToChannel(kLogError, channel.c_str(),
                     "ERROR: the render '%s' would be %.0lfx%.0lf pixels at the target scale; it is left out.\n",
                     source.file->path.c_str(), w, h);
        source.converted = RenderConversion::kFailed;
      } else {
        std::vector<uint8_t> classes;
        // Hue classes come from the full-size render, before it is shrunk into eight-byte shaded
        // pixels.
        ClassifyHues(render, hueChanges, minRegion, &classes);
        Image shaded;
        if (!shaded.allocate(static_cast<uint32_t>(RoundHalfUp(render.width * b)),
                             static_cast<uint32_t>(RoundHalfUp(render.height * b)), kShadedPixels, nullptr)) {
          source.converted = RenderConversion::kFailed;
        } else {
          DownsampleToShaded(render, classes, &shaded);
          // The shrunken image replaces the render inside the shared file, so every instance's
          // source pointer now sees it.
          render = std::move(shaded);
          source.converted = RenderConversion::kResampled;
        }
      }
    }
    // A failed source keeps its instances' old rectangles and scale. Alignment and
    // applyToCollection skip them because the source is not kResampled.
    if (source.converted == RenderConversion::kFailed) continue;
    instance->imageScale = targetScale;
    ImageRect& image = instance->imageRect;
    // The right and bottom of imageRect hold the render's full width and height. The crop's corner
    // is scaled by b, and its far edges come from the resampled image's size, so the crop always
    // matches the stored pixels.
    image.right = static_cast<int32_t>(RoundHalfUp(image.right * b));
    image.bottom = static_cast<int32_t>(RoundHalfUp(image.bottom * b));
    ImageRect& crop = instance->cropRect;
    crop.left = static_cast<int32_t>(RoundHalfUp(crop.left * b));
    crop.top = static_cast<int32_t>(RoundHalfUp(crop.top * b));
    crop.right = crop.left + static_cast<int32_t>(source.file->image.width);
    crop.bottom = crop.top + static_cast<int32_t>(source.file->image.height);
  }
  // From here on, every step that reads computedScale gets the target scale.
  computedScale = targetScale;
}

// Finds the cell's registration point in the render's full-image coordinates by matching
// centroids. The offset from the drawn bitmap's centroid to regX and regY, times computedScale, is
// added to the render's centroid and the crop origin. For example, reg 20, bitmap centroid 15.5,
// scale 2, render centroid 30 and crop left 12 give 9 + 30 + 12 = 51.
void UpResJob::locateRegistrationPoint(HighResInstance& instance) const {
  const Image& render = instance.source->image;
  const Centroid rendered =
      CentroidOf(render.width, render.height, [&render](size_t i) { return (render.pixels[i * 8 + 3] & 31) != 0; });
  const Bitmap* own = instance.cell->bitmap;
  std::vector<uint8_t> pixels;
  own->decodeAnyPixels(&pixels);
  const uint32_t step = own->bitmapFormat;
  const Centroid drawn = CentroidOf(static_cast<uint32_t>(own->width), static_cast<uint32_t>(own->height),
                                    [&pixels, step](size_t i) {
                                      // The cell's bitmap is tested in its own format: the same
                                      // shaded rule for kShadedFormat, otherwise the first byte of
                                      // each two-byte pixel.
                                      return step == kShadedFormat ? (pixels[i * 8 + 3] & 31) != 0 : pixels[i * 2] != 0;
                                    });
  instance.renderPoint[0] = static_cast<int32_t>(
      RoundHalfUp((instance.cell->regX - drawn.x) * computedScale + rendered.x + instance.cropRect.left));
  instance.renderPoint[1] = static_cast<int32_t>(
      RoundHalfUp((instance.cell->regY - drawn.y) * computedScale + rendered.y + instance.cropRect.top));
}

// Only instances whose source was resampled are located and averaged. The type chooses the common
// point: the whole sequence's mean, each view's mean or each frame's mean. Any other type keeps
// each instance's own point.
void UpResJob::alignSequence(Sequence* sequence, int32_t type) {
  const uint32_t views = sequence->cellViewCount(), frames = sequence->frameCount();
  struct Sum {
    double x = 0, y = 0;
    int n = 0;
    void add(const int32_t p[2]) {
      x += p[0];
      y += p[1];
      ++n;
    }
    int32_t average(int axis) const {
      // Rounds the mean half up. n is never 0 for a cell that is used, since that cell's own point
      // was added.
      return n ? static_cast<int32_t>(RoundHalfUp((axis ? y : x) / n)) : 0;
    }
  };
  std::vector<Sum> byFrame(frames), byView(views);
  Sum all;
  std::vector<HighResInstance*> cells(static_cast<size_t>(frames) * views, nullptr);
  for (uint32_t f = 0; f < frames; ++f) {
    for (uint32_t v = 0; v < views; ++v) {
      auto found = instanceByCell.find(&sequence->cell(f, v));
      if (found == instanceByCell.end() ||
          sources[found->second->sourceIndex].converted != RenderConversion::kResampled)
        continue;
      HighResInstance* instance = found->second;
      locateRegistrationPoint(*instance);
      cells[static_cast<size_t>(f) * views + v] = instance;
      byFrame[f].add(instance->renderPoint);
      byView[v].add(instance->renderPoint);
      all.add(instance->renderPoint);
    }
  }
  for (uint32_t f = 0; f < frames; ++f) {
    for (uint32_t v = 0; v < views; ++v) {
      HighResInstance* instance = cells[static_cast<size_t>(f) * views + v];
      if (!instance) continue;
      for (int axis = 0; axis < 2; ++axis) {
        int32_t aligned = instance->renderPoint[axis];
        if (type == kAlignWholeSequence) aligned = all.average(axis);
        else if (type == kAlignViewsIndividually) aligned = byView[v].average(axis);
        else if (type == kAlignFramesIndividually) aligned = byFrame[f].average(axis);
        instance->alignedPoint[axis] = aligned;
        // The origin is the aligned point relative to the crop's top-left, that is, in the stored
        // bitmap's pixels. An aligned x of 51 with crop left 12 gives 39.
        instance->highResOrigin[axis] = aligned - (axis ? instance->cropRect.top : instance->cropRect.left);
      }
    }
  }
}

bool UpResJob::applyToCollection() {
  // New bitmaps are numbered after the collection's existing ones, counting only resampled sources
  // in source order. The last index must fit the cell's int16: with 100 existing and 3 new, the
  // indices are 100 to 102.
  const uint32_t first = collection->bitmapCount();
  std::vector<int32_t> bitmapOf(sources.size(), -1);
  int32_t next = 0;
  for (size_t i = 0; i < sources.size(); ++i)
    if (sources[i].converted == RenderConversion::kResampled) bitmapOf[i] = next++;
  if (next > 0 && uint64_t{first} + uint64_t(next) - 1 > 32767) {
    LogToChannel(kLogError, channel.c_str(),
                 "ERROR: %d high-resolution bitmaps do not fit beside the %u bitmaps of the collection.\n", next,
                 first);
    return false;
  }
  // Stored as 655360 divided by the scale, rounded half up; a scale of 2 stores 327680.
  const int32_t scale = static_cast<int32_t>(RoundHalfUp(655360.0 / computedScale));
  for (const auto& instance : instances) {
    const int32_t bitmap = bitmapOf[instance->sourceIndex];
    if (bitmap < 0) continue;
    FrameCell& cell = *instance->cell;
    cell.flags |= 0x20;
    cell.highResScale = scale;
    cell.highResBitmapIndex = static_cast<int16_t>(first + static_cast<uint32_t>(bitmap));
    // The origins saturate at the int16 limits through ToInt16.
    cell.highResRegX = ToInt16(instance->highResOrigin[0]);
    cell.highResRegY = ToInt16(instance->highResOrigin[1]);
  }
  // Bitmaps are appended in the same order used to number them above, so each cell's index names
  // the bitmap added for its source.
  for (const HighResSource& source : sources) {
    if (source.converted != RenderConversion::kResampled) continue;
    const Image& image = source.file->image;
    collection->addBitmap(FileNameOf(source.file->path).c_str(), 0, image.pixels, static_cast<int>(image.width),
                          static_cast<int>(image.height), kShadedFormat, nullptr);
  }
  return true;
}
