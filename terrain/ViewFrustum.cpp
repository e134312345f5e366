/*
 * Builds the four side-plane normals of the editor's view volume in eye space, then sorts chunks
 * by their boxes and the cells of partly visible chunks by their spheres; set must run before
 * CullChunks reads the normals.
 */
#include "terrain/ViewFrustum.h"

#include <cmath>

#include "terrain/MeshCamera.h"
#include "terrain/MeshChunk.h"

namespace {

void Normalize(float v[3]) {
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector, as when n is 0, is left as it is.
  if (len > 0)
    for (int k = 0; k < 3; ++k) v[k] /= len;
}

}  // namespace

void ViewFrustum::set(int width, int height, float fovDegrees, float n, float f) {
  fov = fovDegrees;
  nearPlane = n;
  farPlane = f;
  right = std::tan(fovDegrees / 2 * 0.017453292f) * n;
  left = -right;
  // h is half the near rectangle's height; top 3/7 h and bottom -11/7 h span 2h with the axis 3/14
  // of it below the top. A width of 0 makes both 0.
  const float h = width > 0 ? right * static_cast<float>(height) / static_cast<float>(width) : 0;
  top = 0.4285714f * h;
  bottom = -1.5714285f * h;
  // Each plane holds the eye and one edge of the near rectangle at z = -n.
  const float planes[4][3] = {{0, n, top}, {0, -n, -bottom}, {-n, 0, -left}, {n, 0, right}};
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 3; ++i) normals[k][i] = planes[k][i];
    Normalize(normals[k]);
  }
}

float MeshFieldOfView(int width, int height) {
  const double aspect = height > 0 ? static_cast<double>(width) / height : 1.0;
  // At 4:3 the aspect terms cancel, leaving 2 * 0.4363323 rad, 50 degrees; at 16:9 the tangent
  // grows by 4/3 and the result is about 63.7 degrees.
  return static_cast<float>(2 * std::atan(std::tan(0.4363323) * aspect / 1.3333334) * 57.29577951308232);
}

void CullChunks(std::vector<std::unique_ptr<MeshChunk>>& chunks, const ViewFrustum& frustum,
                const MeshCamera& camera, const float rot[16], float waveMargin) {
  for (auto& owned : chunks) {
    MeshChunk& chunk = *owned;
    const float* b = chunk.box;
    bool allOutsideOne = false, anyOutside = false;
    float corners[8][3];
    for (int i = 0; i < 8; ++i)
      camera.toEye(rot, b[(i & 1) ? 3 : 0], b[(i & 2) ? 4 : 1], b[(i & 4) ? 5 : 2], corners[i]);
    for (int k = 0; k < 4; ++k) {
      int outside = 0;
      for (int i = 0; i < 8; ++i) outside += frustum.distance(k, corners[i]) > 0 ? 1 : 0;
      // A chunk is invisible only when all eight corners lie outside one and the same plane;
      // corners outside different planes make it partly visible.
      allOutsideOne = allOutsideOne || outside == 8;
      anyOutside = anyOutside || outside > 0;
    }
    chunk.visibility = allOutsideOne ? ChunkVisibility::Invisible
                       : anyOutside  ? ChunkVisibility::Partly
                                     : ChunkVisibility::Fully;
    if (chunk.visibility != ChunkVisibility::Partly) continue;
    for (int r = 0; r < kChunkCells; ++r) {
      for (int c = 0; c < kChunkCells; ++c) {
        float eye[3];
        camera.toEye(rot, static_cast<float>(chunk.column0 + c) + 0.5f, chunk.cellCentreY[r][c],
                     static_cast<float>(chunk.row0 + r) + 0.5f, eye);
        // 2 means inside every plane, 1 a centre outside a plane but within the grown radius, and
        // 0 hidden; fully visible and invisible chunks keep their old cell states.
        uint8_t state = 2;
        for (int k = 0; k < 4 && state != 0; ++k) {
          const float d = frustum.distance(k, eye);
          if (d <= 0) continue;
          state = waveMargin + chunk.cellRadius2[r][c] < d * d ? 0 : 1;
        }
        chunk.cellVisibility[r][c] = state;
      }
    }
  }
}
