// The view volume of the mesh editor in eye space and the culling of chunks
// and cells against its four side planes (no near or far test).
#pragma once

#include <memory>
#include <vector>

struct MeshCamera;
struct MeshChunk;

struct ViewFrustum {
  // Sets the near rectangle for a client of width x height with a horizontal
  // field of view of fov degrees; the view axis meets the picture 3/14 of
  // its height below the top edge. Normals: top, bottom, left, right.
  void set(int width, int height, float fov, float nearPlane, float farPlane);
  // The signed distance of an eye-space point from side plane k; above 0 is
  // outside.
  float distance(int k, const float eye[3]) const {
    return normals[k][0] * eye[0] + normals[k][1] * eye[1] + normals[k][2] * eye[2];
  }

  float fov = 0;
  float nearPlane = 0;
  float farPlane = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  float left = 0;
  float normals[4][3] = {};
};

// The horizontal field of view of the editor for a client of that size:
// 50 degrees at 4:3, widening with the width.
float MeshFieldOfView(int width, int height);

// Classifies every chunk (its ChunkVisibility)
// by the eight corners of its box, and the cells of partly visible chunks by
// their spheres, grown by waveMargin (the largest wave amplitude while
// liquid moves, else 0). rot is the camera rotation (MeshCamera::rotation).
void CullChunks(std::vector<std::unique_ptr<MeshChunk>>& chunks, const ViewFrustum& frustum,
                const MeshCamera& camera, const float rot[16], float waveMargin);
