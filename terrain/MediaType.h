// One record of a 'medi' body (read only): the liquid's wave amplitudes and
// frequencies, the fields the mesh editor animates with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr uint32_t kMediaRecordSize = 256;

namespace MediaTypeLayout {
constexpr uint32_t kAmplitudes = 104, kFrequencies = 110;
}

struct MediaType {
  int16_t amplitude[3];  // along x (columns), y (rows), z (height), 1/512 world units
  int16_t frequency[3];  // along x, y, z, 1/65536 of a full turn
};

// Reads count records at the stream's position; returns count x 256, or 0
// when they cannot all be read.
uint32_t ReadMediaTypes(MediaType* records, FILE* stream, uint32_t count);
// Decodes one record from 256 bytes.
void DecodeMediaType(MediaType* record, const uint8_t raw[kMediaRecordSize]);
