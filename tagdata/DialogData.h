// The body of an interface dialog tag ('bina'): the dialog's rectangle and
// its controls, each with a four-character type, an id, a rectangle and a
// text. Big-endian:
//
//   header (12 bytes): @0 i16 version, @2 i16 control count n (1..32767),
//     @4 the dialog rectangle as Rect16 (top, left, bottom, right)
//   n control records (24 bytes): @0 u32 type, @4 2 reserved bytes, @6 i16
//     id, @8 8 reserved bytes, @16 the control rectangle as Rect16
//   then the texts: n strings, each followed by a 0 byte, in control order
//
// Reserved bytes are ignored on reading and written as 0.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "core/StringUtil.h"

struct DialogControl {
  uint32_t type = 0;
  int16_t id = 0;
  Rect rect;
  std::string text;
};

struct DialogData {
  int32_t version = 0;
  Rect rect;
  std::vector<DialogControl> controls;
};

// The file images of the header and of one control record.
struct DialogBodyHeader {
  int16_t version;
  int16_t count;
  Rect16 rect;
};
static_assert(sizeof(DialogBodyHeader) == 12, "dialog header is 12 bytes");

struct DialogControlRecord {
  uint32_t type;
  uint16_t reserved0;
  int16_t id;
  uint16_t reserved1[4];
  Rect16 rect;
};
static_assert(sizeof(DialogControlRecord) == 24, "dialog control record is 24 bytes");

// Reads a body from the stream's position. The text area runs to the end
// of the stream's file, or, when bodySize is not negative (the tag header's
// size), to the end of the body where that comes first: an archive entry's
// texts never run on into the entries after it. Returns the bytes read
// (12 + 24n + the text area), or 0 when the header or the records are
// short, the count is outside 1..32767 or the text area is empty; data is
// then left in an unspecified but valid state. Controls whose text the area
// does not hold get the bytes left (an unterminated last string) or an
// empty text.
uint64_t ReadDialogBody(DialogData& data, FILE* stream, int64_t bodySize = -1);

// Writes the body; returns the bytes written, or 0 when a write fails or
// the dialog has no controls or more than 32767 (such a body cannot be read).
uint64_t WriteDialogBody(const DialogData& data, FILE* stream);
