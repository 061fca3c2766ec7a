/*
 * Builds and combines 4x4 matrices for row-vector points and compares points within a tolerance.
 * Products are formed in a fresh matrix, and the rotation builders start from the shared identity
 * and fill in cosines and sines. Inversion rests on the determinant, which in turn recurses
 * through ever smaller minors.
 */
#include "kernel/vector_math.h"

#include <cmath>

namespace {
Matrix4 MakeIdentity() {
  Matrix4 m;
  m[0] = m[5] = m[10] = m[15] = 1.0f;
  return m;
}
}  // namespace

// Filled by a function call at program start, so a static initialiser in another source file must
// not count on it being ready.
const Matrix4 kIdentityMatrix = MakeIdentity();

// Closeness does not chain: x values 0, 0.00006 and 0.00012 match pairwise in sequence, yet the
// first and last differ.
bool EqualVec3(Vec3 a, Vec3 b) {
  // Written so that a NaN difference compares as different.
  return std::fabs(a.x - b.x) < 0.0001f && std::fabs(a.y - b.y) < 0.0001f &&
         std::fabs(a.z - b.z) < 0.0001f;
}


bool PointsDiffer(float x1, float y1, float z1, float x2, float y2, float z2) {
  return !(std::fabs(x1 - x2) < 0.0001f && std::fabs(y1 - y2) < 0.0001f && std::fabs(z1 - z2) < 0.0001f);
}

Matrix4 MultiplyMatrix4(const Matrix4& a, const Matrix4& b) {
  Matrix4 c;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      c[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] +
                     a[4 * i + 3] * b[12 + j];
    }
  }
  return c;
}

// The product is complete in a local matrix before m is overwritten, so m can be both operand and
// result.
Matrix4 PostMultiplyMatrix4(Matrix4& m, const Matrix4& n) {
  m = MultiplyMatrix4(m, n);
  return m;
}

Vec3 TransformPointInPlace(Vec3& p, const Matrix4& m) { return p = TransformPoint(p, m); }

void MatrixMinor(Matrix4& out, int skipRow, int skipColumn, int n, const Matrix4& m) {
  if (n > 4) n = 4;  // the storage holds at most a 4 x 4 block
  int r = 0;
  for (int i = 0; i < n; ++i) {
    if (i == skipRow) continue;
    int c = 0;
    for (int j = 0; j < n; ++j) {
      if (j == skipColumn) continue;
      // Rows keep a stride of 4 whatever n is, so the minor can go straight back into
      // MatrixDeterminant.
      out[4 * r + c] = m[4 * i + j];
      ++c;
    }
    ++r;
  }
}

float MatrixDeterminant(const Matrix4& m, int n) {
  if (n > 4) n = 4;
  if (n <= 1) return m[0];
  if (n == 2) return m[5] * m[0] - m[4] * m[1];
  float sum = 0.0f;
  // Expands along column 0, with signs alternating from plus at row 0.
  for (int i = 0; i < n; ++i) {
    Matrix4 minor;
    MatrixMinor(minor, i, 0, n, m);
    float term = m[4 * i] * MatrixDeterminant(minor, n - 1);
    sum += (i % 2 == 0) ? term : -term;
  }
  return sum;
}

float Matrix4::Determinant(int n) const { return MatrixDeterminant(*this, n); }

void InvertMatrixInto(Matrix4& out, const Matrix4& m, int n) {
  if (n > 4) n = 4;
  float det = MatrixDeterminant(m, n);
  // A determinant near zero or NaN leaves out untouched. The limit is absolute: a uniform 3 x 3
  // scale of 0.0004 gives 6.4e-11 and counts as singular.
  if (!(std::fabs(det) > 1e-10f)) return;
  if (n <= 1) {  // the cofactor of a 1 x 1 block is 1
    out[0] = 1.0f / det;
    return;
  }
  // m is read again for each cofactor, so for n above 1 out must be a different matrix.
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      Matrix4 minor;
      MatrixMinor(minor, i, j, n, m);
      float cofactor = MatrixDeterminant(minor, n - 1);
      if ((i + j) % 2 != 0) cofactor = -cofactor;
      // Swapped indices transpose the cofactors: the one for row 0, column 1 lands in element 4.
      out[4 * j + i] = cofactor / det;
    }
  }
}

Matrix4 InvertMatrix4(const Matrix4& m, int n) {
  // Stays the result when the block is singular; with n = 3, row 3 stays that of the identity, so
  // no translation is carried over.
  Matrix4 out = kIdentityMatrix;
  InvertMatrixInto(out, m, n);
  return out;
}

Matrix4 TranslationMatrix(Vec3 v) {
  Matrix4 t = kIdentityMatrix;
  t[12] = v.x;
  t[13] = v.y;
  t[14] = v.z;
  return t;
}

Matrix4 AxisRotationMatrix(double angle, int i) {
  Matrix4 r = kIdentityMatrix;
  // The cyclic order fixes the sign: i = 2 gives j = 0, k = 1, so sine lands in element 1, as in
  // EulerRotation.
  const int j = (i + 1) % 3;
  const int k = (i + 2) % 3;
  const float c = static_cast<float>(std::cos(angle));
  const float s = static_cast<float>(std::sin(angle));
  r[5 * j] = c;
  r[5 * k] = c;
  r[4 * j + k] = s;
  r[4 * k + j] = -s;
  return r;
}

Matrix4 EulerRotation(float ax, float ay, float az) {
  Matrix4 r = kIdentityMatrix;
  if (az != 0.0f) {
    const float c = std::cos(az), s = std::sin(az);
    r[0] = c;
    r[5] = c;
    r[1] = s;
    r[4] = -s;
  }
  if (ay != 0.0f) {
    Matrix4 y = kIdentityMatrix;
    const float c = std::cos(ay), s = std::sin(ay);
    y[0] = c;
    y[10] = c;
    y[8] = s;
    y[2] = -s;
    // Multiplying on the right makes this turn act after the ones already in r.
    r = MultiplyMatrix4(r, y);
  }
  if (ax != 0.0f) {
    Matrix4 x = kIdentityMatrix;
    const float c = std::cos(ax), s = std::sin(ax);
    x[5] = c;
    x[10] = c;
    x[6] = s;
    x[9] = -s;
    r = MultiplyMatrix4(r, x);
  }
  return r;
}
