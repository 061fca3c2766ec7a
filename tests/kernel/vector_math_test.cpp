/*
 * Checks the vector and matrix helpers on small inputs whose results can be worked out by hand.
 * Matrices hold 16 floats, element 4 * row + column, with the translation in 12 to 14 and points
 * multiplied from the left, so the left factor of a product acts first. Singular blocks and odd
 * block sizes are covered too, where the functions fall back instead of failing.
 */
#include "kernel/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(VectorMath, EqualWithinStrictTolerance) {
  // A difference of 0.0001 is already unequal, 0.00009 still equal. NaN must come out unequal,
  // which a test looking only for differences above the tolerance would miss, since ordered
  // comparisons with NaN are false.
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
  // The determinant is 1e-10, not zero, yet the block counts as singular.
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
  // The upper left 3 x 3 block gives 2 * 1 * 1 = 2; the full determinant would be 2 * 50 - 100 * 7
  // = -600.
  EXPECT_FLOAT_EQ(m.Determinant(3), 2);
}

TEST(VectorMath, ProductTransformsByTheLeftFactorFirst) {
  Matrix4 scale = kIdentityMatrix;
  scale[0] = 2;  // x * 2
  Matrix4 move = kIdentityMatrix;
  move[12] = 1;  // x + 1
  const Vec3 p(3, 0, 0);
  EXPECT_FLOAT_EQ(TransformPoint(p, MultiplyMatrix4(scale, move)).x, 7);  // (3 * 2) + 1
  EXPECT_FLOAT_EQ(TransformPoint(p, MultiplyMatrix4(move, scale)).x, 8);  // (3 + 1) * 2
  Matrix4 m = scale;
  const Matrix4 returned = PostMultiplyMatrix4(m, move);
  // The product is both stored in m and returned. Element 12 stays 1 because the scale acts first;
  // the other order would give 2.
  EXPECT_FLOAT_EQ(m[12], 1);
  EXPECT_FLOAT_EQ(returned[12], 1);
  // A default matrix is not the identity: every point goes to the origin, element 15 unread.
  const Vec3 origin = TransformPoint(Vec3(4, 5, 6), Matrix4());
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
  EXPECT_EQ(origin.z, 0);
  EXPECT_EQ(MatrixStackNode().previous, nullptr);
  EXPECT_EQ(MatrixStackNode().matrix[15], 1.0f);
}

TEST(VectorMath, MinorKeepsTheOrderOfRowsAndColumns) {
  Matrix4 m;
  for (int k = 0; k < 16; ++k) m[k] = static_cast<float>(k);
  Matrix4 minor;
  MatrixMinor(minor, 1, 2, 4, m);
  const float expected[9] = {0, 1, 3, 8, 9, 11, 12, 13, 15};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(minor[4 * r + c], expected[3 * r + c]) << r << c;
  // Singular block: the output is left as it was.
  Matrix4 untouched;
  untouched[0] = 42;
  // Rows rising by a constant step make the determinant 0. InvertMatrix4 answers a singular block
  // with the identity, while this variant writes nothing.
  InvertMatrixInto(untouched, m, 4);
  EXPECT_EQ(untouched[0], 42);
}

TEST(VectorMath, BlockSizesOutsideTheStorage) {
  Matrix4 m = kIdentityMatrix;
  m[0] = 4;
  Matrix4 out = kIdentityMatrix;
  InvertMatrixInto(out, m, 1);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(MatrixDeterminant(m, 9), 4.0f);  // read as the whole 4 x 4 block
  Matrix4 inverse = InvertMatrix4(m, 9);
  EXPECT_FLOAT_EQ(inverse[0], 0.25f);
}
