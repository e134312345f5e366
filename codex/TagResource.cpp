#include "codex/TagResource.h"

#include "codex/CodexIndex.h"
#include "codex/TagOperations.h"

TagResource::TagResource(Tag* t) : tag(t) { AddTagReference(tag, kRefResource, this); }

TagResource::~TagResource() { ReleaseTagReference(tag, kRefResource, this); }

bool TagResource::load() {
  FILE* stream = nullptr;
  OpenTag(&stream, tag, &header);
  if (!stream) return false;
  bool ok = false;
  try {
    ok = readBody(stream, &header);
  } catch (...) {
    CloseTag(tag);
    throw;
  }
  fileStamp = TagReadStamp(tag);
  CloseTag(tag);
  return ok;
}

bool TagResource::save(const ReplaceCheck& mayReplace) {
  FILE* stream = nullptr;
  OpenTagForWriting(&stream, tag, &header, nullptr);
  if (!stream) return false;
  if (mayReplace && !mayReplace(tag, fileStamp)) return CommitTagWrite(tag, &header, false);
  bool ok = writeBody(stream, &header);
  bool committed = CommitTagWrite(tag, &header, ok) && ok;
  if (committed && tag->localSource) header = tag->localSource->localHeader;  // as saved: size and name fixed
  if (committed) fileStamp = TagLocalFileStamp(tag);
  return committed;
}
