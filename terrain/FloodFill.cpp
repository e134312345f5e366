#include "terrain/FloodFill.h"

#include <algorithm>
#include <cstring>

void FloodFill::run() {
  changed = 0;
  runs.clear();
  if (!data || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return;
  if (seedX < 0 || seedX >= width || seedY < 0 || seedY >= height) return;
  const size_t w = static_cast<size_t>(width);
  const uint8_t fill = static_cast<uint8_t>(fillValue);
  if (data[seedY * w + seedX] == fill) return;
  changed = 1;
  originalValue = data[seedY * w + seedX];
  const uint8_t original = static_cast<uint8_t>(originalValue);
  minX = maxX = seedX;
  minY = maxY = seedY;

  // Every push names a position that still held the original value; each
  // pop either fills a run (so the grid loses at least one original
  // position) or finds its position filled meanwhile and drops it, so the
  // stack ends. It grows on the heap, never past its own entries.
  std::vector<uint32_t> stack{static_cast<uint32_t>(seedX) | static_cast<uint32_t>(seedY) << 16};
  while (!stack.empty()) {
    const uint32_t top = stack.back();
    stack.pop_back();
    const int32_t x = static_cast<int32_t>(top & 0xFFFF), y = static_cast<int32_t>(top >> 16);
    uint8_t* row = data + y * w;
    // Filled by another run since it was pushed: nothing left to do here.
    if (row[x] != original) continue;
    int32_t left = x, right = x;
    while (left > 0 && row[left - 1] == original) --left;
    while (right + 1 < width && row[right + 1] == original) ++right;
    std::memset(row + left, fill, static_cast<size_t>(right - left + 1));
    if (recordRuns) runs.push_back(PackRun(static_cast<uint64_t>(right - left + 1), y * w + left));
    minX = std::min(minX, left);
    maxX = std::max(maxX, right);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    if (y > 0) scanRow(y - 1, left, right, y, true, &stack);
    if (y < height - 1) scanRow(y + 1, left, right, y, false, &stack);
  }
  if (recordRuns) {
    std::sort(runs.begin(), runs.end(), [](uint64_t a, uint64_t b) { return RunOffset(a) < RunOffset(b); });
    runs.shrink_to_fit();
  }
}

void FloodFill::scanRow(int32_t row, int32_t left, int32_t right, int32_t fromRow, bool above,
                        std::vector<uint32_t>* stack) {
  const uint8_t* cells = data + row * static_cast<size_t>(width);
  const uint8_t original = static_cast<uint8_t>(originalValue);
  bool inside = false;
  for (int32_t x = left; x <= right; ++x) {
    if (triangleAdjacency) {
      // Upwards only through a cell's top edge, downwards only through its bottom edge.
      const int parity = (x ^ (x >> 1) ^ fromRow) & 1;
      if (above ? parity == 0 : parity == 1) {
        inside = false;
        continue;
      }
    }
    if (inside) {
      if (cells[x] != original) inside = false;
    } else if (cells[x] == original) {
      stack->push_back(static_cast<uint32_t>(x) | static_cast<uint32_t>(row) << 16);
      inside = true;
    }
  }
}

void FillRuns(uint8_t* data, const std::vector<uint64_t>& runs, uint8_t value) {
  for (uint64_t r : runs) std::memset(data + FloodFill::RunOffset(r), value, FloodFill::RunLength(r));
}
