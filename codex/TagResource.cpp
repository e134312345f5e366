/*
 * Ties a decoded resource to its tag for the resource's whole life. load reads the header and body
 * through a TagReader, and save writes them through a TagWriter. Each records the local file
 * stamp, so a later save can let mayReplace compare the file with what was read.
 */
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
  // The stamp is taken even when readBody failed, from the stream that is still open.
  fileStamp = reader.stamp();
  return ok;
}

OpResult TagResource::save(const ReplaceCheck& mayReplace) {
  TagWriter writer;
  if (const OpResult begun = writer.begin(tag, &header); !begun) return begun;
  if (mayReplace && !mayReplace(tag, fileStamp)) return OpResult::Cancelled();  // the writer abandons what it began
  const bool ok = writeBody(writer.stream(), &header);
  const OpResult committed = writer.commit(ok);
  if (!committed) return committed;
  if (tag->localSource) header = tag->localSource->localHeader;  // as saved: size and name fixed
  // Updating fileStamp here means the next save's check compares against this write, not the
  // original read.
  fileStamp = TagLocalFileStamp(tag);
  return committed;
}
