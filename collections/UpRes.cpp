/*
 * Rebuilds a collection tag from a folder of rendered images. UpRes reads the collection and the
 * folder's script.txt, then drives an UpResJob through folder scanning, global scaling, resampling
 * and per-sequence alignment, and writes the result back to the tag. Each run logs to its own
 * channel, named after a running count and the tag's name. Nothing is written when the read fails,
 * when the computed scale is below the target or NaN, or when applyToCollection returns false.
 */
#include "collections/UpRes.h"

#include <cstdio>
#include <cstring>

#include "codex/CodexIndex.h"
#include "codex/Tag.h"
#include "codex/TagHeader.h"
#include "codex/TagReader.h"
#include "codex/TagWriter.h"
#include "collections/UpResJob.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/StringUtil.h"
#include "images/Collection.h"
#include "platform/Platform.h"

namespace {

// Numbers the log channels; it rises by one on every UpRes call with a tag, whether or not the run
// succeeds.
int g_runCount = 0;

std::unique_ptr<Collection> ReadCollectionFrom(Tag* tag, TagSource* source, TagHeader* header) {
  if (!tag || !source) return nullptr;
  // The header is read into a local and copied out only after a successful read, so on failure the
  // caller's header keeps what it had.
  TagHeader read;
  TagReader in(tag, source, &read);
  if (!in.isOpen()) return nullptr;
  auto collection = std::make_unique<Collection>();
  const bool ok = collection->read(in.stream(), &read, true);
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
  // A tag with a local source prefers the highest-priority other source, keeping the first on
  // ties; with no local source, or no other source, the active source is used.
  TagSource* best = nullptr;
  if (tag->localSource) {
    for (TagSource* source : tag->sources)
      if (source != tag->localSource && (!best || source->priority > best->priority)) best = source;
  }
  return best ? best : ActiveSource(tag);
}

bool UpRes(Tag* tag, const std::string& renderFolder, double targetScale, double tolerance, int alignType,
           int bitmapOrder, bool invertAlphas) {
  if (!tag) return false;
  const double start = OsGetTime();
  TagHeader header;
  GetTagHeader(tag, &header);
  // The name field need not end in a zero byte, so its length is bounded by the field's size.
  const std::string tagName(header.name, strnlen(header.name, sizeof header.name));
  const std::string channel = FormatString("UpRes %d (%s)", g_runCount++, tagName.c_str());
  const char* ch = channel.c_str();
  LogToChannel(kLogInfo, ch, "****************** Begin UpRes log for '%s' ******************\n", tagName.c_str());

  // On success this replaces the header filled by GetTagHeader with the one read from the chosen
  // source, and that header is used for the write.
  std::unique_ptr<Collection> collection = ReadCollectionFrom(tag, UpResSourceOf(tag), &header);
  if (!collection) {
    LogToChannel(kLogError, ch, "ERROR: the collection '%s' could not be read.\n", tagName.c_str());
    return false;
  }
  std::string folder = renderFolder;
  NormalizeFolderPath(folder);
  UpResScriptValues values;
  values.bitmapOrder = bitmapOrder;
  values.alignType = alignType;
  std::vector<HueChange> scriptHues;
  std::vector<std::string> problems;
  ReadUpResScript(folder + "script.txt", nullptr, &scriptHues, values, &problems);
  for (const std::string& problem : problems)
    LogToChannel(kLogWarning, ch, "WARNING: %sscript.txt: %s.\n", folder.c_str(), problem.c_str());

  UpResJob job(std::move(collection), folder, values.alignType, values.bitmapOrder, values.reverseViews,
               invertAlphas, scriptHues, channel);
  job.targetScale = targetScale;
  job.scanFolders();
  job.computeGlobalScale(tolerance);
  bool write = true;
  // x != x holds only for NaN, so a scale that could not be computed also stops the write.
  if (job.computedScale < job.targetScale || job.computedScale != job.computedScale) {
    LogToChannel(kLogInfo, ch, "FATAL: computed scale (%.2lf) must not be less than the target scale (%.2lf).\n",
                 job.computedScale, job.targetScale);
    write = false;
  } else {
    job.resampleSources();
    for (uint32_t s = 0; s < job.collection->sequenceCount(); ++s)
      job.alignSequence(job.collection->sequence(s), job.sequenceAlignType[s]);
    write = job.applyToCollection();
  }
  // The counts are logged on both paths, after a fatal scale too.
  LogToChannel(kLogInfo, ch, "%d instances, %d unique\n", static_cast<int>(job.loadedCount),
               static_cast<int>(job.distinctCount));
  LogToChannel(kLogInfo, ch, "%.2lfs elpased\n", OsGetTime() - start);
  if (!write) return false;

  TagWriter out;
  bool written = false;
  // The collection is written into the writer's stream and the commit's ok flag is the result; if
  // begin fails nothing is committed.
  if (out.begin(tag, &header)) written = out.commit(job.collection->write(out.stream(), &header)).ok;
  if (!written) LogToChannel(kLogError, ch, "ERROR: the collection '%s' could not be written.\n", tagName.c_str());
  return written;
}
