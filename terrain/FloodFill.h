// FloodFill: the scanline fill of one detail layer, seen as an 8-bit grid.
// The mesh editor fills the vertex layer (one byte per vertex) and the
// triangle layer (two bytes per grid position, so 2 x columns bytes a row);
// in the triangle grid neighbouring bytes of a row always share an edge, and
// a triangle reaches the row above only when it holds its cell's top edge and
// the row below only when it holds the bottom edge.
#pragma once

#include <cstdint>
#include <vector>

struct FloodFill {
  // Fills the region of positions connected to the seed that hold the seed's
  // value. Seeds are packed as column | row << 16, so the grid may be at most
  // 65536 wide and 65536 high; a larger grid, a null grid, a seed outside it
  // or a seed already holding fillValue changes nothing.
  void run();

  // A run is (length << 32) | offset of its first byte in data.
  static uint64_t PackRun(uint64_t length, uint64_t offset) { return length << 32 | offset; }
  static uint32_t RunLength(uint64_t run) { return static_cast<uint32_t>(run >> 32); }
  static uint32_t RunOffset(uint64_t run) { return static_cast<uint32_t>(run); }

  static constexpr int32_t kMaxSide = 65536;

  uint8_t* data = nullptr;
  int32_t seedX = 0, seedY = 0, width = 0, height = 0;
  uint32_t fillValue = 0;
  int32_t recordRuns = 0;
  int32_t triangleAdjacency = 0;
  // Results.
  int32_t changed = 0;
  uint32_t originalValue = 0;
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  std::vector<uint64_t> runs;  // sorted by offset

 private:
  void scanRow(int32_t row, int32_t left, int32_t right, int32_t fromRow, bool above, std::vector<uint32_t>* stack);
};

// Writes value into every run of a grid.
void FillRuns(uint8_t* data, const std::vector<uint64_t>& runs, uint8_t value);
