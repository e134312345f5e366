/*
 * Converts records between the big-endian file form and the native memory form by walking a
 * validated descriptor word by word. Plain runs of one element size go through ConvertLayoutRun,
 * and ConvertNestedLayout adds nested records and pointer slots, keeping one Cursor of source and
 * destination offsets across its recursion. The FILE functions stage data through one temporary
 * block of about kChunkBytes, sized by RecordsPerChunk, and read or write whole chunks while
 * converting each record in them. Only a read without slots converts inside the caller's buffer;
 * every write converts into the block, so the input stays unchanged.
 */
#include "core/BigEndianLayout.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kPointerSize = sizeof(void*);
// Records are converted through a block of about this many bytes at a time,
// so a huge count never turns into one huge temporary allocation.
constexpr size_t kChunkBytes = 64 * 1024;

// Which side of a walk is the memory form.
enum class Mode { kWrite, kConvert, kRead };

// Byte offsets into src and dst advance together through a walk; one Cursor spans all records of a
// chunk, so each record starts where the previous one ended.
struct Cursor {
  const uint8_t* src;
  uint8_t* dst;
  size_t si;  // source offset
  size_t di;  // destination offset
};

// Offset on the memory side; alignment is judged on it (buffers start at
// a record boundary, and records with slots start at pointer alignment).
size_t& MemoryOffset(Mode mode, Cursor& c) { return mode == Mode::kRead ? c.di : c.si; }

// Moves the memory side up to pointer alignment; reading zeroes the gap.
void AlignMemory(Mode mode, Cursor& c) {
  size_t& offset = MemoryOffset(mode, c);
  // Rounds up to the next multiple of the pointer size: with 8-byte pointers, offset 13 becomes 16
  // and offset 16 stays 16.
  size_t aligned = (offset + kPointerSize - 1) / kPointerSize * kPointerSize;
  // Only reading has the memory form as destination, so only then are padding bytes written; in
  // the other modes the gap is just skipped on the source.
  if (mode == Mode::kRead) std::memset(c.dst + offset, 0, aligned - offset);
  offset = aligned;
}

// Walks one record of the validated descriptor whose size word is desc[0];
// returns the number of descriptor words it used.
size_t ConvertNestedLayout(const uint16_t* desc, Mode mode, Cursor& c) {
  const uint16_t sizeWord = desc[0];
  // The low 15 bits give the record's file-form size in bytes; the top bit marks a record holding
  // slots, which takes pointer alignment at both ends.
  const size_t fileSize = sizeWord & 0x7FFFu;
  const bool hasSlots = (sizeWord & 0x8000u) != 0;
  if (hasSlots) AlignMemory(mode, c);
  // The file side bounds the walk: the source, except when writing.
  const size_t& fileCursor = mode == Mode::kWrite ? c.di : c.si;
  // The loop ends once the file side has moved fileSize bytes, so descriptor entries are consumed
  // only as far as that size reaches.
  const size_t fileStart = fileCursor;
  size_t p = 1;
  while (fileCursor - fileStart < fileSize) {
    // Each entry is a count followed by a code: 32 a nested record, 14 a run of pointer slots,
    // anything else a plain run.
    const uint16_t count = desc[p];
    const uint16_t code = desc[p + 1];
    p += 2;
    if (code == 32) {
      if ((desc[p] & 0x7FFFu) == 0) {
        p += 1;  // an empty record covers nothing, however often it repeats
        continue;
      }
      size_t used = 0;
      // Every repeat walks the same nested descriptor, so used is the same each time and one skip
      // moves p past the nested record.
      for (uint32_t k = 0; k < count; ++k) used = ConvertNestedLayout(desc + p, mode, c);
      p += used;
    } else if (code == 14) {
      AlignMemory(mode, c);
      // A slot is pointer-sized in memory and 4 bytes in the file; the destination side is zeroed
      // and the source bytes skipped, so pointer values never travel through the file. With 8-byte
      // pointers, count 2 covers 16 memory bytes and 8 file bytes.
      const size_t memoryBytes = static_cast<size_t>(count) * kPointerSize;
      const size_t fileBytes = static_cast<size_t>(count) * 4;
      if (mode == Mode::kRead) {
        std::memset(c.dst + c.di, 0, memoryBytes);
        c.di += memoryBytes;
        c.si += fileBytes;
      } else {
        std::memset(c.dst + c.di, 0, fileBytes);
        c.di += fileBytes;
        c.si += memoryBytes;
      }
    } else {
      ConvertLayoutRun(c.dst + c.di, c.src + c.si, count, code);
      // A plain run has the same size in both forms, so both sides advance by count << (code & 3);
      // count 3 with low bits 2 moves 12 bytes.
      const size_t n = static_cast<size_t>(count) << (code & 3);
      c.si += n;
      c.di += n;
    }
  }
  // Pads the record's end to the pointer size, as sizeof pads a struct with a pointer member, so
  // arrays of records line up.
  if (hasSlots) AlignMemory(mode, c);
  return p;
}

// Records per chunk of the temporary block (at least one).
uint32_t RecordsPerChunk(uint32_t fileSize, uint32_t count) {
  // A zero file size would divide by zero, so the whole count forms one chunk; a 24-byte record
  // gives 65536 / 24 = 2730 per chunk, and a record over 64 KiB still gets one.
  uint64_t per = fileSize ? kChunkBytes / fileSize : count;
  if (per == 0) per = 1;
  return per < count ? static_cast<uint32_t>(per) : count;
}

}  // namespace

void* ConvertLayoutRun(void* dst, const void* src, uint32_t count, uint16_t code) {
  if (!IsPlainRunCode(code)) return nullptr;
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  // The low two bits of the code are log2 of the element size, so n is the run's byte count.
  const size_t n = static_cast<size_t>(count) << (code & 3);
  // Bit 4 fills with zeros; bit 0x10 or one-byte elements copy unchanged; two-byte elements swap
  // each pair; the rest reverse each four-byte group.
  if (code & 4) {
    std::memset(d, 0, n);
  } else if ((code & 0x10) || (code & 3) == 0) {
    if (d != s) std::memmove(d, s, n);
  } else if ((code & 3) == 1) {
    for (size_t i = 0; i < n; i += 2) {
      // Both bytes are read before either is written, which lets dst equal src.
      uint8_t a = s[i], b = s[i + 1];
      d[i] = b;
      d[i + 1] = a;
    }
  } else {
    for (size_t i = 0; i < n; i += 4) {
      uint8_t a = s[i], b = s[i + 1], e = s[i + 2], f = s[i + 3];
      d[i] = f;
      d[i + 1] = e;
      d[i + 2] = b;
      d[i + 3] = a;
    }
  }
  return dst;
}

void* SwapBigEndianArray(void* buffer, uint32_t count, uint16_t code) {
  return ConvertLayoutRun(buffer, buffer, count, code);
}

uint64_t ReadBigEndianArray(void* buffer, uint32_t count, uint16_t code, FILE* file) {
  // A zero count returns 0, the same value as a failure.
  if (!IsPlainRunCode(code) || count == 0 || !buffer || !file) return 0;
  const uint64_t bytes = static_cast<uint64_t>(count) << (code & 3);
  // The byte count is formed in 64 bits so a large count cannot wrap before it is checked against
  // size_t.
  if (bytes > SIZE_MAX) return 0;
  if (std::fread(buffer, 1, static_cast<size_t>(bytes), file) != bytes) return 0;
  ConvertLayoutRun(buffer, buffer, count, code);
  return bytes;
}

uint64_t WriteBigEndianArray(const void* buffer, uint32_t count, uint16_t code, FILE* file) {
  if (!IsPlainRunCode(code)) return 0;
  const uint64_t bytes = static_cast<uint64_t>(count) << (code & 3);
  // A null buffer only reports the size, before file and count are checked.
  if (!buffer) return bytes;
  if (count == 0 || !file || bytes > SIZE_MAX) return 0;
  const size_t elementSize = size_t{1} << (code & 3);
  // Elements are chunked as records of their own size, so 4-byte elements go 16384 per chunk.
  const uint32_t perChunk = RecordsPerChunk(static_cast<uint32_t>(elementSize), count);
  uint8_t* block = static_cast<uint8_t*>(std::malloc(perChunk * elementSize));
  if (!block) return 0;
  const uint8_t* src = static_cast<const uint8_t*>(buffer);
  uint64_t done = 0;
  for (uint32_t start = 0; start < count; start += perChunk) {
    const uint32_t n = count - start < perChunk ? count - start : perChunk;
    ConvertLayoutRun(block, src + static_cast<size_t>(start) * elementSize, n, code);
    const size_t chunk = n * elementSize;
    // A short write stops the loop; done then falls short of bytes and 0 is returned, though
    // earlier chunks remain written.
    if (std::fwrite(block, 1, chunk, file) != chunk) break;
    done += chunk;
  }
  std::free(block);
  return done == bytes ? bytes : 0;
}

uint64_t ReadBigEndianStructs(void* out, uint32_t count, const BigEndianLayout& layout, FILE* file) {
  if (!layout.valid() || count == 0 || !out || !file) return 0;
  const uint64_t fileBytes = static_cast<uint64_t>(count) * layout.fileSize();
  const uint64_t memoryBytes = static_cast<uint64_t>(count) * layout.memorySize();
  // A layout whose file size is zero is refused here, so RecordsPerChunk never meets its zero case
  // from this path.
  if (fileBytes == 0 || fileBytes > SIZE_MAX || memoryBytes > SIZE_MAX) return 0;
  uint8_t* dst = static_cast<uint8_t*>(out);

  if (!layout.hasPointerSlots()) {
    // Same form on both sides: read straight into out and convert in place.
    if (std::fread(dst, 1, static_cast<size_t>(fileBytes), file) != fileBytes) return 0;
    ConvertBigEndianStructsInPlace(dst, count, layout);
    return fileBytes;
  }

  // With slots the two forms differ in size, so each chunk is read whole into the block and then
  // walked record by record into out.
  const uint32_t perChunk = RecordsPerChunk(layout.fileSize(), count);
  uint8_t* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(perChunk) * layout.fileSize()));
  if (!block) return 0;
  for (uint32_t start = 0; start < count; start += perChunk) {
    const uint32_t n = count - start < perChunk ? count - start : perChunk;
    const size_t chunk = static_cast<size_t>(n) * layout.fileSize();
    if (std::fread(block, 1, chunk, file) != chunk) {
      std::free(block);
      return 0;
    }
    // The destination starts at the chunk's first record; memorySize is a multiple of the pointer
    // size when slots exist, so alignment judged from this start matches the buffer's.
    Cursor c{block, dst + static_cast<size_t>(start) * layout.memorySize(), 0, 0};
    for (uint32_t k = 0; k < n; ++k) ConvertNestedLayout(layout.words(), Mode::kRead, c);
  }
  std::free(block);
  return fileBytes;
}

uint64_t WriteBigEndianStructs(const void* in, uint32_t count, const BigEndianLayout& layout, FILE* file) {
  if (!layout.valid()) return 0;
  const uint64_t fileBytes = static_cast<uint64_t>(count) * layout.fileSize();
  // A null in returns the size before file or count are checked, so offsets can be computed
  // without a file.
  if (!in) return fileBytes;
  if (count == 0 || fileBytes == 0 || !file || fileBytes > SIZE_MAX) return 0;
  const uint32_t perChunk = RecordsPerChunk(layout.fileSize(), count);
  uint8_t* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(perChunk) * layout.fileSize()));
  if (!block) return 0;
  const uint8_t* src = static_cast<const uint8_t*>(in);
  // Without slots both forms have the same size, so the plain conversion walk is used with the
  // source as the file side.
  const Mode mode = layout.hasPointerSlots() ? Mode::kWrite : Mode::kConvert;
  uint64_t done = 0;
  for (uint32_t start = 0; start < count; start += perChunk) {
    const uint32_t n = count - start < perChunk ? count - start : perChunk;
    // The source steps by memorySize per record while the block restarts at 0 for each chunk.
    Cursor c{src + static_cast<size_t>(start) * layout.memorySize(), block, 0, 0};
    for (uint32_t k = 0; k < n; ++k) ConvertNestedLayout(layout.words(), mode, c);
    const size_t chunk = static_cast<size_t>(n) * layout.fileSize();
    if (std::fwrite(block, 1, chunk, file) != chunk) break;
    done += chunk;
  }
  std::free(block);
  return done == fileBytes ? fileBytes : 0;
}

void* ConvertBigEndianStructs(void* dst, const void* src, uint32_t count, const BigEndianLayout& layout) {
  // Both buffers are of the file form, so a layout with slots, whose memory form differs, is
  // refused.
  if (!layout.valid() || layout.hasPointerSlots() || !dst || !src) return nullptr;
  Cursor c{static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), 0, 0};
  for (uint32_t k = 0; k < count; ++k) ConvertNestedLayout(layout.words(), Mode::kConvert, c);
  return dst;
}

void* ConvertBigEndianStructsInPlace(void* buffer, uint32_t count, const BigEndianLayout& layout) {
  return ConvertBigEndianStructs(buffer, buffer, count, layout);
}
