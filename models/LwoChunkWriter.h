// Assembles nested IFF chunks in a growing buffer. An open chunk's size
// counts every byte appended while it (or a chunk inside it) is open;
// closing pads it to an even length and stores its size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class LwoChunkWriter {
 public:
  // Opens a chunk with a u32 size (8-byte header).
  void openChunk(uint32_t id) { open(id, false); }
  // Opens a sub-chunk with a u16 size (6-byte header).
  void openSubChunk(uint32_t id) { open(id, true); }
  // Pads the innermost open chunk to even length and stores its size; false
  // when a sub-chunk grew beyond 65535 bytes.
  bool close();

  void u2(uint32_t v);
  void u4(uint32_t v);
  void f4(float f);
  void id(uint32_t fourcc) { u4(fourcc); }
  // Variable-length index: 2 bytes below 0xFF00, else 4 bytes with 0xFF first.
  void vx(uint32_t index);
  // The text and its NUL, plus a zero byte when that makes the count odd.
  void string(const std::string& text);

  bool allClosed() const { return open_.empty(); }
  const std::vector<uint8_t>& bytes() const { return buffer_; }

 private:
  struct Open {
    size_t at;
    bool shortSize;
  };
  void open(uint32_t id, bool shortSize);

  std::vector<uint8_t> buffer_;
  std::vector<Open> open_;
};

// Appends a string to the open chunk (AppendChunkString in the object writer).
inline void AppendChunkString(LwoChunkWriter& writer, const std::string& text) { writer.string(text); }
