// 4x4 float matrix for the 3-D views: row-major (element (r, c) at 4r + c),
// points are column vectors multiplied from the right, so the translation
// sits at indexes 3, 7 and 11. Hand it to glLoadMatrixf transposed, since GL
// reads column-major.
#pragma once

struct Vector3 {
  float x = 0;
  float y = 0;
  float z = 0;
};

struct Matrix4 {
  float m[16] = {};

  // Sets the identity.
  void setIdentity();

  // this = this x other (other may be this).
  void multiply(const Matrix4& other);

  // this = this x Ry(yaw) x Rx(pitch) x Rz(roll); angles in radians.
  void rotate(float yaw, float pitch, float roll);

  // out = this applied to (in, 1), rows 0-2; out may be in.
  void transformPoint(Vector3* out, const Vector3* in) const;
};
