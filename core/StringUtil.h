// String and number helpers shared by every part of the program.
#pragma once

#include <cstdint>

// Smallest power of two >= n; 0 and powers of two come back unchanged.
uint32_t NextPowerOfTwo(uint32_t n);
