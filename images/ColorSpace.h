// Conversions between RGB and hue, saturation, value: two on doubles in
// 0..1, two on bytes in fixed-point integer arithmetic.
#pragma once

#include <cstdint>

// Hue in [0, 1); saturation 0 gives hue 0.
void RgbToHsv(double red, double green, double blue, double* hue, double* saturation, double* value);
// Hue is taken modulo 1 (a hue of 1 or a negative hue wraps round the circle).
void HsvToRgb(double hue, double saturation, double value, double* red, double* green, double* blue);
// rgb[3] -> hsv[4] = hue (256 steps per turn), saturation, value, 255.
void RgbToHsv8(const uint8_t rgb[3], uint8_t hsv[4]);
// hsv[3] -> rgb[4] = red, green, blue, 255.
void HsvToRgb8(const uint8_t hsv[3], uint8_t rgb[4]);
