// A hidden GL window for drawing tests (tests only; the program opens its
// window through the platform layer). Coordinates are pixels, y down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gltest {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Opens the context once per process; false when there is no display.
bool Open();
// Clears to the colour and sets the 2D state the shell sets: pixel
// projection, blending on with source alpha, depth test off.
void BeginFrame(uint8_t r = 0, uint8_t g = 0, uint8_t b = 0);
// Reads a rectangle of the frame as RGBA rows, top row first.
std::vector<uint8_t> ReadPixels(int x, int y, int w, int h);
// The colour of one pixel as Rgba(r, g, b) (the frame's alpha is not compared).
uint32_t PixelAt(int x, int y);
// Writes RGBA rows (top first) as a PNG; false on failure.
bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba);

}  // namespace gltest

// Packs r, g, b, a into the value PixelAt returns.
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
  return (r << 24) | (g << 16) | (b << 8) | a;
}
