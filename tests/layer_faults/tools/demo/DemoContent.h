/*
 * Inline content() returns terrain(), so any includer depends on terrain.
 */
#pragma once
#include "terrain/Terrain.h"
inline int content() { return terrain(); }
