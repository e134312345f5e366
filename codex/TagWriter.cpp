/*
 * Wraps one write of a tag's file: begin opens the stream, finish and commit pass the tag and
 * header on, and abandon commits with bodyWritten false.
 */
#include "codex/TagWriter.h"

#include "codex/TagOperations.h"

TagWriter::~TagWriter() { abandon(); }

OpResult TagWriter::begin(Tag* tag, TagHeader* header, const char* fileName) {
  abandon();
  const OpResult begun = OpenTagForWriting(&stream_, tag, header, fileName);
  if (!stream_) return begun;
  tag_ = tag;
  header_ = header;
  return OpResult::Done();
}

OpResult TagWriter::finish(bool bodyWritten) {
  if (!stream_) return OpResult::Failed("no tag write was begun");
  return FinishTagWrite(tag_, header_, bodyWritten);
}

OpResult TagWriter::commit(bool bodyWritten) {
  if (!stream_) return OpResult::Failed("no tag write was begun");
  Tag* tag = tag_;
  // Clearing the members before committing leaves nothing for the destructor's abandon to undo,
  // even when the commit fails.
  tag_ = nullptr;
  stream_ = nullptr;
  return CommitTagWrite(tag, header_, bodyWritten);
}

void TagWriter::abandon() {
  if (!stream_) return;
  Tag* tag = tag_;
  tag_ = nullptr;
  stream_ = nullptr;
  CommitTagWrite(tag, header_, false);
}
