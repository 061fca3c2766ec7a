// Vectors and 4x4 matrices of the geometry kernel.
//
// Points are row vectors: p' = p x M. Rows 0 to 2 of a matrix are the images of the x, y and z axes,
// row 3 (elements 12 to 14) the translation; element 11 is a perspective coefficient.
#pragma once

#include <cmath>
#include <cstdint>

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  Vec3() = default;
  Vec3(float px, float py, float pz) : x(px), y(py), z(pz) {}

  // The unit vector in the same direction; a vector whose squared length is 1e-10 or less (or NaN)
  // comes back unchanged.
  Vec3 Normalized() const;
};

// Normalized and CrossVec3 are inline: the shaded frame calls them for every sample of every surface.
inline Vec3 Vec3::Normalized() const {
  float sum = x * x + y * y + z * z;
  if (!(sum > 1e-10f)) return *this;
  float inv = 1.0f / std::sqrt(sum);
  return Vec3(x * inv, y * inv, z * inv);
}

struct Matrix4 {
  // Elements 0 to 14 are zero and element 15 is one: this is not the identity.
  float m[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f};

  Matrix4() = default;
  float& operator[](int k) { return m[k]; }
  float operator[](int k) const { return m[k]; }

  // Determinant of the upper-left n x n block.
  float Determinant(int n) const;
};

// The shared identity frame.
extern const Matrix4 kIdentityMatrix;

struct MatrixStackNode {
  MatrixStackNode* previous = nullptr;  // set by the caller that pushes the node
  Matrix4 matrix;
  MatrixStackNode() {}
};

// The small vector operations are inline: the renderer steps and shades with them per pixel.
inline Vec3 AddVec3(Vec3 a, Vec3 b) { return Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vec3 SubtractVec3(Vec3 a, Vec3 b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vec3 Vec3TimesScalar(Vec3 v, float s) { return Vec3(v.x * s, v.y * s, v.z * s); }
inline Vec3 ScalarTimesVec3(float s, Vec3 v) { return Vec3TimesScalar(v, s); }
inline Vec3 DivideVec3(Vec3 v, float s) { return Vec3TimesScalar(v, 1.0f / s); }
inline Vec3 NegateVec3(Vec3 v) { return Vec3(-v.x, -v.y, -v.z); }
inline Vec3 CrossVec3(Vec3 a, Vec3 b) {
  return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline Vec3 AddToVec3(Vec3& a, Vec3 b) { return a = AddVec3(a, b); }
inline Vec3 SubtractFromVec3(Vec3& a, Vec3 b) { return a = SubtractVec3(a, b); }
bool EqualVec3(Vec3 a, Vec3 b);
// The move by v (row vectors: the identity with v in row 3).
Matrix4 TranslationMatrix(Vec3 v);
// The rotation by `angle` (radians) about world axis i (0 to 2), for row vectors; cosine and sine in
// double, stored in single precision.
Matrix4 AxisRotationMatrix(double angle, int i);
// Rotation by radians: about z first, then y, then x (points are row vectors).
Matrix4 EulerRotation(float ax, float ay, float az);
inline float DotVec3(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// True when no coordinate is infinite or not a number.
inline bool IsFiniteVec3(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// True when the points differ by 0.0001 or more in some coordinate, or a difference is not a number.
bool PointsDiffer(float x1, float y1, float z1, float x2, float y2, float z2);
inline bool PointsDiffer(Vec3 a, Vec3 b) { return PointsDiffer(a.x, a.y, a.z, b.x, b.y, b.z); }

// A coordinate of a point by axis index (0 x, 1 y, anything else z).
inline float& PointAxis(Vec3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
inline float PointAxis(const Vec3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

Matrix4 MultiplyMatrix4(const Matrix4& a, const Matrix4& b);
Matrix4 PostMultiplyMatrix4(Matrix4& m, const Matrix4& n);
// Inline: the wire frames and the scene builds transform millions of points.
inline Vec3 TransformPoint(Vec3 p, const Matrix4& m) {
  float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
  if (m[11] != 0.0f || std::isnan(m[11])) {
    float f = 1.0f / ((m[11] - z) * m[11] + 1.0f);
    x *= f;
    y *= f;
    z *= f;
  }
  return Vec3(x, y, z);
}
Vec3 TransformPointInPlace(Vec3& p, const Matrix4& m);
void MatrixMinor(Matrix4& out, int skipRow, int skipColumn, int n, const Matrix4& m);
float MatrixDeterminant(const Matrix4& m, int n);
void InvertMatrixInto(Matrix4& out, const Matrix4& m, int n);
Matrix4 InvertMatrix4(const Matrix4& m, int n);
