/*
 * Tests Matrix4, whose 16 floats in m are stored row after row, through setIdentity, rotate,
 * multiply and transformPoint. The Apply helper pushes a point through transformPoint, and
 * ExpectNear compares each component within kTolerance. Rotation is checked three ways: by quarter
 * turns of the unit vectors, against a double-precision product of the three axis matrices, and by
 * its effect on a translation held in elements 3, 7 and 11. multiply and transformPoint are also
 * checked with one object as both input and output.
 */
#include "core/Matrix.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

constexpr float kHalfPi = 1.57079632679f;
constexpr float kTolerance = 1e-6f;

// Wraps the pointer-based transformPoint so cases can pass and return vectors by value.
Vector3 Apply(const Matrix4& m, Vector3 in) {
  Vector3 out;
  m.transformPoint(&out, &in);
  return out;
}

void ExpectNear(Vector3 got, float x, float y, float z) {
  EXPECT_NEAR(got.x, x, kTolerance);
  EXPECT_NEAR(got.y, y, kTolerance);
  EXPECT_NEAR(got.z, z, kTolerance);
}

TEST(Matrix4, IdentityAndZeroRotation) {
  Matrix4 m;
  m.setIdentity();
  m.rotate(0, 0, 0);
  // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 array stored row by row, and i % 5 == 0
  // picks exactly those; zero angles must leave the identity exact, not just within tolerance.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
}

TEST(Matrix4, QuarterTurnsAboutEachAxisMoveTheUnitVectors) {
  const struct {
    const char* name;
    float yaw, pitch, roll;
    Vector3 in;
    Vector3 out;
  } cases[] = {
      {"yaw x", kHalfPi, 0, 0, {1, 0, 0}, {0, 0, 1}},
      {"yaw z", kHalfPi, 0, 0, {0, 0, 1}, {-1, 0, 0}},
      {"yaw y", kHalfPi, 0, 0, {0, 1, 0}, {0, 1, 0}},
      {"pitch y", 0, kHalfPi, 0, {0, 1, 0}, {0, 0, -1}},
      {"pitch z", 0, kHalfPi, 0, {0, 0, 1}, {0, 1, 0}},
      {"roll x", 0, 0, kHalfPi, {1, 0, 0}, {0, -1, 0}},
      {"roll y", 0, 0, kHalfPi, {0, 1, 0}, {1, 0, 0}},
      // Ry x Rx: pitch applies first to the point, then yaw.
      {"yaw then pitch", kHalfPi, kHalfPi, 0, {0, 1, 0}, {1, 0, 0}},
      // Rx x Rz: roll turns x to -y, pitch turns -y to +z.
      {"pitch then roll", 0, kHalfPi, kHalfPi, {1, 0, 0}, {0, 0, 1}},
  };
  // SCOPED_TRACE adds the case name to any failure inside the loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix4 m;
    m.setIdentity();
    m.rotate(c.yaw, c.pitch, c.roll);
    ExpectNear(Apply(m, c.in), c.out.x, c.out.y, c.out.z);
  }
}

// Any angles: the product Ry x Rx x Rz written out from the rotation table,
// computed here in double precision.
TEST(Matrix4, RotationIsTheProductOfTheThreeAxisMatrices) {
  // The angles are unequal, pitch is negative and roll is past a quarter turn, so a swapped sign
  // or a swapped order among the three matrices changes the result.
  const double yaw = 0.3, pitch = -1.1, roll = 2.4;
  auto ry = [](double a) {
    double s = std::sin(a), c = std::cos(a);
    // Row-major, as Matrix4::m is. With a = pi/2, row 0 is (0, 0, -1, 0) and row 2 is (1, 0, 0,
    // 0), so (1, 0, 0) goes to (0, 0, 1), as in the "yaw x" case.
    return std::array<double, 16>{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
  };
  auto rx = [](double a) {
    double s = std::sin(a), c = std::cos(a);
    return std::array<double, 16>{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
  };
  auto rz = [](double a) {
    double s = std::sin(a), c = std::cos(a);
    return std::array<double, 16>{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  };
  auto mul = [](const std::array<double, 16>& a, const std::array<double, 16>& b) {
    std::array<double, 16> p{};
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) p[4 * r + c] += a[4 * r + k] * b[4 * k + c];
    return p;
  };
  // Ry x Rx x Rz applied to a column point turns it by roll first, then by pitch, then by yaw.
  const std::array<double, 16> expected = mul(mul(ry(yaw), rx(pitch)), rz(roll));
  Matrix4 m;
  m.setIdentity();
  m.rotate(static_cast<float>(yaw), static_cast<float>(pitch), static_cast<float>(roll));
  // The tolerance absorbs the rounding from casting the angles to float and from rotate's float
  // arithmetic.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], expected[i], 1e-6) << i;
}

TEST(Matrix4, TranslationColumnMovesTheOrigin) {
  Matrix4 m;
  m.setIdentity();
  // Elements 3, 7 and 11 are the last column of rows 0 to 2, which transformPoint adds to the
  // turned point.
  m.m[3] = 5;
  m.m[7] = 6;
  m.m[11] = 7;
  ExpectNear(Apply(m, {0, 0, 0}), 5, 6, 7);
  ExpectNear(Apply(m, {1, 1, 1}), 6, 7, 8);
  // Rotation after translation: the translation stays, the point turns.
  m.rotate(kHalfPi, 0, 0);
  // rotate multiplies the rotation in on the right, so the point turns first: (1, 0, 0) becomes
  // (0, 0, 1) as in the yaw case, and adding (5, 6, 7) gives (5, 6, 8).
  ExpectNear(Apply(m, {1, 0, 0}), 5, 6, 8);
}

TEST(Matrix4, MultiplyIsRowMajorAndSafeWithItself) {
  Matrix4 a;
  // a(r, c) = 4r + c + 1, so row 0 is 1..4 and column 0 is 1, 5, 9, 13.
  for (int i = 0; i < 16; ++i) a.m[i] = static_cast<float>(i + 1);
  Matrix4 b;
  b.setIdentity();
  b.m[1] = 2;  // (row 0, col 1)
  Matrix4 ab = a;
  // multiply sets this matrix to itself times the argument, as the expected column-1 values show.
  ab.multiply(b);
  // new (r, 1) = a(r, 0) * 2 + a(r, 1)
  EXPECT_EQ(ab.m[1], 1 * 2 + 2);
  EXPECT_EQ(ab.m[5], 5 * 2 + 6);
  // Column 0 of b is still the identity's, so column 0 of a is kept.
  EXPECT_EQ(ab.m[0], 1);

  Matrix4 sq = a;
  // The argument is the object being written, so every product must still read the old entries; a
  // result written in place too early would feed into later sums.
  sq.multiply(sq);
  // (0, 0) of the square: 1*1 + 2*5 + 3*9 + 4*13
  EXPECT_EQ(sq.m[0], 90);
  // (3, 3): 13*4 + 14*8 + 15*12 + 16*16
  EXPECT_EQ(sq.m[15], 600);
}

TEST(Matrix4, TransformPointMayWriteOverItsInput) {
  Matrix4 m;
  m.setIdentity();
  m.rotate(0, 0, kHalfPi);
  Vector3 v{1, 0, 0};
  // Input and output are the same vector. A quarter roll sends (1, 0, 0) to (0, -1, 0), which only
  // comes out if all components are computed before any is stored.
  m.transformPoint(&v, &v);
  ExpectNear(v, 0, -1, 0);
}

}  // namespace
