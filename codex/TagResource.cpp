#include "codex/TagResource.h"

#include "codex/CodexIndex.h"
#include "codex/TagOperations.h"
#include "codex/TagReader.h"
#include "codex/TagWriter.h"

TagResource::TagResource(Tag* t) : tag(t) { AddTagReference(tag, kRefResource, this); }

TagResource::~TagResource() { ReleaseTagReference(tag, kRefResource, this); }

bool TagResource::load() {
  TagReader reader(tag, &header);
  if (!reader.isOpen()) return false;
  bool ok = readBody(reader.stream(), &header);
  fileStamp = reader.stamp();
  return ok;
}

bool TagResource::save(const ReplaceCheck& mayReplace) {
  TagWriter writer;
  if (!writer.begin(tag, &header)) return false;
  if (mayReplace && !mayReplace(tag, fileStamp)) return false;  // the writer abandons what it began
  bool ok = writeBody(writer.stream(), &header);
  bool committed = writer.commit(ok).ok && ok;
  if (committed && tag->localSource) header = tag->localSource->localHeader;  // as saved: size and name fixed
  if (committed) fileStamp = TagLocalFileStamp(tag);
  return committed;
}
