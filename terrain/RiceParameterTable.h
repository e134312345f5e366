// The Rice parameters of a residual image: three per 8 x 8 block (one per
// residual slot), block row after block row, and the bits the residual codes
// need with them. A parameter of 7 marks a slot that is all zero in its block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kDetailBlockSize = 8;
constexpr uint8_t kDetailAllZero = 7;

class RiceParameterTable {
 public:
  RiceParameterTable(int width, int height);

  // Chooses every block's parameters for residuals (width x height x 3 bytes)
  // and totals the code bits.
  void measure(const uint8_t* residuals);
  // The same for one block row, added to totalBits, from its residuals laid
  // out by slot: slot s of row j (0 to 7) of the block row, column x, is
  // planes[(s * kDetailBlockSize + j) * stride + x]. Columns from width up to
  // the next multiple of 8 hold 0.
  void measureBlockRow(const int16_t* planes, size_t stride, int blockRow);
  // The parameter of a block and slot.
  uint8_t parameter(int blockColumn, int blockRow, int slot) const {
    return parameters[(static_cast<size_t>(blockRow) * blockColumns + blockColumn) * 3 + slot];
  }

  int width;
  int height;
  int blockColumns;
  int blockRows;
  uint64_t totalBits = 0;           // bits of the residual codes
  std::vector<uint8_t> parameters;  // blockColumns x blockRows x 3

};

// The parameter for one slot of one block from the sums of its n residuals
// shifted right by 0 to 6; adds the cost in bits to *bits.
uint8_t ChooseRiceParameter(const uint32_t shiftedSums[7], uint32_t n, uint64_t* bits);
