// ModelView: draws textured meshes seen by an orbit camera. The camera looks
// at a target point from a distance, turned by yaw, pitch and roll; drags pan
// the target, orbit and zoom, always computed from the values at the start
// of the drag. Every frame the triangles are sorted far to near through their
// own drawPrev / drawNext links and drawn with alpha blending, binding a
// texture only when it changes along the sorted list. The view keeps the GL
// textures of the meshes' textures, keyed by the mesh texture.
//
// The camera and sorting arithmetic needs no OpenGL: setupCameraFor and
// buildDrawList compute what setupCamera and draw hand to GL.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/DynArray.h"
#include "models/TexturedMesh.h"
#include "toolkit/GLTexture.h"

class Window;

class ModelView {
 public:
  // Distance 5000, near plane 1, far plane 256, field of view 45 degrees;
  // everything else zero.
  explicit ModelView(Window* owner);
  // Frees the mesh list (the meshes belong to others) and deletes the GL
  // textures (the GL context must still be current).
  ~ModelView();
  ModelView(const ModelView&) = delete;
  ModelView& operator=(const ModelView&) = delete;

  // Adds a mesh to draw (not owned); false when the list cannot grow.
  bool addMesh(TexturedMesh* mesh);

  // The GL texture drawn for a mesh texture, empty until the caller
  // creates it; kept until the view is destroyed.
  GLTexture& glTexture(const MeshTexture* texture);
  // The GL name drawn for a mesh texture; 0 when it has none.
  uint32_t textureName(const MeshTexture* texture) const;

  // Set both the current and the base value.
  void setRotation(float yaw, float pitch, float roll);
  void setTarget(float x, float y, float z);
  void setDistance(float d);

  // Drag handlers; dx and dy are the pixels moved since the drag began.
  // Pan: target = baseTarget + (-dx right + dy up) / 128.
  void pan(float dx, float dy);
  // Rotate: one full turn per 256 pixels; yaw against dx, pitch with dy.
  void rotate(float dx, float dy);
  // Zoom: distance = baseDistance x 2^(dx / 32); near plane 1, far plane
  // the larger of 2 x distance and 65535.
  void zoom(float dx, float dy);
  // The current target, rotation and distance become the base values.
  void commitDrag();

  // Sets the projection and modelview matrices from the GL viewport and
  // projects every vertex (screen y counted from the top of the main
  // window's client area). Needs a current GL context.
  void setupCamera();
  // The same arithmetic without OpenGL: viewport (x, y, width, height) as GL
  // counts it, and the height of the screen the y is measured in.
  void setupCameraFor(const int viewport[4], int screenHeight);
  // Links every triangle of every mesh into the draw list, farthest (largest
  // depth) first; equal depths keep their mesh order (a stable sort, the
  // order that inserting them one by one would give). A depth that is not a
  // number counts as nearest.
  void buildDrawList();
  // setupCamera, buildDrawList, then draws the list in one blended run of
  // triangles, ending the run to rebind on every change of texture name.
  // Depth test, culling and clearing are the caller's.
  void draw();

  // Column-major 4x4 matrices as GL takes them.
  const float* projectionMatrix() const { return projection_; }
  const float* modelviewMatrix() const { return modelview_; }
  const int* viewport() const { return viewport_; }

  Window* owner;
  DynArrayOf<TexturedMesh*> meshes;
  float target[3];
  float baseTarget[3];
  float yaw, pitch, roll;
  float baseYaw, basePitch, baseRoll;
  float distance;
  float baseDistance;
  float nearPlane;
  float farPlane;
  float fieldOfView;  // vertical, degrees
  float eyeOffset[3];
  float up[3];
  float right[3];

  // The draw list: firstDrawn is the farthest triangle.
  MeshTriangle* firstDrawn;
  MeshTriangle* lastDrawn;
  uint32_t drawCount;
  // Depth comparisons made by the last buildDrawList (for tests).
  uint64_t drawListComparisons = 0;

 private:
  std::vector<MeshTriangle*> drawOrder_;  // reused from frame to frame
  std::unordered_map<const MeshTexture*, std::unique_ptr<GLTexture>> glTextures_;
  int viewport_[4];
  float projection_[16];
  float modelview_[16];
};
