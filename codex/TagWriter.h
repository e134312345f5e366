// Writing a tag's local file as one safe replacement: begin() opens a
// temporary file beside the target and writes the header, the caller writes
// the body to stream(), and commit() fixes the header and renames the file
// over the target. Nothing on disk changes unless the commit succeeds; a
// writer that goes without committing abandons what it began.
#pragma once

#include <cstdio>
#include <string>

#include "codex/Tag.h"
#include "core/OpResult.h"

class TagWriter {
 public:
  TagWriter() = default;
  TagWriter(const TagWriter&) = delete;
  TagWriter& operator=(const TagWriter&) = delete;
  // Abandons a write that was begun and not committed.
  ~TagWriter();

  // Begins replacing the tag's local file (a new file named fileName, or
  // after the header's name, when the tag has none). header receives the
  // new local header values and stays in use: the commit takes its user
  // and version as they are then. A tag that nothing holds and that has no
  // file is forgotten when the begin fails.
  OpResult begin(Tag* tag, TagHeader* header, const char* fileName = nullptr);
  // The stream to write the body to; null when nothing was begun.
  FILE* stream() const { return stream_; }
  // Fixes the header and writes all that was written out to the temporary
  // file; the commit or abandon must follow. Failed (the file and the
  // reason) when bodyWritten is false or the bytes could not be written.
  // A command writing several tags finishes each before committing any.
  OpResult finish(bool bodyWritten = true);
  // Replaces the tag's file with what was written and makes it the tag's
  // local source. bodyWritten false (the body writer failed) abandons the
  // write instead. Failed when the file was not replaced; the previous file
  // is then as it was.
  OpResult commit(bool bodyWritten = true);
  // Removes what was begun; the tag's file stays as it was. A tag that
  // nothing holds and that has no file is forgotten.
  void abandon();

 private:
  Tag* tag_ = nullptr;
  TagHeader* header_ = nullptr;
  FILE* stream_ = nullptr;
};
