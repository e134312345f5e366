// A typed column of a list: where its value sits in the caller's record,
// how the value is shown, compared, and written back after an edit.
//
// Field types and sizes (the record is host memory):
//   type | field                               | cell text
//   -----+-------------------------------------+------------------------------------------
//    1   | four-character code, 1/2/4 bytes     | the code's characters, most significant first
//        | (8 reads the first 4)               | (1 and 2 bytes zero-extended); "%s"
//    2   | char array of `size` bytes          | its text, read at most `size` bytes; "%s"
//    3   | const char*                         | the pointed text ("" for null); "%s"
//    4   | std::string                         | its characters; "%s"
//    5   | unsigned 1/2/4 bytes (8: first 4)   | the value as int32; "%d"
//    6   | float (4) or double (8)             | the value as a double; other sizes 0
//    7   | 16.16 fixed, 1/2 unsigned, 4 signed | value / 65536 as a double
// Any other type has no cell text (an empty cell).
#pragma once

#include <cstddef>
#include <cstdint>

enum ListColumnType : int32_t {
  kColumnNoType = 0,
  kColumnFourCC = 1,
  kColumnChars = 2,
  kColumnCharPointer = 3,
  kColumnString = 4,
  kColumnUnsigned = 5,
  kColumnReal = 6,
  kColumnFixed = 7,
};

// Bits of ListColumn::flags.
enum ListColumnFlags : int32_t { kColumnHidden = 0x2, kColumnDescending = 0x4 };

// Cell texts are cut to 511 characters.
constexpr size_t kCellTextSize = 512;

struct ListColumn {
  const char* title;   // not copied
  const char* format;  // printf format with one conversion; not copied
  int32_t type;
  int32_t size;    // bytes of the field
  int32_t offset;  // previous offset + previous size
  int32_t flags;
  int32_t width;
  int32_t x;  // sum of the widths of the visible columns before it
  int32_t textFlags;
  int32_t sortPriority;  // 0 sorts first; -1 hidden

  bool isHidden() const { return (flags & kColumnHidden) != 0; }
};

// Formats the column's field of record into out (outSize bytes, always
// terminated); returns the text length. A null record gives "".
int FormatListCell(const ListColumn& column, const void* record, char* out, size_t outSize);

// Orders two records by the column's field: -1, 0 or 1. Integers compare as
// unsigned values read by size; reals order NaN after every number.
int CompareListField(const ListColumn& column, const void* a, const void* b);

// Characters an in-place edit of the column accepts (0 = none).
int ListFieldMaxLength(const ListColumn& column);

// Writes edited text into the column's field of record by type; false when
// the type or size takes no text. Numbers are clamped to the field's range;
// character arrays are always terminated.
bool StoreListField(const ListColumn& column, void* record, const char* text);

// The field's characters for types 2, 3 and 4 (type 2 copied, bounded, into
// scratch of scratchSize bytes); null for the other types.
const char* ListFieldText(const ListColumn& column, const void* record, char* scratch, size_t scratchSize);
