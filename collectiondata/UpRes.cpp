/*
 * Runs one high-resolution build for a collection tag. It reads the collection from the source
 * UpResSourceOf picks and applies the render folder's script.txt on top of the given settings. It
 * then drives an UpResJob through scanFolders, computeGlobalScale, resampleSources, alignSequence
 * for each sequence and applyToCollection, and writes the result through a TagWriter. Each run
 * logs into its own channel, numbered by g_runCount. Every failure returns before the TagWriter is
 * begun.
 */
#include "collectiondata/UpRes.h"

#include <cstdio>
#include <cstring>

#include "codex/CodexIndex.h"
#include "codex/Tag.h"
#include "codex/TagHeader.h"
#include "codex/TagReader.h"
#include "codex/TagWriter.h"
#include "collectiondata/UpResJob.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/Stopwatch.h"
#include "core/StringUtil.h"
#include "images/Collection.h"

namespace {

// Counts started runs. It is incremented while the channel name is built, so a run that fails
// later still uses up its number.
int g_runCount = 0;

// The header is read into a local and copied out only after a successful read, so a failure leaves
// the caller's header as it was.
std::unique_ptr<Collection> ReadCollectionFrom(Tag* tag, TagSource* source, TagHeader* header) {
  if (!tag || !source) return nullptr;
  TagHeader read;
  TagReader in(tag, source, &read);
  if (!in.isOpen()) return nullptr;
  auto collection = std::make_unique<Collection>();
  const bool ok = collection->read(in.stream(), &read, true);
  // The reader is closed before the result is checked, so it is closed on both the success and the
  // failure path.
  in.close();
  if (!ok) return nullptr;
  if (header) *header = read;
  return collection;
}

}  // namespace

int UpResCount() { return g_runCount; }

std::unique_ptr<Collection> LoadCollectionTag(Tag* tag, TagHeader* header) {
  return tag ? ReadCollectionFrom(tag, ActiveSource(tag), header) : nullptr;
}

TagSource* UpResSourceOf(Tag* tag) {
  if (!tag) return nullptr;
  TagSource* best = nullptr;
  // Other sources are searched only when a local one exists, and the local one is skipped. The
  // highest priority wins, and on ties the first found is kept. With no local source, or no other
  // source, the active source is used.
  if (tag->localSource) {
    for (TagSource* source : tag->sources)
      if (source != tag->localSource && (!best || source->priority > best->priority)) best = source;
  }
  return best ? best : ActiveSource(tag);
}

OpResult UpRes(Tag* tag, const std::string& renderFolder, double targetScale, double tolerance, int alignType,
               BitmapOrder bitmapOrder, bool invertAlphas) {
  if (!tag) return OpResult::Failed("no collection was given");
  const Stopwatch stopwatch;
  TagHeader header;
  GetTagHeader(tag, &header);
  // The name field may fill its buffer with no terminating zero, so its length is bounded with
  // strnlen.
  const std::string tagName(header.name, strnlen(header.name, sizeof header.name));
  const std::string channel = FormatString("UpRes %d (%s)", g_runCount++, tagName.c_str());
  const char* ch = channel.c_str();
  LogToChannel(kLogInfo, ch, "****************** Begin UpRes log for '%s' ******************\n", tagName.c_str());

  std::unique_ptr<Collection> collection = ReadCollectionFrom(tag, UpResSourceOf(tag), &header);
  if (!collection) {
    const std::string why = FormatString("the collection '%s' could not be read.", tagName.c_str());
    LogToChannel(kLogError, ch, "ERROR: %s\n", why.c_str());
    return OpResult::Failed(why);
  }
  std::string folder = renderFolder;
  NormalizeFolderPath(folder);
  UpResScriptValues values;
  values.bitmapOrder = bitmapOrder;
  values.alignType = alignType;
  std::vector<HueChange> scriptHues;
  std::vector<std::string> problems;
  // The values start from the arguments and the top-level script may override them. Only hue
  // changes are read here; frame lists are read per sequence by the job.
  ReadUpResScript(folder + "script.txt", nullptr, &scriptHues, values, &problems);
  for (const std::string& problem : problems)
    LogToChannel(kLogWarning, ch, "WARNING: %sscript.txt: %s.\n", folder.c_str(), problem.c_str());

  UpResJob job(std::move(collection), folder, values.alignType, values.bitmapOrder, values.reverseViews,
               invertAlphas, scriptHues, channel);
  job.targetScale = targetScale;
  job.scanFolders();
  job.computeGlobalScale(tolerance);
  bool write = true;
  std::string why;
  // A NaN is never less than anything, so the self-inequality test is what catches the NaN
  // computeGlobalScale sets when no render matched. A scale of 0, the result when nothing was
  // scanned, fails the first test against any positive target.
  if (job.computedScale < job.targetScale || job.computedScale != job.computedScale) {
    why = FormatString("computed scale (%.2lf) must not be less than the target scale (%.2lf).", job.computedScale,
                       job.targetScale);
    LogToChannel(kLogInfo, ch, "FATAL: %s\n", why.c_str());
    write = false;
  } else {
    // The job's steps run in this order because each reads what the previous one set: resampling
    // fixes the scale that alignment uses, and alignment sets the origins that applyToCollection
    // stores.
    job.resampleSources();
    for (uint32_t s = 0; s < job.collection->sequenceCount(); ++s)
      job.alignSequence(job.collection->sequence(s), job.sequenceAlignType[s]);
    write = job.applyToCollection();
    if (!write) why = "the high-resolution bitmaps do not fit beside the bitmaps of the collection.";
  }
  LogToChannel(kLogInfo, ch, "%d instances, %d unique\n", static_cast<int>(job.loadedCount),
               static_cast<int>(job.distinctCount));
  LogToChannel(kLogInfo, ch, "%.2lfs elpased\n", stopwatch.seconds());
  if (!write) return OpResult::Failed(why);

  TagWriter out;
  OpResult written = out.begin(tag, &header);
  // commit is given the result of writing the collection, so a failed write is reported through
  // the same OpResult as a failed begin.
  if (written) written = out.commit(job.collection->write(out.stream(), &header));
  if (!written) {
    const std::string why =
        FormatString("the collection '%s' could not be written: ", tagName.c_str()) + written.message();
    LogToChannel(kLogError, ch, "ERROR: %s\n", why.c_str());
    return OpResult::Failed(why);
  }
  return written;
}
