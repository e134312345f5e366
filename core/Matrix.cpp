/*
 * Row-major matrix operations. Each multiply builds the product in a scratch array, which lets the
 * operand be this matrix itself. rotate post-multiplies three elementary rotations in a fixed
 * order.
 */
#include "core/Matrix.h"

#include <cmath>

void Matrix4::setIdentity() {
  // Indexes 0, 5, 10 and 15 form the diagonal; they are the only ones in 0-15 divisible by 5.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Matrix4::multiply(const Matrix4& other) {
  float product[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += m[4 * r + k] * other.m[4 * k + c];
      product[4 * r + c] = sum;
    }
  for (int i = 0; i < 16; ++i) m[i] = product[i];
}

void Matrix4::rotate(float yaw, float pitch, float roll) {
  Matrix4 r;
  float s = std::sin(yaw), c = std::cos(yaw);
  r.setIdentity();  // about y
  r.m[0] = c;  r.m[2] = -s;
  r.m[8] = s;  r.m[10] = c;
  // Each rotation multiplies from the right, so a point is turned by roll first, then pitch, then
  // yaw.
  multiply(r);

  s = std::sin(pitch);
  c = std::cos(pitch);
  r.setIdentity();  // about x
  r.m[5] = c;  r.m[6] = s;
  r.m[9] = -s; r.m[10] = c;
  multiply(r);

  s = std::sin(roll);
  c = std::cos(roll);
  r.setIdentity();  // about z
  r.m[0] = c;  r.m[1] = s;
  r.m[4] = -s; r.m[5] = c;
  multiply(r);
}

void Matrix4::transformPoint(Vector3* out, const Vector3* in) const {
  const float x = in->x, y = in->y, z = in->z;
  // The fourth column adds the translation. The fourth row is never read, so no perspective divide
  // happens.
  out->x = m[0] * x + m[1] * y + m[2] * z + m[3];
  out->y = m[4] * x + m[5] * y + m[6] * z + m[7];
  out->z = m[8] * x + m[9] * y + m[10] * z + m[11];
}
