// Lossless codec of detail-texture pixels (24-bit, red green blue, rows top
// to bottom). Each pixel is predicted from its neighbours, two channels are
// coded relative to a base channel, and the folded residuals are Rice coded
// with a parameter per 8 x 8 block and slot.
//
// Container: u32 L little-endian, then L bytes of u32 code words, each
// little-endian. Start value: width (12 bits), height (12), predictor (2).
//
// Readers refuse: sizes of 0, predictor 3, L not a multiple of 4 or not the
// length the codes need, codes past the words, and residual codes over 255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

constexpr int kDetailImageMaxSide = 4095;  // 12-bit size fields

// Residuals (width x height x 3) of rgb under predictor 0, 1 or 2, and back.
void ComputeResiduals(const uint8_t* rgb, uint8_t* residuals, int width, int height, int predictor);
void RestorePixels(const uint8_t* residuals, uint8_t* rgb, int width, int height, int predictor);

// The code words of an image, L + 4 bytes of them, the first L bytes being
// the stream; *byteLength receives L. False when a side is not 1 to 4095.
bool EncodeDetailImage(const uint8_t* rgb, int width, int height, std::vector<uint32_t>* words, int* byteLength);
// Decodes wordCount code words into *rgb (width x height x 3 bytes, reusing
// its storage). False, and *rgb emptied, for a stream no writer makes.
bool DecodeDetailImage(std::vector<uint8_t>* rgb, int* width, int* height, const uint32_t* words, size_t wordCount);

// Writes the container at the stream's position; returns L + 4, or 0 when
// encoding or a write fails.
int WriteDetailImage(const uint8_t* rgb, int width, int height, FILE* stream);
// Reads the container at the stream's position and decodes it; returns
// L + 4, or 0 when a read fails or the stream is refused.
int ReadDetailImage(std::vector<uint8_t>* rgb, int* width, int* height, FILE* stream);
// The same over size bytes of memory.
int ParseDetailImage(std::vector<uint8_t>* rgb, int* width, int* height, const uint8_t* data, size_t size);

// Most bits one residual code can take: the format lets any block use any
// parameter, and 255 with parameter 0 is 255 one-bits and a zero bit.
constexpr uint64_t kMaxDetailCodeBits = 256;

// The largest L any stream of an image of that size can have (every residual
// at kMaxDetailCodeBits), whatever parameters its writer chose.
uint64_t MaxDetailImageLength(int width, int height);
