/*
 * Builds a CollectionSource from a folder of rendered images. ScanCollectionFolder finds the
 * sequence folders, either as names under bitmaps/ and alphas/ or as plain subfolders, and hands
 * each to ScanSequenceFolder. That function reads the folder's script.txt over the collection's
 * settings, pairs colour and alpha files, settles views and frames, and loads every image through
 * AddSourceBitmap. AddSourceBitmap masks, crops and deduplicates each image into source.images,
 * which the cells point into. Last, the distinct images may be reduced to one shared palette, and
 * the working folder pushed at the start is popped.
 */
#include "collectiondata/CollectionSource.h"

#include <algorithm>
#include <cstring>

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/StringArray.h"
#include "core/StringUtil.h"
#include "core/WorkingFolder.h"
#include "images/ColorTable.h"
#include "images/PixelFormat.h"
#include "images/Quantizer.h"

namespace {

const char kScriptName[] = "script.txt";

// The walk's callback: it appends the entry's name to the vector passed as user data.
int AddName(const FileInfo*, const std::string&, const std::string& name, void* user) {
  static_cast<std::vector<std::string>*>(user)->push_back(name);
  return 1;
}

// Names of the folder's subfolders (folders) or files (!folders).
std::vector<std::string> ListNames(const std::string& folder, bool folders) {
  std::vector<std::string> names;
  // Only one of the two callbacks is given, so only files or only folders are collected.
  WalkFolder(folder, false, folders ? nullptr : AddName, folders ? AddName : nullptr, &names);
  return names;
}

void SortNatural(std::vector<std::string>& names) {
  // A stable sort, so names that compare equal naturally keep their listed order.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return CompareNatural(a.c_str(), b.c_str()) < 0;
  });
}

// An alpha image's base name (up to the last '.') is at least seven
// characters long and ends in ".alpha".
bool IsAlphaImageName(const std::string& name) {
  // For "walk01.alpha.png" the base "walk01.alpha" has length 12 and ends in ".alpha", so the
  // answer is true. For ".alpha.png" the base length is 6, so at least one character must come
  // before ".alpha".
  size_t dot = name.rfind('.');
  size_t baseLength = dot == std::string::npos ? name.size() : dot;
  return baseLength >= 7 && name.compare(baseLength - 6, 6, ".alpha") == 0;
}

// The names, sorted naturally, into a StringArray.
void ToStringArray(std::vector<std::string> names, StringArray& out) {
  SortNatural(names);
  // Nothing is copied when the resize fails.
  if (!out.resize(static_cast<uint32_t>(names.size()))) return;
  for (uint32_t i = 0; i < out.length; ++i) out[i] = std::move(names[i]);
}

}  // namespace

void TransposeViewsAndFrames(std::vector<std::string>& list, uint32_t views) {
  // With views 2 and [v0f0, v0f1, v0f2, v1f0, v1f1, v1f2], perView is 3 and the result is [v0f0,
  // v1f0, v0f1, v1f1, v0f2, v1f2]. A length not divisible by views would drop the tail and leave
  // empty slots, so callers check divisibility first.
  if (list.empty() || views == 0) return;
  size_t perView = list.size() / views;
  std::vector<std::string> out(list.size());
  for (uint32_t v = 0; v < views; ++v)
    for (size_t f = 0; f < perView; ++f) out[f * views + v] = std::move(list[v * perView + f]);
  list.swap(out);
}

bool AlphaPlaneOf(Image& alpha, Image* mask) {
  if (alpha.format == kFormatAlpha) {
    mask->moveFrom(alpha);
    return true;
  }
  if (alpha.format != kFormatRGB && alpha.format != kFormatRGBA) return false;
  // Keep the first byte (red) of every pixel.
  const int32_t step = BytesPerPixel(alpha.format);
  // The count is 64-bit so that width x height cannot overflow.
  const uint64_t count = static_cast<uint64_t>(alpha.width) * alpha.height;
  std::vector<uint8_t> grey(count);
  for (uint64_t i = 0; i < count; ++i) grey[i] = alpha.pixels[i * step];
  return mask->allocate(alpha.width, alpha.height, kFormatAlpha, grey.data());
}

bool SplitSequenceFolderName(const std::string& folderName, std::string* name, int32_t* views, int32_t* frames) {
  // Only the last '(' counts, and ScanIntPair must read both numbers. "walk (8,12)" gives views 8,
  // frames 12 and the name "walk " with its trailing space.
  size_t open = folderName.rfind('(');
  if (open == std::string::npos) return false;
  int32_t v = 0, f = 0;
  if (ScanIntPair(folderName.data() + open, folderName.size() - open, &v, &f) != 2) return false;
  *views = v;
  *frames = f;
  *name = folderName.substr(0, open);
  return true;
}

std::unique_ptr<DiskFile> LoadSourceImage(const std::string& channel, const std::string& colourPath,
                                          const std::string& alphaPath, bool invert) {
  const char* ch = channel.c_str();
  DiskFile colour(colourPath);
  // The colour file is only a source: its image is converted into a new DiskFile below.
  if (!colour.loadImage()) {
    LogToChannel(kLogWarning, ch, "ERROR: the color bitmap file '%s' could not be loaded.\n", colourPath.c_str());
    return nullptr;
  }
  Image mask;
  if (!alphaPath.empty()) {
    DiskFile alpha(alphaPath);
    if (!alpha.loadImage()) {
      LogToChannel(kLogWarning, ch, "ERROR: the alpha bitmap file '%s' could not be loaded.\n", alphaPath.c_str());
      return nullptr;
    }
    Image& a = alpha.image;
    // Only RGB, RGBA or alpha images can give a mask.
    if (a.format != kFormatRGB && a.format != kFormatRGBA && a.format != kFormatAlpha) {
      LogToChannel(kLogWarning, ch, "WARNING: the alpha bitmap file '%s' was not 8-bit grayscale.\n",
                   alphaPath.c_str());
      return nullptr;
    }
    if (!AlphaPlaneOf(a, &mask)) return nullptr;
    // The mask must match the colour image pixel for pixel.
    if (mask.width != colour.image.width || mask.height != colour.image.height) {
      LogToChannel(kLogWarning, ch,
                   "ERROR: the alpha bitmap file '%s' had different dimensions than its color counterpart, '%s'.\n",
                   alphaPath.c_str(), colourPath.c_str());
      return nullptr;
    }
  }
  auto result = std::make_unique<DiskFile>(colourPath);
  result->kind = kFileKindImage;
  Image& image = result->image;
  // The pass below steps four bytes per pixel, so anything but RGBA is refused.
  if (!image.copyConverted(colour.image, kFormatRGBA) || image.format != kFormatRGBA) {
    LogToChannel(kLogWarning, ch, "ERROR: the color bitmap file '%s' could not be loaded.\n", colourPath.c_str());
    return nullptr;
  }
  // A separate alpha file replaces channel 3, and inversion applies after that, to either source
  // of alpha.
  if (mask.pixels) image.setChannel(3, mask.pixels);
  if (invert) image.invertChannel(3);
  uint64_t count = static_cast<uint64_t>(image.width) * image.height;
  for (uint64_t i = 0; i < count; ++i) {
    uint8_t* pixel = image.pixels + i * 4;
    // Fully transparent pixels get zero colour, so hidden colour cannot make otherwise alike
    // images differ.
    if (pixel[3] == 0) pixel[0] = pixel[1] = pixel[2] = 0;
  }
  // AddSourceBitmap computes the checksum after cropping.
  image.checksum = 0;
  return result;
}

DiskFile* AddSourceBitmap(CollectionSource& source, const std::string& channel, const std::string& colourPath,
                          const std::string& alphaPath, bool invert, ImageRect& imageRect, ImageRect& cropRect,
                          uint32_t& imageIndex) {
  std::unique_ptr<DiskFile> file = LoadSourceImage(channel, colourPath, alphaPath, invert);
  if (!file) return nullptr;
  // loadedCount counts every loaded image, duplicates included; distinctCount below counts only
  // new ones.
  ++source.loadedCount;
  Image& image = file->image;
  imageRect = ImageRect{0, 0, static_cast<int32_t>(image.width), static_cast<int32_t>(image.height)};
  cropRect = FindOpaqueBounds(image);
  // FindOpaqueBounds answers (0, 0, 0, 0) both for no opaque pixel and for
  // a single one at the origin: only the pixel itself tells them apart.
  bool empty = cropRect == ImageRect{} && (image.width == 0 || image.height == 0 || image.pixels[3] == 0);
  if (empty) {
    LogToChannel(kLogWarning, channel.c_str(), "ERROR: bitmap '%s' is empty after cropping (missing alpha channel?)\n",
                 colourPath.c_str());
    return nullptr;
  }
  if (!image.crop(cropRect.left, cropRect.top, cropRect.right, cropRect.bottom)) return nullptr;
  image.updateChecksum();
  // Linear search for an equal image. On a match the new file is freed when it leaves scope, and
  // the cell shares the earlier entry.
  for (size_t i = 0; i < source.images.size(); ++i) {
    if (source.images[i]->image.equals(image)) {
      imageIndex = static_cast<uint32_t>(i);
      return source.images[i].get();
    }
  }
  ++source.distinctCount;
  std::string name;
  // The stored path keeps only the name part of the colour path.
  SplitPathBuffers(colourPath, nullptr, &name, nullptr);
  file->path = name;
  imageIndex = static_cast<uint32_t>(source.images.size());
  source.images.push_back(std::move(file));
  return source.images.back().get();
}

void ScanSequenceFolder(CollectionSource& source, const std::string& channel, const std::string& /*folder*/,
                        const std::string& colourFolder, const std::string& alphaFolder,
                        const std::string& folderName) {
  const char* ch = channel.c_str();
  SequenceSource sequence;
  sequence.name = folderName;
  int32_t nameViews = 0, nameFrames = 0;
  bool named = SplitSequenceFolderName(folderName, &sequence.name, &nameViews, &nameFrames);
  const char* seqName = sequence.name.c_str();
  const char* folderText = folderName.c_str();

  // The sequence starts from the collection's settings, and its own script.txt then overrides
  // them.
  sequence.settings = source.settings;
  SequenceSettings& settings = sequence.settings;
  LogToChannel(kLogInfo, ch, "scanning sequence folder '%s'\n", seqName);
  ReadSequenceScript(colourFolder + kScriptName, settings);

  std::vector<std::string> colours, alphas;
  for (std::string& name : ListNames(colourFolder, false)) {
    if (name == kScriptName) continue;
    (IsAlphaImageName(name) ? alphas : colours).push_back(colourFolder + name);
  }
  SortNatural(colours);
  SortNatural(alphas);
  // A separate alpha folder is read only when the colour folder held no alpha images, and never
  // when both folders are the same.
  if (alphas.empty() && alphaFolder != colourFolder) {
    for (std::string& name : ListNames(alphaFolder, false))
      if (name != kScriptName) alphas.push_back(alphaFolder + name);
    SortNatural(alphas);
  }
  uint32_t count = static_cast<uint32_t>(colours.size());
  // Alpha images, when present, must pair one to one with colour images.
  if (!alphas.empty() && alphas.size() != colours.size()) {
    LogToChannel(kLogWarning, ch, "ERROR: found %d alphas for sequence '%s', expected %d\n",
                 static_cast<int>(alphas.size()), seqName, static_cast<int>(count));
    return;
  }
  // Dimensions from the folder name beat script.txt, and a view count beats a frame count. For 24
  // images, views 8 gives 3 frames, views 0 with frames 6 gives 4 views, and neither given with 16
  // images assumes 8 views of 2 frames.
  uint32_t views = named ? static_cast<uint32_t>(nameViews) : settings.views;
  uint32_t frames = named ? static_cast<uint32_t>(nameFrames) : settings.frames;
  if (views != 0) {
    if (count % views != 0) {
      LogToChannel(kLogWarning, ch,
                   "ERROR: the sequence folder '%s' had #%d bitmaps which is not divisible by the view count of #%d",
                   folderText, static_cast<int>(count), static_cast<int>(views));
      return;
    }
    frames = count / views;
  } else if (frames != 0) {
    if (count % frames != 0) {
      LogToChannel(kLogWarning, ch,
                   "ERROR: the sequence folder '%s' had #%d bitmaps which is not divisible by the frame count of #%d",
                   folderText, static_cast<int>(count), static_cast<int>(frames));
      return;
    }
    views = count / frames;
  } else if (count != 0 && count % 8 == 0) {
    views = 8;
    frames = count / 8;
    LogToChannel(kLogInfo, ch, "INFO: Sequence dimensions not specified for '%s'; Assuming the default of 8 views.\n",
                 folderText);
  } else {
    LogToChannel(kLogWarning, ch,
                 "ERROR: the sequence folder '%s' had invalid dimensions, no dimensions in script.txt and no "
                 "dimensions in the name.\n",
                 folderText);
    return;
  }
  // No images with dimensions given passes the tests above; a sequence of
  // no frames or no views is not made.
  if (count == 0) {
    LogToChannel(kLogWarning, ch, "ERROR: the sequence folder '%s' holds no bitmaps.\n", folderText);
    return;
  }
  sequence.views = views;
  sequence.frames = frames;
  uint32_t sourceFrames = count / views;

  const std::vector<int32_t>& frameList = settings.frameList;
  if (!frameList.empty()) {
    // The frame list needs exactly one entry per frame.
    if (frameList.size() != frames) {
      LogToChannel(kLogWarning, ch, "ERROR: script.txt in sequence folder '%s' specifies %d frames, expected %d\n",
                   seqName, static_cast<int>(std::min<size_t>(frameList.size(), 0x7FFFFFFF)),
                   static_cast<int>(frames));
      return;
    }
    // Computed in 64 bits: fewer images than this fails the sequence, while more only warns.
    const uint64_t needed = uint64_t{DistinctSourceFrames(frameList)} * views;
    if (count < needed) {
      LogToChannel(kLogWarning, ch, "ERROR: sequence folder '%s' contains %d bitmaps, expected %d\n", seqName,
                   static_cast<int>(count), static_cast<int>(needed));
      return;
    }
    if (count > needed)
      LogToChannel(kLogWarning, ch,
                   "WARNING: sequence folder '%s' contains %d bitmaps, expected %d. Some bitmaps will not be used.\n",
                   seqName, static_cast<int>(count), static_cast<int>(needed));
    // Every entry must name a source frame that exists; the lowest one that
    // does not is named.
    int32_t missing = kEmptyFrame;
    // Casting to unsigned lets a negative entry other than kEmptyFrame fail the bound too; the
    // message shows the frame numbered from 1.
    for (int32_t entry : frameList)
      if (entry != kEmptyFrame && static_cast<uint32_t>(entry) >= sourceFrames && (missing < 0 || entry < missing))
        missing = entry;
    if (missing != kEmptyFrame) {
      LogToChannel(kLogWarning, ch,
                   "ERROR: script.txt in sequence folder '%s' names source frame %d, but there are only %d\n",
                   seqName, static_cast<int>(missing) + 1, static_cast<int>(sourceFrames));
      return;
    }
  }

  // After the transpose both lists hold source frame f, view v at f x views + v, the layout the
  // loop below reads.
  if (settings.bitmapOrder == kFramesThenViews) {
    TransposeViewsAndFrames(colours, views);
    TransposeViewsAndFrames(alphas, views);
  }

  std::vector<CellSource> loaded(count);
  // Every image is loaded before any cell is set. One failure abandons the sequence, though images
  // it already added stay in source.images.
  for (uint32_t i = 0; i < count; ++i) {
    CellSource& cell = loaded[i];
    const std::string& alphaPath = alphas.empty() ? std::string() : alphas[i];
    cell.source = AddSourceBitmap(source, channel, colours[i], alphaPath, settings.invertAlphas != 0, cell.imageRect,
                                  cell.cropRect, cell.imageIndex);
    if (!cell.source) return;
  }

  // Cells start empty, so a frame listed as kEmptyFrame keeps empty cells. With views 2 and frame
  // list {0, 0, 1}, frames 0 and 1 both show loaded[0] and loaded[1].
  sequence.cells.resize(static_cast<size_t>(frames) * views);
  for (uint32_t f = 0; f < frames; ++f) {
    int32_t s = frameList.empty() ? static_cast<int32_t>(f) : frameList[f];
    if (s == kEmptyFrame) continue;
    for (uint32_t v = 0; v < views; ++v)
      sequence.cells[static_cast<size_t>(f) * views + v] = loaded[static_cast<size_t>(s) * views + v];
  }
  source.sequences.push_back(std::move(sequence));
}

bool ScanCollectionFolder(CollectionSource& source, const std::string& channel, const std::string& folder, bool reduce,
                          bool transparentToZero) {
  std::string root = folder;
  NormalizeFolderPath(root);
  std::vector<std::string> subfolders = ListNames(root, true);
  SortNatural(subfolders);
  // Read before any sequence is scanned, because each sequence copies these settings as its
  // starting point.
  ReadSequenceScript(root + kScriptName, source.settings);

  // Listings below are relative to the collection folder. The push happens
  // even when the change fails, so the pop below always follows it.
  PushAndChangeFolder(root);
  StringArray bitmaps, alphas, names;
  ToStringArray(ListNames(root + "bitmaps/", true), bitmaps);
  ToStringArray(ListNames(root + "alphas/", true), alphas);
  // A sequence named under either bitmaps/ or alphas/ is scanned.
  names.assignUnion(&bitmaps, &alphas);

  if (names.length != 0) {
    for (uint32_t i = 0; i < names.length; ++i) {
      const std::string& name = names[i];
      ScanSequenceFolder(source, channel, root, root + "bitmaps/" + name + "/", root + "alphas/" + name + "/", name);
    }
  } else {
    for (const std::string& name : subfolders) {
      std::string colour = root + name + "/bitmaps/";
      // A subfolder with its own bitmaps/ keeps alphas apart; otherwise the subfolder itself holds
      // both kinds, told apart by name.
      if (PathExists(colour, 1))
        ScanSequenceFolder(source, channel, root, colour, root + name + "/alphas/", name);
      else
        ScanSequenceFolder(source, channel, root, root + name + "/", root + name + "/", name);
    }
  }

  bool found = !source.sequences.empty();
  // A failed palette reduction is only logged: the scan still answers true when sequences were
  // found.
  if (found && reduce && !source.images.empty()) {
    std::vector<Image*> images;
    for (auto& file : source.images) images.push_back(&file->image);
    ColorTable palette{};
    if (QuantizeImages(images.data(), static_cast<uint32_t>(images.size()), kFormatIndexAlpha, &palette, 256, true,
                       transparentToZero) < 0)
      LogToChannel(kLogWarning, channel.c_str(), "ERROR: the source bitmaps could not be reduced to one palette.\n");
  }
  PopFolder();
  return found;
}
