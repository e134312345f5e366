// Separating-axis overlap test of a triangle and an axis-aligned box
// (Akenine-Moller 2001). Touching counts as overlapping.
#pragma once

// True when the triangle (v0, v1, v2) and the box of the given centre and
// half sizes share at least one point.
bool TriangleBoxOverlap(const float centre[3], const float half[3], const float v0[3], const float v1[3],
                        const float v2[3]);
