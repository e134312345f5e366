/*
 * Program whose exit status is the value terrain() returns.
 */
#include "terrain/Terrain.h"
int main() { return terrain(); }
