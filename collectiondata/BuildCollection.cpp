/*
 * Builds a collection from a scanned source folder and writes it into a tag made by the caller's
 * maker, logging each step to a channel named for this build. The scan fills a CollectionSource
 * with image files and sequences. Images become bitmaps, and sequences are copied with their
 * settings and with cells pointing at those bitmaps; shadows are optionally generated. The
 * collection is then streamed through a TagWriter. Single bad bitmaps or sequences are only
 * logged, and the returned OpResult fails only when the scan fails or the tag cannot be made or
 * written.
 */
#include "collectiondata/BuildCollection.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "codex/Tag.h"
#include "codex/TagHeader.h"
#include "codex/TagOperations.h"
#include "codex/TagWriter.h"
#include "collectiondata/CollectionSource.h"
#include "core/Log.h"
#include "core/Stopwatch.h"
#include "images/BitmapImport.h"
#include "images/Collection.h"
#include "images/PixelFormat.h"
#include "images/Sequence.h"

namespace {
// Counts the builds started in this process; each build's log channel carries its number, so
// concurrent or successive logs stay apart.
int g_buildCount = 0;

// Keeps the low 16 bits as a signed value: 70000 becomes 4464 and -1 stays -1.
int16_t ToInt16(int64_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)); }
}  // namespace

int BuildCollectionCount() { return g_buildCount; }

int32_t ToFixed16(float value) {
  if (std::isnan(value)) return 0;
  double fixed = std::trunc(static_cast<double>(value) * 65536.0);
  if (fixed >= 2147483647.0) return 2147483647;
  if (fixed <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(fixed);
}

OpResult BuildCollectionInto(const CollectionTagMaker& makeTag, const std::string& name, const std::string& folder,
                             BitmapOrder bitmapOrder, int32_t regPointX, int32_t regPointY, bool invertAlphas,
                             const ReplaceTableQuestion& askReplace) {
  const Stopwatch stopwatch;
  char channelText[160];
  std::snprintf(channelText, sizeof channelText, "BuildCollection %d (%s)", g_buildCount++, name.c_str());
  const std::string channel = channelText;
  const char* ch = channel.c_str();
  LogToChannel(kLogInfo, ch, "****************** Begin BuildCollection log for '%s' ******************\n",
               name.c_str());

  auto source = std::make_unique<CollectionSource>();
  source->settings.regPoint[0] = regPointX;
  source->settings.regPoint[1] = regPointY;
  source->settings.invertAlphas = invertAlphas ? 1 : 0;
  source->settings.bitmapOrder = bitmapOrder;
  bool result = false;
  bool tagRefused = false;
  std::string writeError;  // the file and the system's reason of a failed write
  std::unique_ptr<Collection> collection;
  if (ScanCollectionFolder(*source, channel, folder, true, true)) {
    const int32_t x = source->settings.regPoint[0];
    const int32_t y = source->settings.regPoint[1];
    collection = std::make_unique<Collection>();

    std::vector<Bitmap*> bitmaps;
    for (auto& file : source->images) {
      const PixelFormat format = file->image.format;
      Bitmap* bitmap = nullptr;
      if (format != kFormatIndexAlpha && format != kFormatColorIndex) {
        LogToChannel(kLogWarning, ch, "ERROR: The bitmap '%s' was neither 8 or 16-bit\n", file->path.c_str());
      } else {
        bitmap = AddBitmapFromImageFile(collection.get(), file.get(), nullptr, askReplace);
        if (!bitmap)
          LogToChannel(kLogWarning, ch, "ERROR: The bitmap '%s' could not be added (palette mismiatch?)\n",
                       file->path.c_str());
      }
      // A null is pushed for a rejected image, so the bitmaps vector keeps the same indices as
      // source->images, which the cells' imageIndex refers to.
      bitmaps.push_back(bitmap);
    }

    for (const SequenceSource& s : source->sequences) {
      // Sequences beyond the 16-bit range are skipped entirely and never added to the collection.
      if (s.views > 0xFFFF || s.frames > 0xFFFF) {
        LogToChannel(kLogWarning, ch, "ERROR: the sequence '%s' has more than 65535 views or frames.\n",
                     s.name.c_str());
        continue;
      }
      Sequence* sequence = collection->addSequence(s.name.c_str());
      if (!sequence) continue;
      // The new sequence is taken to be the last one; this index is what generateShadows needs.
      const uint32_t sequenceIndex = collection->sequenceCount() - 1;
      sequence->setDimensions(s.views, s.frames);
      const SequenceSettings& settings = s.settings;
      if (settings.noRotation) sequence->setFlags(sequence->flags() | kSequenceNoRotation);
      SequenceHeader& h = sequence->header;
      h.ticksPerFrame = static_cast<uint16_t>(settings.ticksPerFrame);
      h.keyFrame = static_cast<uint16_t>(settings.keyFrame);
      h.loopFrame = static_cast<uint16_t>(settings.loopFrame);
      h.firstSoundTag = settings.firstSoundTag;
      h.keySoundTag = settings.keySoundTag;
      h.lastSoundTag = settings.lastSoundTag;
      h.transferPeriod = ToInt16(settings.transferPeriod);
      h.transferMode = static_cast<uint16_t>(settings.transferMode);
      h.radius = ToFixed16(settings.radius);
      h.bottom = ToFixed16(settings.bottom);
      h.top = ToFixed16(settings.top);

      // The cells are stored frame-major. Shadows for a frame are generated only after all of its
      // views have their bitmaps and registration set.
      for (uint32_t f = 0; f < s.frames; ++f) {
        for (uint32_t v = 0; v < s.views; ++v) {
          const CellSource& cellSource = s.cells[static_cast<size_t>(f) * s.views + v];
          if (!cellSource.source) continue;
          FrameCell& cell = sequence->cell(f, v);
          cell.bitmap = cellSource.imageIndex < bitmaps.size() ? bitmaps[cellSource.imageIndex] : nullptr;
          // Shifts the registration point into the cropped cell's frame: x 10, crop left 5 and
          // image left 2 give 7. The sum is done in 64 bits and then wrapped to 16 bits.
          cell.regX = ToInt16(int64_t{x} - cellSource.cropRect.left + cellSource.imageRect.left);
          cell.regY = ToInt16(int64_t{y} - cellSource.cropRect.top + cellSource.imageRect.top);
          cell.savedRegX = cell.regX;
          cell.savedRegY = cell.regY;
        }
        if (settings.generateShadows) collection->generateShadows(sequenceIndex, f, settings.shadowParameters);
      }
    }

    LogToChannel(kLogInfo, ch, "Writing collection data to disk...");
    TagHeader header;
    Tag* tag = makeTag(&header);
    // A null tag from the maker is reported separately from write failures.
    tagRefused = tag == nullptr;
    TagWriter writer;
    if (tag) {
      OpResult done = writer.begin(tag, &header);
      // commit is told whether the stream write succeeded; its OpResult supplies both the final
      // result and any system error text.
      if (done) {
        const bool written = collection->write(writer.stream(), &header);
        done = writer.commit(written);
      }
      result = done.done();
      writeError = done.message();
    }
    LogToChannel(kLogInfo, ch, "%s\n", result ? "ok." : "failed!");
    if (!writeError.empty()) LogToChannel(kLogError, ch, "%s\n", writeError.c_str());
  }
  // The elapsed time is logged even when the scan or write failed.
  LogToChannel(kLogInfo, ch, "%.2lfs elpased\n", stopwatch.seconds());
  collection.reset();
  source.reset();
  // A refused tag takes precedence over other failures. When the scan itself failed, writeError is
  // empty and only the generic message is returned.
  if (tagRefused) return OpResult::Failed("Could not create the collection tag '" + name + "'; it may already exist.");
  if (!result)
    return OpResult::Failed("Failed to create the new collection." + (writeError.empty() ? "" : "\n" + writeError));
  return OpResult::Done();
}
