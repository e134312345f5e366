// Byte streams the image codecs read from and write to: a C stream of a file
// on disk, or bytes in memory (fuzzing, tests, clipboard data). Reads never
// pass the stream's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

class ImageStream {
 public:
  virtual ~ImageStream() = default;
  // Reads up to count bytes; returns how many were read.
  virtual size_t read(void* buffer, size_t count) = 0;
  // Writes count bytes; returns how many were written.
  virtual size_t write(const void* buffer, size_t count) = 0;
  // Moves to an absolute position (at most the size when reading); false on failure.
  virtual bool seek(uint64_t position) = 0;
  virtual uint64_t tell() const = 0;
  // Total size in bytes.
  virtual uint64_t size() const = 0;

  // True when exactly count bytes were read.
  bool readExact(void* buffer, size_t count) { return read(buffer, count) == count; }
  // True when exactly count bytes were written.
  bool writeExact(const void* buffer, size_t count) { return write(buffer, count) == count; }
};

// Reads from bytes in memory, or writes to a growable buffer.
class MemoryImageStream : public ImageStream {
 public:
  // Reading over data (not owned; must outlive the stream).
  MemoryImageStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Writing into out (cleared first).
  explicit MemoryImageStream(std::vector<uint8_t>* out) : out_(out) { out_->clear(); }

  size_t read(void* buffer, size_t count) override;
  size_t write(const void* buffer, size_t count) override;
  bool seek(uint64_t position) override;
  uint64_t tell() const override { return position_; }
  uint64_t size() const override { return out_ != nullptr ? out_->size() : size_; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  std::vector<uint8_t>* out_ = nullptr;
  uint64_t position_ = 0;
};

// A C stream opened by someone else (not closed here). size is the file size
// when reading; when writing it grows with what is written.
class FileImageStream : public ImageStream {
 public:
  FileImageStream(FILE* file, uint64_t size) : file_(file), size_(size) {}

  size_t read(void* buffer, size_t count) override;
  size_t write(const void* buffer, size_t count) override;
  bool seek(uint64_t position) override;
  uint64_t tell() const override;
  uint64_t size() const override { return size_; }

 private:
  FILE* file_;
  uint64_t size_;
};
