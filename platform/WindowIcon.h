// The program's window icon, drawn in code.
#pragma once

#include <cstdint>
#include <vector>

// size x size RGBA pixels, rows top-down: a "V" on a rounded dark tile.
std::vector<uint8_t> DrawWindowIcon(int size);
