/*
 * Converts a dialog body between its big-endian file form and DialogData. Reading takes the
 * header, checks the count, and checks that the records leave room for texts before allocating
 * anything. It then reads the records and the whole text area, and only after that fills data.
 * Writing emits the header, every record, then every text with its terminator.
 */
#include "tagdata/DialogData.h"

#include <cstring>

#include "core/BigEndianLayout.h"
#include "core/FileSystem.h"

namespace {

// Each layout's word list must describe exactly its file struct; the static_assert stops the build
// when the list and the struct disagree.
constexpr uint16_t kHeaderWords[] = {12, 6, 1};
constexpr BigEndianLayout kHeaderLayout(kHeaderWords);
static_assert(kHeaderLayout.valid() && kHeaderLayout.memorySize() == sizeof(DialogBodyHeader), "header layout");

constexpr uint16_t kControlWords[] = {24, 1, 2, 1, 5, 1, 1, 4, 5, 4, 1};
constexpr BigEndianLayout kControlLayout(kControlWords);
static_assert(kControlLayout.valid() && kControlLayout.memorySize() == sizeof(DialogControlRecord),
              "control record layout");

// The count is stored as an i16, so 32767 is the most that survives a write and a read.
constexpr int32_t kMaxControls = 32767;

}  // namespace

uint64_t ReadDialogBody(DialogData& data, FILE* stream, int64_t bodySize) {
  if (!stream) return 0;
  int64_t left = StreamBytesLeft(stream);
  // A body size smaller than what is left in the stream caps the read; a negative one leaves the
  // stream's end as the limit.
  if (bodySize >= 0 && bodySize < left) left = bodySize;
  if (left < int64_t(sizeof(DialogBodyHeader))) return 0;
  DialogBodyHeader header;
  if (ReadBigEndianStructs(&header, 1, kHeaderLayout, stream) != sizeof header) return 0;
  left -= int64_t(sizeof header);
  const int32_t n = header.count;
  if (n < 1 || n > kMaxControls) return 0;
  // The records must be there before anything is allocated for them.
  const int64_t recordBytes = int64_t(n) * int64_t(sizeof(DialogControlRecord));
  // Example: n = 2 needs 48 record bytes; with exactly 48 bytes left after the header the text
  // area would be 0 bytes, so the body is refused.
  if (recordBytes >= left) return 0;  // the text area would be empty
  std::vector<DialogControlRecord> records(static_cast<size_t>(n));
  if (ReadBigEndianStructs(records.data(), uint32_t(n), kControlLayout, stream) != uint64_t(recordBytes)) return 0;
  left -= recordBytes;
  std::vector<char> texts(static_cast<size_t>(left));
  if (std::fread(texts.data(), 1, texts.size(), stream) != texts.size()) return 0;

  // data is touched only from here on, after every read has succeeded, so a failing read leaves it
  // as it was.
  data.version = header.version;
  Rect16ToRect(&data.rect, &header.rect);
  data.controls.resize(size_t(n));
  size_t at = 0;
  for (int32_t i = 0; i < n; ++i) {
    DialogControl& control = data.controls[size_t(i)];
    const DialogControlRecord& record = records[size_t(i)];
    control.type = record.type;
    control.id = record.id;
    Rect16ToRect(&control.rect, &record.rect);
    // Never past the bytes read: a missing terminator ends the text there.
    const char* start = texts.data() + at;
    const size_t room = texts.size() - at;
    const void* end = room ? std::memchr(start, 0, room) : nullptr;
    const size_t length = end ? size_t(static_cast<const char*>(end) - start) : room;
    control.text.assign(start, length);
    // Example: the 9-byte area "OK\0Cancel" gives control 0 "OK" (at becomes 3), control 1
    // "Cancel" without a terminator (at becomes 9), and any later control an empty text.
    at += end ? length + 1 : length;
  }
  return sizeof header + uint64_t(recordBytes) + texts.size();
}

uint64_t WriteDialogBody(const DialogData& data, FILE* stream) {
  const size_t n = data.controls.size();
  if (!stream || n < 1 || n > size_t(kMaxControls)) return 0;
  DialogBodyHeader header = {};
  // Only the low 16 bits are kept: version 0x12345 is written as 0x2345.
  header.version = int16_t(uint16_t(uint32_t(data.version) & 0xFFFF));
  header.count = int16_t(n);
  header.rect = RectToRect16(data.rect);
  uint64_t written = WriteBigEndianStructs(&header, 1, kHeaderLayout, stream);
  if (written != sizeof header) return 0;
  for (const DialogControl& control : data.controls) {
    DialogControlRecord record = {};
    record.type = control.type;
    record.id = control.id;
    record.rect = RectToRect16(control.rect);
    if (WriteBigEndianStructs(&record, 1, kControlLayout, stream) != sizeof record) return 0;
    written += sizeof record;
  }
  for (const DialogControl& control : data.controls) {
    // A text holding a 0 byte would split on reading: only what precedes it is kept.
    const size_t length = std::strlen(control.text.c_str());
    if (length && std::fwrite(control.text.data(), 1, length, stream) != length) return 0;
    if (std::fputc(0, stream) == EOF) return 0;
    written += length + 1;
  }
  return written;
}
