/*
 * Moves the camera from key states and builds its rotation in plain float arithmetic. step changes
 * position, yaw and pitch. rotation turns yaw, roll and pitch into a column-major matrix. toEye
 * applies that matrix's 3 x 3 part to a mesh point taken relative to the eye.
 */
#include "terrain/MeshCamera.h"

#include <cmath>

namespace {

// 180 / pi.
constexpr float kDegreesPerRadian = 57.29578f;

// The matrix of glRotatef(angle, axis), column-major, times m.
void Rotate(float m[16], float degrees, float ax, float ay, float az) {
  const float len = std::sqrt(ax * ax + ay * ay + az * az);
  if (len == 0) return;
  ax /= len, ay /= len, az /= len;
  const float a = degrees / kDegreesPerRadian;
  const float c = std::cos(a), s = std::sin(a), t = 1 - c;
  // Row-major rotation r[row][col].
  const float r[3][3] = {{t * ax * ax + c, t * ax * ay - s * az, t * ax * az + s * ay},
                         {t * ax * ay + s * az, t * ay * ay + c, t * ay * az - s * ax},
                         {t * ax * az - s * ay, t * ay * az + s * ax, t * az * az + c}};
  float out[16];
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      // Computes m x R. R's fourth row and column are those of the identity, so only three terms
      // count and m's translation column is kept.
      for (int k = 0; k < 3; ++k) sum += m[4 * k + row] * (col < 3 ? r[k][col] : 0);
      if (col == 3) sum = m[12 + row];
      out[4 * col + row] = sum;
    }
  for (int i = 0; i < 16; ++i) m[i] = out[i];
}

void WrapYaw(float* yaw) {
  while (*yaw < 0) *yaw += 360;
  while (*yaw >= 360) *yaw -= 360;
}

}  // namespace

bool MeshCamera::step(const std::function<bool(int key)>& keyDown) {
  const float a = yaw / -kDegreesPerRadian;
  const float c = std::cos(a), s = std::sin(a);
  const float p = pitch / -kDegreesPerRadian;
  // This is the ground distance to where the view meets height 0. With pitch -27, p is 27 degrees,
  // so at y = 50 the radius is 50 / 0.51, about 98.
  orbitRadius = y / std::tan(p);
  bool any = false;
  auto down = [&](char key) {
    const bool d = keyDown(key);
    any = any || d;
    return d;
  };
  float mx = 0, mz = 0;
  // down() runs for every key on every step, so the result reflects all of them.
  if (down('X')) mx += c, mz += s;
  if (down('Z')) mx -= c, mz -= s;
  if (down('W')) mx += s, mz -= c;
  if (down('S')) mx -= s, mz += c;
  const float length = std::sqrt(mx * mx + mz * mz);
  if (length > 0) {
    // X and W together give a vector of length sqrt 2. The camera still moves 0.5 along the
    // diagonal, not 0.71.
    x += 0.5f * mx / length;
    z += 0.5f * mz / length;
  }
  auto orbit = [&](float turn) {
    const float newYaw = yaw + turn;
    const float a1 = yaw / -kDegreesPerRadian, a2 = newYaw / -kDegreesPerRadian;
    // Moves the eye along the circle of radius orbitRadius so the looked-at point stays fixed
    // while yaw changes.
    x += orbitRadius * (std::sin(a1) - std::sin(a2));
    z += orbitRadius * (std::cos(a2) - std::cos(a1));
    yaw = newYaw;
    WrapYaw(&yaw);
  };
  if (down('Q')) orbit(-2);
  if (down('E')) orbit(2);
  if (down('C')) x += s, z -= c, y -= std::sin(p);
  if (down('V')) x -= s, z += c, y += std::sin(p);
  if (down('A')) yaw += 2, WrapYaw(&yaw);
  if (down('D')) yaw -= 2, WrapYaw(&yaw);
  if (down('O')) pitch += 1;
  if (down('P')) pitch -= 1;
  return any;
}

void MeshCamera::rotation(float out[16]) const {
  for (int i = 0; i < 16; ++i) out[i] = i % 5 == 0 ? 1.0f : 0.0f;
  const float a = yaw / -kDegreesPerRadian;
  Rotate(out, -yaw, 0, 1, 0);
  Rotate(out, -roll, -std::sin(a), 0, std::cos(a));
  Rotate(out, -pitch, std::cos(a), 0, std::sin(a));
}

void MeshCamera::toEye(const float rot[16], float column, float height, float row, float out[3]) const {
  const float p[3] = {-column - x, height - y, row - z};
  for (int r = 0; r < 3; ++r) out[r] = rot[r] * p[0] + rot[4 + r] * p[1] + rot[8 + r] * p[2];
}
