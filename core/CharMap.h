// The game's one-byte character set: the table of its characters (built in,
// or replaced at start-up by the file "charmap"), conversions between byte
// strings and UTF-16, and the mapping of typed characters to bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Size of a "charmap" file: 224 little-endian uint16, the code points of the
// bytes 32 to 255. Later bytes are ignored; a shorter file is not used.
constexpr size_t kCharMapFileBytes = 448;

// Reads "charmap"-format bytes into the loaded table: with at least 448 bytes
// the loaded table takes effect, with fewer the built-in table is in force.
void LoadCharMapBytes(const uint8_t* data, size_t size);
// Reads the file at path into the loaded table (see LoadCharMapBytes); a file
// that cannot be opened changes nothing. True when the file's table is in force.
bool LoadCharMap(const char* path);
// Puts the built-in table back in force (start-up state; used by tests).
void ResetCharMap();

// The code point of a game byte (bytes below 32 stand for themselves; a table
// entry of 0 gives a space).
uint16_t GameCharToUtf16(uint8_t byte);
// The built-in (Mac OS Roman) code point of a byte 32-255.
uint16_t BuiltInGameChar(uint8_t byte);

// Converts the zero-terminated byte string; out must hold length + 1 units,
// or is null to get a malloc'd block that the caller frees.
uint16_t* GameCharsToUtf16(uint16_t* out, const char* text);
// Converts the zero-terminated UTF-16 string: units up to 32 stand for
// themselves, others take the first byte whose entry matches, else 255 above
// 255 or their low byte. out must hold length + 1 bytes, or is null to get a
// malloc'd block that the caller frees.
char* Utf16ToGameChars(char* out, const uint16_t* text);

// The game byte for a typed character code; option is the Alt modifier.
// Codes outside 32-255 give 255; typed characters the game set does not
// offer give 0, which input code must drop rather than insert.
uint8_t MapTypedChar(uint16_t code, bool option);
