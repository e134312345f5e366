// Byte run-length codec of the interface font and detail-map data: runs of
// two bytes {value, count - 1}, each standing for 1 to 256 copies of value;
// no header and no terminator, the reader is told how many bytes to make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Reads runs from the stream until length bytes are in out; a last run that
// reaches past length is cut there. Returns the stream bytes consumed (2 per
// run), or 0 when a run cannot be read or length is 0.
uint32_t ReadByteRLE(FILE* file, uint8_t* out, uint32_t length);
// The same over a byte buffer of srcSize bytes.
size_t DecodeByteRLE(const uint8_t* src, size_t srcSize, uint8_t* out, uint32_t length);

// Writes data as runs; returns the bytes written (2 per run), or 0 when a
// write fails.
uint32_t WriteByteRLE(FILE* file, const uint8_t* data, uint32_t length);
