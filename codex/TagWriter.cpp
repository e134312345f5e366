#include "codex/TagWriter.h"

#include "codex/TagOperations.h"

TagWriter::~TagWriter() { abandon(); }

OpResult TagWriter::begin(Tag* tag, TagHeader* header, const char* fileName) {
  abandon();
  OpenTagForWriting(&stream_, tag, header, fileName);
  if (!stream_) return OpResult::Failed(LastTagWriteError());
  tag_ = tag;
  header_ = header;
  return OpResult::Done();
}

OpResult TagWriter::finish(bool bodyWritten) {
  if (!stream_) return OpResult::Failed("no tag write was begun");
  if (!FinishTagWrite(tag_, header_, bodyWritten)) return OpResult::Failed(LastTagWriteError());
  return OpResult::Done();
}

OpResult TagWriter::commit(bool bodyWritten) {
  if (!stream_) return OpResult::Failed("no tag write was begun");
  Tag* tag = tag_;
  tag_ = nullptr;
  stream_ = nullptr;
  if (!CommitTagWrite(tag, header_, bodyWritten)) return OpResult::Failed(LastTagWriteError());
  return OpResult::Done();
}

void TagWriter::abandon() {
  if (!stream_) return;
  Tag* tag = tag_;
  tag_ = nullptr;
  stream_ = nullptr;
  CommitTagWrite(tag, header_, false);
}
