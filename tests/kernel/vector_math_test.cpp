#include "kernel/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(VectorMath, EqualWithinStrictTolerance) {
  EXPECT_FALSE(EqualVec3(Vec3(0, 0, 0), Vec3(0.0001f, 0, 0)));
  EXPECT_TRUE(EqualVec3(Vec3(0, 0, 0), Vec3(0.00009f, 0, 0)));
  EXPECT_FALSE(EqualVec3(Vec3(0, 0, 0), Vec3(std::numeric_limits<float>::quiet_NaN(), 0, 0)));
}

TEST(VectorMath, NormalizedLeavesTinyVectorsAlone) {
  Vec3 n = Vec3(3, 4, 0).Normalized();
  EXPECT_FLOAT_EQ(n.x, 0.6f);
  EXPECT_FLOAT_EQ(n.y, 0.8f);
  Vec3 tiny = Vec3(1e-6f, 0, 0).Normalized();
  EXPECT_EQ(tiny.x, 1e-6f);
}

TEST(VectorMath, TransformPointWithPerspectiveElement) {
  Matrix4 m = kIdentityMatrix;
  m[12] = 5;
  Vec3 p = TransformPoint(Vec3(1, 2, 3), m);
  EXPECT_FLOAT_EQ(p.x, 6);
  EXPECT_FLOAT_EQ(p.y, 2);
  EXPECT_FLOAT_EQ(p.z, 3);
  m[11] = 0.5f;
  p = TransformPoint(Vec3(1, 2, 3), m);
  // z' = 3, f = 1 / ((0.5 - 3) * 0.5 + 1) = -4
  EXPECT_FLOAT_EQ(p.x, -24);
  EXPECT_FLOAT_EQ(p.y, -8);
  EXPECT_FLOAT_EQ(p.z, -12);
  Vec3 zero = TransformPoint(Vec3(7, 8, 9), Matrix4());
  EXPECT_EQ(zero.x, 0);
  EXPECT_EQ(zero.y, 0);
  EXPECT_EQ(zero.z, 0);
}

TEST(VectorMath, InverseOfSingularIsIdentity) {
  Matrix4 zero;
  zero[15] = 0;
  Matrix4 inv = InvertMatrix4(zero, 4);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(inv[k], kIdentityMatrix[k]) << k;
  Matrix4 tiny = kIdentityMatrix;
  tiny[0] = 1e-10f;
  inv = InvertMatrix4(tiny, 4);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(inv[k], kIdentityMatrix[k]) << k;
}

TEST(VectorMath, InverseUndoesAFrame) {
  Matrix4 m = kIdentityMatrix;
  m[0] = 2;
  m[1] = 1;
  m[5] = 3;
  m[10] = 4;
  m[12] = 1;
  m[13] = -2;
  m[14] = 5;
  Matrix4 product = MultiplyMatrix4(m, InvertMatrix4(m, 4));
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(product[k], kIdentityMatrix[k], 1e-5f) << k;
}

TEST(VectorMath, DeterminantOfThreeIgnoresLastRowAndColumn) {
  Matrix4 m = kIdentityMatrix;
  m[0] = 2;
  m[3] = 100;
  m[15] = 50;
  m[12] = 7;
  EXPECT_FLOAT_EQ(m.Determinant(3), 2);
}
