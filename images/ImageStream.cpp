/*
 * Implements the two streams declared in the header. A memory stream over a borrowed buffer only
 * reads, never past its size. One over a vector reads and writes that vector, and a write or seek
 * past the end grows it. A file stream passes reads, writes and seeks to the C stream, which keeps
 * the position, and tracks the furthest point written as its size.
 */
#include "images/ImageStream.h"

#include <cstring>

size_t MemoryImageStream::read(void* buffer, size_t count) {
  if (out_ != nullptr) {
    if (position_ >= out_->size()) return 0;
    size_t available = out_->size() - static_cast<size_t>(position_);
    if (count > available) count = available;
    std::memcpy(buffer, out_->data() + position_, count);
  } else {
    if (position_ >= size_) return 0;
    size_t available = size_ - static_cast<size_t>(position_);
    if (count > available) count = available;
    if (count != 0) std::memcpy(buffer, data_ + position_, count);
  }
  position_ += count;
  return count;
}

size_t MemoryImageStream::write(const void* buffer, size_t count) {
  if (out_ == nullptr) return 0;
  size_t end = static_cast<size_t>(position_) + count;
  // A write that starts past the end after a seek grows the vector first, so the copy below stays
  // inside it.
  if (end > out_->size()) out_->resize(end);
  if (count != 0) std::memcpy(out_->data() + position_, buffer, count);
  position_ = end;
  return count;
}

bool MemoryImageStream::seek(uint64_t position) {
  if (out_ != nullptr) {
    // Writers may seek past the end; the gap is zero-filled when written.
    if (position > (1ull << 32)) return false;
    // Seeking grows the vector at once, so size() already counts the gap before anything is
    // written there.
    if (position > out_->size()) out_->resize(static_cast<size_t>(position));
  } else if (position > size_) {
    return false;
  }
  position_ = position;
  return true;
}

size_t FileImageStream::read(void* buffer, size_t count) { return std::fread(buffer, 1, count, file_); }

size_t FileImageStream::write(const void* buffer, size_t count) {
  size_t written = std::fwrite(buffer, 1, count, file_);
  // The size follows the position after the write, so overwriting bytes inside the file leaves it
  // unchanged.
  uint64_t end = tell();
  if (end > size_) size_ = end;
  return written;
}

bool FileImageStream::seek(uint64_t position) {
  if (position > static_cast<uint64_t>(INT64_MAX)) return false;
  return fseeko(file_, static_cast<off_t>(position), SEEK_SET) == 0;
}

uint64_t FileImageStream::tell() const {
  off_t p = ftello(file_);
  // A failed ftello returns a negative value, which is reported as position 0.
  return p < 0 ? 0 : static_cast<uint64_t>(p);
}
