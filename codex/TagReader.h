// Reading a tag's body through a scoped stream: the reader opens the stream
// of one source of the tag and closes it when it goes, on every path out of
// the scope, exceptions included.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "codex/FolderWatcher.h"
#include "codex/Tag.h"

class TagReader {
 public:
  TagReader() = default;
  // Opens the tag's active source, as open().
  explicit TagReader(Tag* tag, TagHeader* header = nullptr);
  // Opens the given source of the tag, as openSource().
  TagReader(Tag* tag, TagSource* source, TagHeader* header);
  TagReader(const TagReader&) = delete;
  TagReader& operator=(const TagReader&) = delete;
  // Closes the stream if it is still open.
  ~TagReader();

  // Closes what this reader had open, then opens a stream at the body of
  // the tag's active source. header (may be null) receives that source's
  // header, read afresh from a local file. false (with error()) when no
  // stream was opened; a null tag or one without source opens nothing.
  bool open(Tag* tag, TagHeader* header = nullptr);
  // The same for a given source of the tag (none when it belongs to another tag).
  bool openSource(Tag* tag, TagSource* source, TagHeader* header = nullptr);
  bool isOpen() const { return stream_ != nullptr; }
  // Why the last open gave no stream: the file and the reason.
  const std::string& error() const { return error_; }
  // The open stream, positioned at the body; null when nothing is open.
  FILE* stream() const { return stream_; }
  // Reads size bytes at the stream's position: false when fewer came.
  bool read(void* data, size_t size);
  // The stamp of the local file being read; empty for an archive entry.
  EntryStamp stamp() const;
  // Closes the stream; the tag's read stream is closed only while it is
  // still the one this reader opened.
  void close();

 private:
  // True while the tag's open stream is the one this reader opened.
  bool ownsStream() const;

  Tag* tag_ = nullptr;
  FILE* stream_ = nullptr;
  uint32_t opens_ = 0;  // the tag's count of opens when this reader opened it
  std::string error_;
};
