// Ground shadows of collection frames. The sprite is a flat cut-out standing
// on the ground and facing the sun; rays cast from a 128 x 128 ground grid
// (8 cells per world unit, the registration point at the centre) towards
// the sun pass through the alpha of each view's bitmap. The light that gets
// through (averaged over 16 sub-rays) and the distance to the cut-out give
// each cell's darkness. Collection::generateShadows stores the result.
#pragma once

#include <cstdint>

// Five single-precision parameters, defaults as both callers use them.
struct ShadowParameters {
  float scale = 1.0f;          // size factor of the sprite in the world
  float sunElevation = 35.0f;  // degrees above the ground
  float sunYaw = 45.0f;        // degrees round the vertical
  float maxDarkness = 0.8f;    // darkness of a fully shadowed point, 0..1
  float maxFalloff = 0.5f;     // factor (squared) at the largest distance
};

// One view's bitmap as decoded (alpha, index) pairs.
struct ShadowSample {
  const uint8_t* pairs;
  int width;
  int height;
};

// Grid of the shadow: cells per side and per world unit.
constexpr int kShadowGridSize = 128;
constexpr float kShadowCellsPerUnit = 8.0f;

// Casts one ray from ground point p along d (towards the sun) at the
// vertical plane through the origin with normal (cos yaw, sin yaw, 0); the
// cut-out spans a..c horizontally and d..b vertically (world units).
// coverage = bilinear alpha / 255 at the hit (0 when missed); t = the ray
// parameter of the hit, 0 when the ray is parallel or points away. The
// pixels right of the last column and below the last row count as the edge
// pixel.
void SampleShadowPlane(float* coverage, float* t, const ShadowSample& sample, float a, float b, float c,
                       float d, float yaw, const float p[3], const float dir[3]);

// The darkness byte of a cell from its normalised light an and distance bn:
// 255 x maxDarkness x (1 - an) x ((maxFalloff - 1) x bn + 1)^2, clamped.
uint8_t ShadowValue(float an, float bn, const ShadowParameters& parameters);
