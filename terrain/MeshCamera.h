// The fly-through camera of the mesh editor. World x is the grid column
// mirrored (x = -column), world y the height in world units (raw height /
// 512), world z the grid row. The keys move it in fixed steps, 60 a second
// (MeshEdit::onFrame); no OpenGL is needed to move it or to compute its
// rotation, so both are tested headless.
#pragma once

#include <functional>

struct MeshCamera {
  // One step of keyboard motion: X / Z strafe, W / S walk (normalised to
  // 0.5 units together), Q / E orbit 2 degrees round the point looked at,
  // C / V fly along the view, A / D turn 2 degrees, O / P pitch 1 degree.
  // keyDown tells whether a key (the program's key code) is down. True when
  // any of these keys was down.
  bool step(const std::function<bool(int key)>& keyDown);
  // The camera rotation R as a column-major matrix (glMultMatrixf order):
  // -yaw about the vertical, -roll about the view, -pitch about the right.
  void rotation(float out[16]) const;
  // R x ((-column, y, row) - eye): a point of the mesh (y in world units)
  // in eye space, for a rotation from rotation().
  void toEye(const float rot[16], float column, float y, float row, float out[3]) const;

  float x = 0;
  float y = 50;
  float z = 0;
  float yaw = 135;    // degrees, kept within [0, 360) by the turning keys
  float pitch = -27;  // degrees
  float roll = 0;
  float orbitRadius = 20;  // ground distance to the point Q and E orbit
};
