/*
 * fuzz() returns the sum of input() and terrain().
 */
#include "FuzzInput.h"
#include "terrain/Terrain.h"
int fuzz() { return input() + terrain(); }
