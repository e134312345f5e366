/*
 * Defines mesh(), which returns whatever terrain() returns.
 */
#include "Terrain.h"
int mesh() { return terrain(); }
