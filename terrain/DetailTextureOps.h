// Pixel operations of the detail-texture editor on 24-bit RGB buffers (rows
// of width pixels, top to bottom, no padding).
#pragma once

#include <cstdint>

// True when both sides are non-zero powers of two.
bool IsPowerOfTwoSize(int width, int height);

// Moves every channel's mean to 128: with mean = sum / pixels (integer
// division), each value v becomes v - mean + 128, clamped to 0..255.
void MeanCenterChannels(uint8_t* rgb, int width, int height);

// Moves the mean brightness to 128: sum the pixels' (77 r + 151 g + 28 b) >> 8,
// a = (sum / 255) / (pixels >> 8), and every channel value v becomes v - a +
// 128 clamped to 0..255. A texture of fewer than 256 pixels takes
// a = (sum * 256 / 255) / pixels instead, the same quantity without the
// division by zero.
void MeanCenterBrightness(uint8_t* rgb, int width, int height);

// Exchanges every pixel (x, y) with ((x + width / 2) mod width,
// (y + height / 2) mod height), each pair once; for even (or unit) sides this
// moves the image by half its size with wrap-around.
void ShiftByHalf(uint8_t* rgb, int width, int height);
