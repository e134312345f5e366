// Pixel layouts of an Image. The four OpenGL-style values equal the OpenGL
// enumerants of the same meaning, so pixels can be handed to OpenGL without
// translation; IndexAlpha is the two-byte pixel of collection bitmaps.
// Values 1 to 255 name raw pixels of that many uninterpreted bytes.
#pragma once

#include <cstdint>

using PixelFormat = uint32_t;

constexpr PixelFormat kFormatColorIndex = 0x1900;  // GL_COLOR_INDEX: palette index
constexpr PixelFormat kFormatAlpha = 0x1906;       // GL_ALPHA: one grey or alpha byte
constexpr PixelFormat kFormatRGB = 0x1907;         // GL_RGB: red, green, blue
constexpr PixelFormat kFormatRGBA = 0x1908;        // GL_RGBA: red, green, blue, alpha
constexpr PixelFormat kFormatIndexAlpha = 6666;    // alpha first, then the palette index

// Bytes per pixel of the format: 1, 1, 3, 4, 2 for the named ones, n for a
// raw value 1..255, -1 for anything else (including 0).
int32_t BytesPerPixel(PixelFormat format);
