/*
 * Opens a tag's read stream through OpenTag or OpenTagSource, reads from it, and closes it with
 * CloseTag only while the tag still holds that same stream and open count. A later open of the
 * same tag is therefore never closed by an older reader.
 */
#include "codex/TagReader.h"

#include "codex/CodexIndex.h"
#include "codex/TagOperations.h"

TagReader::TagReader(Tag* tag, TagHeader* header) { open(tag, header); }

TagReader::TagReader(Tag* tag, TagSource* source, TagHeader* header) { openSource(tag, source, header); }

TagReader::~TagReader() { close(); }

bool TagReader::open(Tag* tag, TagHeader* header) {
  close();
  error_ = OpenTag(&stream_, tag, header).message();
  tag_ = tag;
  // Recording readOpens lets ownsStream tell this open apart from a later one that reuses the same
  // FILE pointer.
  opens_ = tag ? tag->readOpens : 0;
  return stream_ != nullptr;
}

bool TagReader::openSource(Tag* tag, TagSource* source, TagHeader* header) {
  close();
  error_ = OpenTagSource(&stream_, tag, source, header).message();
  tag_ = tag;
  opens_ = tag ? tag->readOpens : 0;
  return stream_ != nullptr;
}

bool TagReader::read(void* data, size_t size) {
  // Once another open has taken the tag's stream, read fails without touching that stream.
  return ownsStream() && std::fread(data, 1, size, stream_) == size;
}

bool TagReader::ownsStream() const { return stream_ && tag_->readFile == stream_ && tag_->readOpens == opens_; }

EntryStamp TagReader::stamp() const { return stream_ ? TagReadStamp(tag_) : EntryStamp{}; }

void TagReader::close() {
  // Another open of the same tag has closed this stream and may hold its own.
  if (ownsStream()) CloseTag(tag_);
  stream_ = nullptr;
  tag_ = nullptr;
}
