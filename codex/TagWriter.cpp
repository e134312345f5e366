#include "codex/TagWriter.h"

#include "codex/TagOperations.h"

TagWriter::~TagWriter() { abandon(); }

TagWriteResult TagWriter::begin(Tag* tag, TagHeader* header, const char* fileName) {
  abandon();
  TagWriteResult result;
  OpenTagForWriting(&stream_, tag, header, fileName);
  if (!stream_) {
    result.error = LastTagWriteError();
    return result;
  }
  tag_ = tag;
  header_ = header;
  result.ok = true;
  return result;
}

TagWriteResult TagWriter::finish(bool bodyWritten) {
  TagWriteResult result;
  if (!stream_) {
    result.error = "no tag write was begun";
    return result;
  }
  result.ok = FinishTagWrite(tag_, header_, bodyWritten);
  if (!result.ok) result.error = LastTagWriteError();
  return result;
}

TagWriteResult TagWriter::commit(bool bodyWritten) {
  TagWriteResult result;
  if (!stream_) {
    result.error = "no tag write was begun";
    return result;
  }
  Tag* tag = tag_;
  tag_ = nullptr;
  stream_ = nullptr;
  result.ok = CommitTagWrite(tag, header_, bodyWritten);
  if (!result.ok) result.error = LastTagWriteError();
  return result;
}

void TagWriter::abandon() {
  if (!stream_) return;
  Tag* tag = tag_;
  tag_ = nullptr;
  stream_ = nullptr;
  CommitTagWrite(tag, header_, false);
}
