/*
 * Turns a control net into surface points, tangents and normals. BuildSurfaceGrid pads the net,
 * ComputePatchCoefficients converts the 4 x 4 windows of that grid to polynomials, and
 * EvalPatchOffsetPoint and EvalPatchFrame evaluate these through EvaluateAt. TessellateSurface
 * starts from the padded grid instead and forms its own coefficients, or runs curves through the
 * grid when a level is below 1; LatticeNormals then works on the derivative lattices it returns.
 */
#include "kernel/surface.h"

#include <cmath>

#include "kernel/bspline.h"
#include "kernel/kernel_arrays.h"

namespace {

// Splits a net parameter into a patch index in [0, n) and the parameter within it. A closed direction
// wraps by whole multiples of n (for ordinary values this equals adding or subtracting n until the
// index is in range); an open one keeps the first or last patch and extrapolates. Non-finite values
// give patch 0 (or the clamped end) and a non-finite fraction, which flows into the result.
void SplitParameter(double t, int32_t n, int32_t closed, int32_t& index, double& fraction) {
  // NaN must leave before the casts below: converting it to an integer is undefined.
  if (std::isnan(t)) {
    index = 0;
    fraction = t;
    return;
  }
  const double lower = std::floor(t);
  const double count = static_cast<double>(n);
  if (lower >= 0.0 && lower < count) {
    index = static_cast<int32_t>(lower);
    fraction = t - lower;
    return;
  }
  if (closed == 0 || std::isinf(t)) {
    // With n = 4, t = 4 gives patch 3 and fraction 1, the far end of the last patch; t = -0.5
    // gives patch 0 and fraction -0.5. Infinite t lands here even when closed, as it cannot be
    // wrapped.
    index = lower < 0.0 ? 0 : n - 1;
    fraction = t - static_cast<double>(index);
    return;
  }
  // fmod keeps the sign of lower, hence the correction: for t = -0.25 and n = 4, lower is -1,
  // wrapped goes from -1 to 3, shifted is 3.75 and the fraction 0.75.
  double wrapped = std::fmod(lower, count);
  if (wrapped < 0.0) wrapped += count;
  if (wrapped >= count) wrapped = 0.0;
  index = static_cast<int32_t>(wrapped);
  if (std::fabs(lower) < 4503599627370496.0) {  // 2^52: the shift is exact
    const double shifted = t + (wrapped - lower);
    fraction = shifted - wrapped;
  } else {
    fraction = t - lower;
  }
}

struct SurfaceSample {
  Vec3 point;
  Vec3 su;
  Vec3 sv;
};

// Sums the 16 coefficients weighted by u^a v^b, with one factor differentiated for su and sv. The
// sums run in double and are rounded to float once, at the end. Without wantDerivatives su and sv
// come back zero.
SurfaceSample EvaluatePatch(const Vec3* c, double fu, float fv, bool wantDerivatives) {
  const double U[4] = {1.0, fu, fu * fu, fu * fu * fu};
  const double dU[4] = {0.0, 1.0, 2.0 * fu, 3.0 * fu * fu};
  const float V[4] = {1.0f, fv, fv * fv, fv * fv * fv};
  const float dV[4] = {0.0f, 1.0f, 2.0f * fv, 3.0f * fv * fv};
  double p[3] = {0, 0, 0}, du[3] = {0, 0, 0}, dv[3] = {0, 0, 0};
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) {
      const Vec3& q = c[a * 4 + b];
      const double w = U[a] * V[b];
      p[0] += w * q.x;
      p[1] += w * q.y;
      p[2] += w * q.z;
      if (wantDerivatives) {
        const double wu = dU[a] * V[b];
        const double wv = U[a] * dV[b];
        du[0] += wu * q.x;
        du[1] += wu * q.y;
        du[2] += wu * q.z;
        dv[0] += wv * q.x;
        dv[1] += wv * q.y;
        dv[2] += wv * q.z;
      }
    }
  }
  SurfaceSample s;
  s.point = Vec3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
  s.su = Vec3(static_cast<float>(du[0]), static_cast<float>(du[1]), static_cast<float>(du[2]));
  s.sv = Vec3(static_cast<float>(dv[0]), static_cast<float>(dv[1]), static_cast<float>(dv[2]));
  return s;
}

// nU and nV may be smaller than the stored patch counts, and it is they that set where a parameter
// wraps or clamps; larger ones would index past the data and are refused. On false the sample is
// left as it was.
bool EvaluateAt(const PatchCoefficients& coefficients, int32_t nU, int32_t nV, double u, double v,
                int32_t uClosed, int32_t vClosed, SurfaceSample& sample) {
  if (coefficients.empty() || nU < 1 || nV < 1 || nU > coefficients.patchRows ||
      nV > coefficients.patchCols) {
    return false;
  }
  int32_t iu = 0, iv = 0;
  double fu = 0.0, fv = 0.0;
  SplitParameter(u, nU, uClosed, iu, fu);
  SplitParameter(v, nV, vClosed, iv, fv);
  sample = EvaluatePatch(coefficients.Patch(iu, iv), fu, static_cast<float>(fv), true);
  return true;
}

// Mirrors b through a: a = 3, b = 1 gives 5. As the pad G0 = 2 P0 - P1 it makes a uniform cubic
// B-spline start at P0, since (G0 + 4 P0 + P1) / 6 = P0.
Vec3 Twice(Vec3 a, Vec3 b) { return SubtractVec3(Vec3TimesScalar(a, 2.0f), b); }

}  // namespace

// For 5 rows, an open direction padded at both ends gives 7 grid rows and 4 patches, a closed one
// 8 rows and 5 patches, and one free at both ends 5 rows and 2 patches. The old grid is released
// before the net is read, so net must not point into it.
void BuildSurfaceGrid(const Vec3* net, int32_t rows, int32_t cols, int32_t uStartFree, int32_t uEndFree,
                      int32_t uClosed, int32_t vStartFree, int32_t vEndFree, int32_t vClosed,
                      std::unique_ptr<Vec3[]>& grid, int32_t& nR, int32_t& nC) {
  grid.reset();
  nR = 0;
  nC = 0;
  if (net == nullptr || rows < 1 || cols < 1) return;
  int32_t padStartU = uStartFree == 0 ? 1 : 0, padEndU = uEndFree == 0 ? 1 : 0;
  int32_t padStartV = vStartFree == 0 ? 1 : 0, padEndV = vEndFree == 0 ? 1 : 0;
  if (uClosed != 0) padStartU = 1, padEndU = 2;
  if (vClosed != 0) padStartV = 1, padEndV = 2;
  grid = AllocateKernelArray<Vec3>((static_cast<int64_t>(rows) + 3) * (static_cast<int64_t>(cols) + 3));
  if (!grid) return;
  const int32_t R = padStartU + rows + padEndU;
  const int32_t C = padStartV + cols + padEndV;
  auto P = [&](int32_t r, int32_t c) { return net[static_cast<int64_t>(r) * cols + c]; };
  auto G = [&](int32_t r, int32_t c) -> Vec3& { return grid[static_cast<int64_t>(r) * C + c]; };
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t gr = r + padStartU;
    for (int32_t c = 0; c < cols; ++c) G(gr, c + padStartV) = P(r, c);
    if (padStartV == 1) {
      G(gr, 0) = vClosed != 0 ? P(r, cols - 1) : (cols > 1 ? Twice(P(r, 0), P(r, 1)) : P(r, 0));
    }
    if (padEndV == 1) {
      G(gr, C - 1) = cols > 1 ? Twice(P(r, cols - 1), P(r, cols - 2)) : P(r, cols - 1);
    } else if (padEndV == 2) {
      G(gr, C - 2) = P(r, 0);
      G(gr, C - 1) = P(r, 1 % cols);
    }
  }
  // Must follow the v pads: it runs over all C columns, so the corners are built from columns that
  // are already padded. In the closed case grid row rows holds the last net row, shifted down by
  // the one pad.
  if (padStartU == 1) {
    for (int32_t c = 0; c < C; ++c) {
      G(0, c) = uClosed != 0 ? G(rows, c) : (rows > 1 ? Twice(G(1, c), G(2, c)) : G(1, c));
    }
  }
  if (padEndU == 1) {
    for (int32_t c = 0; c < C; ++c) {
      G(R - 1, c) = rows > 1 ? Twice(G(R - 2, c), G(R - 3, c)) : G(R - 2, c);
    }
  } else if (padEndU == 2) {
    for (int32_t c = 0; c < C; ++c) {
      // With a single net row R is 4, so row 2 has to be written here before the next line copies
      // it to row 3.
      G(R - 2, c) = G(1, c);
      G(R - 1, c) = G(2, c);
    }
  }
  nR = R;
  nC = C;
}

// Patch (pi, pj) takes grid rows pi to pi + 3 and columns pj to pj + 3, so neighbouring windows
// overlap in three lines.
void ComputePatchCoefficients(const Matrix4& a, const Matrix4& bv, PatchCoefficients& coefficients,
                              const Vec3* grid, int32_t nR, int32_t nC) {
  // Cleared first, with the counts set only once the array exists, so an early return leaves
  // empty() true and both counts 0.
  coefficients = PatchCoefficients();
  if (grid == nullptr || nR < 4 || nC < 4) return;
  const int64_t patches = static_cast<int64_t>(nR - 3) * (nC - 3);
  coefficients.data = AllocateKernelArray<Vec3>(patches * 16);
  if (!coefficients.data) return;
  coefficients.patchRows = nR - 3;
  coefficients.patchCols = nC - 3;
  float weight[4][4][4][4];  // [a][b][r][c] = A[a][r] Bv[b][c]
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) weight[i][j][r][c] = a[4 * i + r] * bv[4 * j + c];
  for (int32_t pi = 0; pi < nR - 3; ++pi) {
    for (int32_t pj = 0; pj < nC - 3; ++pj) {
      Vec3* out = coefficients.data.get() + (static_cast<int64_t>(pi) * (nC - 3) + pj) * 16;
      for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
          Vec3 sum;
          for (int r = 0; r < 4; ++r) {
            const Vec3* row = grid + static_cast<int64_t>(pi + r) * nC + pj;
            for (int c = 0; c < 4; ++c) {
              const float w = weight[i][j][r][c];
              sum.x += row[c].x * w;
              sum.y += row[c].y * w;
              sum.z += row[c].z * w;
            }
          }
          // A sum that PointsDiffer does not tell from the origin is stored as exact zero.
          if (!PointsDiffer(sum, Vec3())) sum = Vec3();
          out[i * 4 + j] = sum;
        }
      }
    }
  }
}

// Positive d moves to the side su x sv points to, so exchanging u and v would flip the offset. A
// refused evaluation returns a default Vec3.
Vec3 EvalPatchOffsetPoint(const PatchCoefficients& coefficients, int32_t nU, int32_t nV, double u,
                          double v, double d, int32_t uClosed, int32_t vClosed) {
  SurfaceSample s;
  if (!EvaluateAt(coefficients, nU, nV, u, v, uClosed, vClosed, s)) return Vec3();
  const Vec3 n = CrossVec3(s.su, s.sv).Normalized();
  return Vec3(static_cast<float>(s.point.x + n.x * d), static_cast<float>(s.point.y + n.y * d),
              static_cast<float>(s.point.z + n.z * d));
}

// Where the tangents are not degenerate, both choices give row 0 x row 1 = row 2. Only the tangent
// chosen by vFirst is followed exactly; the other in-plane row is made perpendicular to it, even
// where su and sv are not. A refused evaluation returns the identity.
Matrix4 EvalPatchFrame(const PatchCoefficients& coefficients, int32_t nU, int32_t nV, double u, double v,
                       int32_t vFirst, int32_t uClosed, int32_t vClosed) {
  Matrix4 frame = kIdentityMatrix;
  SurfaceSample s;
  if (!EvaluateAt(coefficients, nU, nV, u, v, uClosed, vClosed, s)) return frame;
  const Vec3 n = CrossVec3(s.su, s.sv).Normalized();
  Vec3 row0, row1;
  if (vFirst == 0) {
    row0 = s.su.Normalized();
    row1 = CrossVec3(n, row0);
  } else {
    row1 = s.sv.Normalized();
    row0 = CrossVec3(row1, n);
  }
  const Vec3 rowsOut[4] = {row0, row1, n, s.point};
  for (int r = 0; r < 4; ++r) {
    frame[4 * r] = rowsOut[r].x;
    frame[4 * r + 1] = rowsOut[r].y;
    frame[4 * r + 2] = rowsOut[r].z;
  }
  return frame;
}

namespace {

// Samples the lattice patch by patch. Along a lattice row u is fixed, so the u sums of each patch
// (sum over a of U[a] C(a, b), and of dU[a] C(a, b)) are formed once per patch and row; each sample
// then costs four terms per sum.
void TessellatePatches(Vec3* points, Vec3* su, Vec3* sv, int32_t outRows, int32_t outCols, int32_t levelU,
                       int32_t levelV, const PatchCoefficients& coefficients) {
  const bool derivatives = su != nullptr && sv != nullptr;
  const int32_t lastPatchRow = coefficients.patchRows - 1;
  const int32_t lastPatchCol = coefficients.patchCols - 1;
  for (int32_t i = 0; i < outRows; ++i) {
    int32_t p = i / levelU;
    double u = static_cast<double>(i) / levelU - p;
    // The last row would fall one patch too far, so it becomes the end of the last patch: with 2
    // patches and levelU 4, i = 8 gives p = 2 and is moved to p = 1, u = 1.
    if (i == outRows - 1) p = lastPatchRow, u = 1.0;
    const double U[4] = {1.0, u, u * u, u * u * u};
    const double dU[4] = {0.0, 1.0, 2.0 * u, 3.0 * u * u};
    // -1 matches no patch, so the first sample of each row rebuilds the sums, which depend on that
    // row's u.
    int32_t currentQ = -1;
    double rowPoint[4][3] = {}, rowDu[4][3] = {};
    for (int32_t j = 0; j < outCols; ++j) {
      int32_t q = j / levelV;
      float v = static_cast<float>(static_cast<double>(j) / levelV - q);
      if (j == outCols - 1) q = lastPatchCol, v = 1.0f;
      if (q != currentQ) {
        currentQ = q;
        const Vec3* c = coefficients.Patch(p, q);
        for (int b = 0; b < 4; ++b) {
          double sp[3] = {0, 0, 0}, sd[3] = {0, 0, 0};
          for (int a = 0; a < 4; ++a) {
            const Vec3& k = c[a * 4 + b];
            sp[0] += U[a] * k.x;
            sp[1] += U[a] * k.y;
            sp[2] += U[a] * k.z;
            sd[0] += dU[a] * k.x;
            sd[1] += dU[a] * k.y;
            sd[2] += dU[a] * k.z;
          }
          for (int x = 0; x < 3; ++x) rowPoint[b][x] = sp[x], rowDu[b][x] = sd[x];
        }
      }
      const double V[4] = {1.0, v, static_cast<double>(v * v), static_cast<double>(v * v * v)};
      const double dV[4] = {0.0, 1.0, static_cast<double>(2.0f * v), static_cast<double>(3.0f * v * v)};
      const int64_t k = static_cast<int64_t>(i) * outCols + j;
      double pt[3] = {0, 0, 0};
      for (int b = 0; b < 4; ++b)
        for (int x = 0; x < 3; ++x) pt[x] += V[b] * rowPoint[b][x];
      points[k] = Vec3(static_cast<float>(pt[0]), static_cast<float>(pt[1]), static_cast<float>(pt[2]));
      if (derivatives) {
        // The v derivative needs no sums of its own: it reuses the point sums with differentiated
        // v powers.
        double du[3] = {0, 0, 0}, dv[3] = {0, 0, 0};
        for (int b = 0; b < 4; ++b) {
          for (int x = 0; x < 3; ++x) {
            du[x] += V[b] * rowDu[b][x];
            dv[x] += dV[b] * rowPoint[b][x];
          }
        }
        su[k] = Vec3(static_cast<float>(du[0]), static_cast<float>(du[1]), static_cast<float>(du[2]));
        sv[k] = Vec3(static_cast<float>(dv[0]), static_cast<float>(dv[1]), static_cast<float>(dv[2]));
      }
    }
  }
}

}  // namespace

// With both levels at least 1 this evaluates the patches; otherwise it fills a working lattice one
// point wider on each side than the result and takes differences in it. Results are built in local
// arrays and moved out last, so a failed allocation leaves the outputs empty.
void TessellateSurface(const Matrix4& basis, const Vec3* grid, int32_t nR, int32_t nC,
                       std::unique_ptr<Vec3[]>& points, std::unique_ptr<Vec3[]>& su,
                       std::unique_ptr<Vec3[]>& sv, int32_t& outRows, int32_t& outCols, int32_t levelU,
                       int32_t levelV, bool wantDerivatives) {
  if (grid == nullptr || nR < 4 || nC < 4) return;
  points.reset();
  su.reset();
  sv.reset();
  outRows = 0;
  outCols = 0;

  if (levelU >= 1 && levelV >= 1) {
    // Neighbouring patches share their border samples, hence the single + 1: 7 grid rows at levelU
    // 4 give 4 * 4 + 1 = 17.
    const int64_t rows64 = static_cast<int64_t>(nR - 3) * levelU + 1;
    const int64_t cols64 = static_cast<int64_t>(nC - 3) * levelV + 1;
    // Each count is checked before their product is formed: two counts past 2^31 would overflow it.
    if (rows64 > INT32_MAX || cols64 > INT32_MAX || !KernelArrayFits(rows64 * cols64, sizeof(Vec3))) {
      return;
    }
    PatchCoefficients coefficients;
    ComputePatchCoefficients(basis, basis, coefficients, grid, nR, nC);
    if (coefficients.empty()) return;
    const int64_t total = rows64 * cols64;
    std::unique_ptr<Vec3[]> p = AllocateKernelArray<Vec3>(total), du, dv;
    if (wantDerivatives) {
      du = AllocateKernelArray<Vec3>(total);
      dv = AllocateKernelArray<Vec3>(total);
    }
    if (!p || (wantDerivatives && (!du || !dv))) return;
    TessellatePatches(p.get(), du.get(), dv.get(), static_cast<int32_t>(rows64), static_cast<int32_t>(cols64),
                      levelU, levelV, coefficients);
    points = std::move(p);
    su = std::move(du);
    sv = std::move(dv);
    outRows = static_cast<int32_t>(rows64);
    outCols = static_cast<int32_t>(cols64);
    return;
  }

  // A level below 1 shows the control net in that direction; the other is evaluated as curves.
  if (levelU < 1) levelU = 1;
  if (levelV < 1) levelV = 1;
  // The + 3 is the closing sample plus one border line on each side. At levelU 1 the count equals
  // nR, so working rows and grid rows share their index.
  const int64_t wRows64 = static_cast<int64_t>(nR - 3) * levelU + 3;
  const int64_t wCols64 = static_cast<int64_t>(nC - 3) * levelV + 3;
  if (wRows64 > INT32_MAX || wCols64 > INT32_MAX || !KernelArrayFits(wRows64 * wCols64, sizeof(Vec3))) {
    return;
  }
  const int32_t wRows = static_cast<int32_t>(wRows64), wCols = static_cast<int32_t>(wCols64);
  const int32_t oRows = wRows - 2, oCols = wCols - 2;
  std::unique_ptr<Vec3[]> work = AllocateKernelArray<Vec3>(wRows64 * wCols64);
  std::unique_ptr<Vec3[]> p = AllocateKernelArray<Vec3>(static_cast<int64_t>(oRows) * oCols), du, dv;
  if (wantDerivatives) {
    du = AllocateKernelArray<Vec3>(static_cast<int64_t>(oRows) * oCols);
    dv = AllocateKernelArray<Vec3>(static_cast<int64_t>(oRows) * oCols);
  }
  if (!work || !p || (wantDerivatives && (!du || !dv))) return;
  auto W = [&](int32_t r, int32_t c) -> Vec3& { return work[static_cast<int64_t>(r) * wCols + c]; };
  auto Gd = [&](int32_t r, int32_t c) { return grid[static_cast<int64_t>(r) * nC + c]; };

  // At least one level is 1 from here on. With both at 1 only the interior is copied, and the
  // border derivatives below read the grid instead.
  if (levelU == 1 && levelV == 1) {
    for (int32_t r = 1; r <= nR - 2; ++r)
      for (int32_t c = 1; c <= nC - 2; ++c) W(r, c) = Gd(r, c);
  } else if (levelU == 1) {
    for (int32_t r = 0; r < nR; ++r) {
      std::unique_ptr<Vec3[]> curve;
      int32_t count = 0;
      // All nR rows are run, the pads included, so the differences in u find neighbours at the
      // first and last output rows; columns 0 and wCols - 1 stay unfilled.
      ComputeCurvePoints(grid + static_cast<int64_t>(r) * nC, nC, curve, count, levelV);
      for (int32_t c = 0; c < count && c + 1 < wCols; ++c) W(r, c + 1) = curve[c];
    }
  } else {
    std::unique_ptr<Vec3[]> column = AllocateKernelArray<Vec3>(nR);
    if (!column) return;
    for (int32_t c = 0; c < nC; ++c) {
      for (int32_t r = 0; r < nR; ++r) column[r] = Gd(r, c);
      std::unique_ptr<Vec3[]> curve;
      int32_t count = 0;
      ComputeCurvePoints(column.get(), nR, curve, count, levelU);
      for (int32_t r = 0; r < count && r + 1 < wRows; ++r) W(r + 1, c) = curve[r];
    }
  }

  for (int32_t i = 0; i < oRows; ++i)
    for (int32_t j = 0; j < oCols; ++j) p[static_cast<int64_t>(i) * oCols + j] = W(i + 1, j + 1);

  if (wantDerivatives) {
    auto Su = [&](int32_t i, int32_t j) -> Vec3& { return du[static_cast<int64_t>(i) * oCols + j]; };
    auto Sv = [&](int32_t i, int32_t j) -> Vec3& { return dv[static_cast<int64_t>(i) * oCols + j]; };
    // The central difference spans two steps of 1 / level: at levelU 4 that is half a span, so the
    // difference is multiplied by 2.
    const float halfU = 0.5f * static_cast<float>(levelU), halfV = 0.5f * static_cast<float>(levelV);
    // Covers the border samples too, where W may be unfilled; those values are replaced below, so
    // this pass has to come first.
    for (int32_t i = 0; i < oRows; ++i) {
      for (int32_t j = 0; j < oCols; ++j) {
        Su(i, j) = Vec3TimesScalar(SubtractVec3(W(i + 2, j + 1), W(i, j + 1)), halfU);
        Sv(i, j) = Vec3TimesScalar(SubtractVec3(W(i + 1, j + 2), W(i + 1, j)), halfV);
      }
    }
    auto half = [](Vec3 a, Vec3 b) { return Vec3TimesScalar(SubtractVec3(a, b), 0.5f); };
    // Border derivatives where the working lattice has no neighbour: from the grid in a direction
    // that shows the control net, else from the curve points.
    const bool gridColumns = levelU == 1;
    const bool gridRows = !(levelU == 1 && levelV > 1);
    for (int32_t i = 0; i < oRows; ++i) {
      if (gridColumns) {
        // For a uniform cubic B-spline the derivative at a span's start is exactly (G2 - G0) / 2
        // and at its end (G3 - G1) / 2, hence the plain half without a level factor.
        Sv(i, 0) = half(Gd(i + 1, 2), Gd(i + 1, 0));
        Sv(i, oCols - 1) = half(Gd(i + 1, nC - 1), Gd(i + 1, nC - 3));
      } else {
        Sv(i, 0) = half(W(i + 1, 2), W(i + 1, 0));
        Sv(i, oCols - 1) = half(W(i + 1, oCols + 1), W(i + 1, oCols - 1));
      }
    }
    for (int32_t j = 0; j < oCols; ++j) {
      if (gridRows) {
        Su(0, j) = half(Gd(2, j + 1), Gd(0, j + 1));
        Su(oRows - 1, j) = half(Gd(nR - 1, j + 1), Gd(nR - 3, j + 1));
      } else {
        Su(0, j) = half(W(2, j + 1), W(0, j + 1));
        Su(oRows - 1, j) = half(W(oRows + 1, j + 1), W(oRows - 1, j + 1));
      }
    }
  }
  points = std::move(p);
  su = std::move(du);
  sv = std::move(dv);
  outRows = oRows;
  outCols = oCols;
}

// Pairs su and sv entry by entry, so both must hold outRows x outCols vectors. A lattice
// tessellated without derivatives has null arrays and gives null back.
std::unique_ptr<Vec3[]> LatticeNormals(const Vec3* su, const Vec3* sv, int32_t outRows, int32_t outCols) {
  if (su == nullptr || sv == nullptr || outRows < 1 || outCols < 1) return nullptr;
  const int64_t total = static_cast<int64_t>(outRows) * outCols;
  std::unique_ptr<Vec3[]> normals = AllocateKernelArray<Vec3>(total);
  if (!normals) return nullptr;
  for (int64_t k = 0; k < total; ++k) normals[k] = CrossVec3(su[k], sv[k]).Normalized();
  return normals;
}
