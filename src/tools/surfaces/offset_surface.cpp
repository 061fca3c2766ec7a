#include "tools/surfaces/offset_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "kernel/bspline.h"
#include "model/object_list.h"
#include "model/scene_object.h"
#include "model/surface_object.h"
#include "view/current_view.h"

namespace {

constexpr float kDistinct = 0.0001f;   // points this close in every coordinate count as one
constexpr float kVanishing = 0.0001f;  // a tangent this small in every component has no direction

bool Differs(Vec3 a, Vec3 b) {
  return std::fabs(a.x - b.x) >= kDistinct || std::fabs(a.y - b.y) >= kDistinct || std::fabs(a.z - b.z) >= kDistinct;
}

bool Vanishes(Vec3 v) {
  return std::fabs(v.x) < kVanishing && std::fabs(v.y) < kVanishing && std::fabs(v.z) < kVanishing;
}

// The next distinct point after position j of the n points read `stride` apart, wrapping past the end
// only when closed; j itself when there is none.
int NextDistinct(const Vec3* p, int n, int stride, int j, bool closed) {
  const Vec3 here = p[int64_t{j} * stride];
  for (int k = j + 1; k < n; ++k)
    if (Differs(p[int64_t{k} * stride], here)) return k;
  if (closed)
    for (int k = 0; k < j; ++k)
      if (Differs(p[int64_t{k} * stride], here)) return k;
  return j;
}

// Likewise the previous distinct point before position j.
int PreviousDistinct(const Vec3* p, int n, int stride, int j, bool closed) {
  const Vec3 here = p[int64_t{j} * stride];
  for (int k = j - 1; k >= 0; --k)
    if (Differs(p[int64_t{k} * stride], here)) return k;
  if (closed)
    for (int k = n - 1; k > j; --k)
      if (Differs(p[int64_t{k} * stride], here)) return k;
  return j;
}

bool SameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }

// The tangent at every position j of the n points read `stride` apart, into out[j * outStride]: the
// unit step to the next distinct point less the unit step to the previous one; past an end the search
// wraps only when closed, and a missing neighbour adds nothing. A point the same as its neighbour has
// the neighbour's next (or previous) distinct point, so a run of one repeated point is searched once,
// not once for each of its points.
void PolylineTangents(const Vec3* p, int n, int stride, bool closed, Vec3* out, int64_t outStride) {
  if (n < 1) return;
  std::vector<int> next(static_cast<size_t>(n)), previous(static_cast<size_t>(n));
  auto at = [&](int j) -> const Vec3& { return p[int64_t{j} * stride]; };
  for (int j = n - 1; j >= 0; --j) {
    const size_t k = static_cast<size_t>(j);
    if (j + 1 < n && SameBits(at(j), at(j + 1))) next[k] = next[k + 1] == j + 1 ? j : next[k + 1];
    else next[k] = NextDistinct(p, n, stride, j, closed);
  }
  for (int j = 0; j < n; ++j) {
    const size_t k = static_cast<size_t>(j);
    if (j > 0 && SameBits(at(j), at(j - 1))) previous[k] = previous[k - 1] == j - 1 ? j : previous[k - 1];
    else previous[k] = PreviousDistinct(p, n, stride, j, closed);
  }
  for (int j = 0; j < n; ++j) {
    const Vec3 here = at(j);
    const Vec3 ahead = SubtractVec3(at(next[static_cast<size_t>(j)]), here).Normalized();
    const Vec3 behind = SubtractVec3(at(previous[static_cast<size_t>(j)]), here).Normalized();
    out[int64_t{j} * outStride] = SubtractVec3(ahead, behind);
  }
}

// --- Fitting the moved net to the offset of the surface itself.

struct D3 {
  double x = 0, y = 0, z = 0;
};
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator*(double k, D3 a) { return {k * a.x, k * a.y, k * a.z}; }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(D3 a) { return std::sqrt(Dot(a, a)); }
D3 Cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
D3 ToD3(Vec3 v) { return {v.x, v.y, v.z}; }

// The samples of one direction of the net, `perSpan` to a span of its padded polygon: for each, the
// net points it depends on with their weights in the point and in its derivative. The padding is the
// surface's own (a wrap when closed, 2 P0 - P1 before a start that is not free, likewise after the
// end), and a direction of level 0 shows its control polygon, so the samples are points of the
// surface the kernel draws.
class DirectionSamples {
 public:
  static constexpr int kTerms = 8;  // four padded points, each of at most two net points

  DirectionSamples(int32_t n, int32_t startFree, int32_t endFree, int32_t closed, int32_t level, int32_t perSpan) {
    // Rows: the weights' coefficients of 1, t, t^2 and t^3.
    static const float kPolygon[16] = {0, 1, 0, 0, 0, -1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const float* basis = level >= 1 ? BsplineBasis.m : kPolygon;
    std::vector<std::pair<int32_t, int32_t>> padded;  // (a, b): 2 Pa - Pb, or Pa alone when a == b
    if (closed != 0) {
      padded.push_back({n - 1, n - 1});
      for (int32_t k = 0; k < n; ++k) padded.push_back({k, k});
      padded.push_back({0, 0});
      padded.push_back({1 % n, 1 % n});
    } else {
      if (startFree == 0) padded.push_back({0, n > 1 ? 1 : 0});
      for (int32_t k = 0; k < n; ++k) padded.push_back({k, k});
      if (endFree == 0) padded.push_back({n - 1, n > 1 ? n - 2 : n - 1});
    }
    const int32_t spans = static_cast<int32_t>(padded.size()) - 3;
    if (spans < 1 || perSpan < 1) return;
    count = spans * perSpan + (closed != 0 ? 0 : 1);
    index.assign(static_cast<size_t>(count) * kTerms, 0);
    weight.assign(index.size(), 0.0);
    slope.assign(index.size(), 0.0);
    for (int32_t s = 0; s < count; ++s) {
      const int32_t span = std::min(s / perSpan, spans - 1);
      const double t = static_cast<double>(s) / perSpan - span;
      const double powers[4] = {1, t, t * t, t * t * t};
      const double slopes[4] = {0, 1, 2 * t, 3 * t * t};
      for (int r = 0; r < 4; ++r) {
        double w = 0, dw = 0;
        for (int a = 0; a < 4; ++a) {
          w += powers[a] * basis[4 * a + r];
          dw += slopes[a] * basis[4 * a + r];
        }
        const auto [first, second] = padded[static_cast<size_t>(span + r)];
        const size_t at = static_cast<size_t>(s) * kTerms + 2 * r;
        const double k = first == second ? 1.0 : 2.0;
        index[at] = first;
        weight[at] = k * w;
        slope[at] = k * dw;
        index[at + 1] = second;
        weight[at + 1] = first == second ? 0.0 : -w;
        slope[at + 1] = first == second ? 0.0 : -dw;
      }
    }
  }

  int32_t count = 0;
  std::vector<int32_t> index;
  std::vector<double> weight, slope;
};

// The surface of a net at every sample of its two directions, as a linear map of the net's points
// (rows along u, columns along v), and the map's transpose.
class SampledSurface {
 public:
  SampledSurface(const DirectionSamples& u, const DirectionSamples& v, int32_t rows, int32_t cols)
      : u_(u), v_(v), rows_(rows), cols_(cols) {}

  int64_t Samples() const { return int64_t{u_.count} * v_.count; }

  // Points (or, with the derivative weights of one direction, derivatives) at the samples.
  std::vector<D3> Apply(const std::vector<D3>& net, bool uSlope = false, bool vSlope = false) const {
    const std::vector<double>& wu = uSlope ? u_.slope : u_.weight;
    const std::vector<double>& wv = vSlope ? v_.slope : v_.weight;
    std::vector<D3> along(static_cast<size_t>(rows_) * v_.count);
    for (int32_t i = 0; i < rows_; ++i)
      for (int32_t s = 0; s < v_.count; ++s) {
        D3 sum;
        for (int k = 0; k < DirectionSamples::kTerms; ++k) {
          const size_t at = static_cast<size_t>(s) * DirectionSamples::kTerms + k;
          if (wv[at] != 0) sum = sum + wv[at] * net[static_cast<size_t>(i) * cols_ + v_.index[at]];
        }
        along[static_cast<size_t>(i) * v_.count + s] = sum;
      }
    std::vector<D3> out(static_cast<size_t>(Samples()));
    for (int32_t s = 0; s < u_.count; ++s)
      for (int k = 0; k < DirectionSamples::kTerms; ++k) {
        const size_t at = static_cast<size_t>(s) * DirectionSamples::kTerms + k;
        if (wu[at] == 0) continue;
        const D3* from = &along[static_cast<size_t>(u_.index[at]) * v_.count];
        D3* to = &out[static_cast<size_t>(s) * v_.count];
        for (int32_t t = 0; t < v_.count; ++t) to[t] = to[t] + wu[at] * from[t];
      }
    return out;
  }

  std::vector<D3> Transpose(const std::vector<D3>& samples) const {
    std::vector<D3> along(static_cast<size_t>(rows_) * v_.count);
    for (int32_t s = 0; s < u_.count; ++s)
      for (int k = 0; k < DirectionSamples::kTerms; ++k) {
        const size_t at = static_cast<size_t>(s) * DirectionSamples::kTerms + k;
        if (u_.weight[at] == 0) continue;
        const D3* from = &samples[static_cast<size_t>(s) * v_.count];
        D3* to = &along[static_cast<size_t>(u_.index[at]) * v_.count];
        for (int32_t t = 0; t < v_.count; ++t) to[t] = to[t] + u_.weight[at] * from[t];
      }
    std::vector<D3> net(static_cast<size_t>(rows_) * cols_);
    for (int32_t i = 0; i < rows_; ++i)
      for (int32_t s = 0; s < v_.count; ++s)
        for (int k = 0; k < DirectionSamples::kTerms; ++k) {
          const size_t at = static_cast<size_t>(s) * DirectionSamples::kTerms + k;
          if (v_.weight[at] == 0) continue;
          D3& to = net[static_cast<size_t>(i) * cols_ + v_.index[at]];
          to = to + v_.weight[at] * along[static_cast<size_t>(i) * v_.count + s];
        }
    return net;
  }

 private:
  const DirectionSamples& u_;
  const DirectionSamples& v_;
  int32_t rows_, cols_;
};

// Control points that coincide with a neighbour along a row or a column (a pole, an apex, a doubled
// point) form one group: they move as one, so the copy keeps its poles and apexes.
std::vector<int32_t> CoincidentGroups(const Vec3* points, int rows, int cols, int uClosed, int vClosed,
                                      int32_t& groups) {
  std::vector<int32_t> parent(static_cast<size_t>(rows) * cols);
  std::iota(parent.begin(), parent.end(), 0);
  auto root = [&](int32_t k) {
    while (parent[static_cast<size_t>(k)] != k) k = parent[static_cast<size_t>(k)] = parent[static_cast<size_t>(parent[static_cast<size_t>(k)])];
    return k;
  };
  auto join = [&](int32_t a, int32_t b) {
    if (!Differs(points[a], points[b])) parent[static_cast<size_t>(root(a))] = root(b);
  };
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const int32_t at = i * cols + j;
      if (j + 1 < cols || (vClosed != 0 && cols > 1)) join(at, i * cols + (j + 1) % cols);
      if (i + 1 < rows || (uClosed != 0 && rows > 1)) join(at, ((i + 1) % rows) * cols + j);
    }
  std::vector<int32_t> group(parent.size(), -1), number(parent.size(), -1);
  groups = 0;
  for (size_t k = 0; k < parent.size(); ++k) {
    const int32_t r = root(static_cast<int32_t>(k));
    if (number[static_cast<size_t>(r)] < 0) number[static_cast<size_t>(r)] = groups++;
    group[k] = number[static_cast<size_t>(r)];
  }
  return group;
}

// The unit normal of the surface at every sample, Su x Sv. Where a derivative vanishes (a pole, an
// apex, a row of coincident points) the surface's normal there is its limit, taken with the
// derivative of the nearest sample beside it along the other direction, at most `reach` samples
// away; where none is found the normal stays zero and the sample stays where it is.
std::vector<D3> SampleNormals(const std::vector<D3>& su, const std::vector<D3>& sv, int32_t uCount, int32_t vCount,
                              int32_t reach, double vanishing) {
  auto at = [&](int32_t a, int32_t b) { return static_cast<size_t>(a) * vCount + b; };
  std::vector<D3> normals(su.size());
  for (int32_t a = 0; a < uCount; ++a)
    for (int32_t b = 0; b < vCount; ++b) {
      D3 du = su[at(a, b)], dv = sv[at(a, b)];
      for (int32_t k = 1; Length(du) <= vanishing && k <= reach && k < vCount; ++k)
        du = su[at(a, b >= k ? b - k : b + k < vCount ? b + k : b)];
      for (int32_t k = 1; Length(dv) <= vanishing && k <= reach && k < uCount; ++k)
        dv = sv[at(a >= k ? a - k : a + k < uCount ? a + k : a, b)];
      const D3 n = Cross(du, dv);
      const double length = Length(n);
      if (length > vanishing * vanishing) normals[at(a, b)] = (1.0 / length) * n;
    }
  return normals;
}

// Samples per span for the fit: dense enough to hold the surface between its knots, held to a
// number of samples that a large net can still afford (whose spans are short: down to its knots).
constexpr int32_t kFitSamplesPerSpan = 8;
constexpr int64_t kFitMaxSamples = 100000;
constexpr int kFitMaxIterations = 30;
// The fit stops once every sample lies within this part of the tolerance.
constexpr double kFitWithin = 0.25;

}  // namespace

bool CorrectOffsetNet(const Vec3* points, const OffsetNetShape& shape, float d, std::vector<Vec3>& moved) {
  const int rows = shape.rows, cols = shape.cols;
  const size_t count = static_cast<size_t>(rows) * cols;
  if (d == 0 || rows < 1 || cols < 1 || moved.size() != count) return false;
  const int64_t spans = (int64_t{rows} + 2) * (int64_t{cols} + 2);
  int32_t perSpan = kFitSamplesPerSpan;
  while (perSpan > 1 && spans * perSpan * perSpan > kFitMaxSamples) --perSpan;
  // A net too large to sample keeps the moved points as they are.
  if (spans * perSpan * perSpan > kFitMaxSamples) return false;
  const DirectionSamples u(rows, shape.uStartFree, shape.uEndFree, shape.uClosed, shape.uLevel, perSpan);
  const DirectionSamples v(cols, shape.vStartFree, shape.vEndFree, shape.vClosed, shape.vLevel, perSpan);
  if (u.count == 0 || v.count == 0) return false;
  const SampledSurface surface(u, v, rows, cols);

  std::vector<D3> source(count);
  double extent = 0;
  for (size_t k = 0; k < count; ++k) {
    source[k] = ToD3(points[k]);
    extent = std::max(extent, Length(source[k] - source[0]));
  }
  if (extent == 0) return false;
  const std::vector<D3> sourcePoints = surface.Apply(source);
  const std::vector<D3> normals = SampleNormals(surface.Apply(source, true, false), surface.Apply(source, false, true),
                                                u.count, v.count, perSpan, 1e-7 * extent);
  // A net without a normal anywhere (all its rows single points, say) keeps the moved points.
  if (std::all_of(normals.begin(), normals.end(), [](D3 n) { return Dot(n, n) == 0; })) return false;
  std::vector<D3> target(sourcePoints.size());
  for (size_t k = 0; k < target.size(); ++k) target[k] = sourcePoints[k] + static_cast<double>(d) * normals[k];

  // The unknowns: one point per group of coincident control points, starting from the mean of the
  // group's moved points.
  int32_t groups = 0;
  const std::vector<int32_t> group = CoincidentGroups(points, rows, cols, shape.uClosed, shape.vClosed, groups);
  std::vector<D3> start(static_cast<size_t>(groups));
  std::vector<int32_t> members(static_cast<size_t>(groups), 0);
  for (size_t k = 0; k < count; ++k) {
    start[static_cast<size_t>(group[k])] = start[static_cast<size_t>(group[k])] + ToD3(moved[k]);
    ++members[static_cast<size_t>(group[k])];
  }
  for (size_t g = 0; g < start.size(); ++g) start[g] = (1.0 / members[g]) * start[g];
  auto expand = [&](const std::vector<D3>& values) {
    std::vector<D3> net(count);
    for (size_t k = 0; k < count; ++k) net[k] = values[static_cast<size_t>(group[k])];
    return net;
  };
  auto gather = [&](const std::vector<D3>& net) {
    std::vector<D3> values(static_cast<size_t>(groups));
    for (size_t k = 0; k < count; ++k) values[static_cast<size_t>(group[k])] = values[static_cast<size_t>(group[k])] + net[k];
    return values;
  };
  auto dot = [](const std::vector<D3>& a, const std::vector<D3>& b) {
    double sum = 0;
    for (size_t k = 0; k < a.size(); ++k) sum += Dot(a[k], b[k]);
    return sum;
  };
  auto largest = [](const std::vector<D3>& a) {
    double most = 0;
    for (const D3& e : a) most = std::max(most, Length(e));
    return most;
  };

  // Least squares of the surface of the net against the offset samples (conjugate gradients on the
  // normal equations), from the moved net.
  const double tolerance = std::max(0.01 * std::fabs(d), 0.005);
  std::vector<D3> residual = surface.Apply(expand(start));
  for (size_t k = 0; k < residual.size(); ++k) residual[k] = target[k] - residual[k];
  std::vector<double> worst = {largest(residual)};
  if (worst.back() <= kFitWithin * tolerance) return false;
  std::vector<D3> correction(static_cast<size_t>(groups));
  std::vector<D3> gradient = gather(surface.Transpose(residual));
  std::vector<D3> direction = gradient;
  double gamma = dot(gradient, gradient);
  const double firstGamma = gamma;
  for (int iteration = 0; iteration < kFitMaxIterations && gamma > 1e-16 * firstGamma; ++iteration) {
    const std::vector<D3> step = surface.Apply(expand(direction));
    const double stepLength = dot(step, step);
    if (!(stepLength > 0)) break;
    const double alpha = gamma / stepLength;
    for (size_t g = 0; g < correction.size(); ++g) correction[g] = correction[g] + alpha * direction[g];
    for (size_t k = 0; k < residual.size(); ++k) residual[k] = residual[k] - alpha * step[k];
    // Done once every sample is well within the tolerance, or when three steps gained less than 1 %.
    worst.push_back(largest(residual));
    if (worst.back() <= kFitWithin * tolerance) break;
    if (worst.size() > 3 && worst.back() > 0.99 * worst[worst.size() - 4]) break;
    gradient = gather(surface.Transpose(residual));
    const double next = dot(gradient, gradient);
    for (size_t g = 0; g < direction.size(); ++g) direction[g] = gradient[g] + (next / gamma) * direction[g];
    gamma = next;
  }
  const std::vector<D3> fitted = expand(start);
  for (size_t k = 0; k < count; ++k) {
    const D3 p = fitted[k] + correction[static_cast<size_t>(group[k])];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  }
  for (size_t k = 0; k < count; ++k) {
    const D3 p = fitted[k] + correction[static_cast<size_t>(group[k])];
    moved[k] = Vec3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
  }
  return true;
}

std::vector<Vec3> OffsetNetPoints(const Vec3* points, int rows, int cols, int uClosed, int vClosed, float d) {
  const int64_t count = int64_t{rows} * cols;
  std::vector<Vec3> tu(static_cast<size_t>(count)), tv(static_cast<size_t>(count));
  for (int i = 0; i < rows; ++i)
    PolylineTangents(points + int64_t{i} * cols, cols, 1, vClosed != 0, tv.data() + int64_t{i} * cols, 1);
  for (int j = 0; j < cols; ++j) PolylineTangents(points + j, rows, cols, uClosed != 0, tu.data() + j, cols);
  std::vector<Vec3> moved(static_cast<size_t>(count));
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const int64_t at = int64_t{i} * cols + j;
      Vec3 a = tu[static_cast<size_t>(at)], b = tv[static_cast<size_t>(at)];
      if (Vanishes(a)) {
        // The column tangent of a neighbouring column, where there is one; else the zero stays.
        if (j > 0)
          a = tu[static_cast<size_t>(at - 1)];
        else if (cols > 1)
          a = tu[static_cast<size_t>(at + 1)];
      } else if (Vanishes(b) && rows > 1) {
        b = tv[static_cast<size_t>(i > 0 ? at - cols : at + cols)];
      }
      const Vec3 n = CrossVec3(a, b).Normalized();
      const Vec3 p = points[at];
      moved[static_cast<size_t>(at)] = Vec3(p.x + d * n.x, p.y + d * n.y, p.z + d * n.z);
    }
  return moved;
}

void OffsetSurfaces(float radius, int side) {
  for (CSurfaceObject* surface : PickedObjectsOf<CSurfaceObject>(kTypeSurface)) {
    const int rows = surface->rows, cols = surface->cols;
    const int64_t count = int64_t{rows} * cols;
    if (rows <= 0 || cols <= 0 || count > surface->pointCount()) continue;
    float d = static_cast<float>(surface->normalSign) * radius;
    if (side == -1) d = -d;
    const OffsetNetShape shape{rows,
                               cols,
                               surface->uClosed,
                               surface->vClosed,
                               surface->uStartFree,
                               surface->uEndFree,
                               surface->vStartFree,
                               surface->vEndFree,
                               surface->uLevel,
                               surface->vLevel};
    std::vector<Vec3> moved =
        OffsetNetPoints(surface->points.data(), rows, cols, surface->uClosed, surface->vClosed, d);
    std::vector<Vec3> mirrored;
    if (side == 0) {
      mirrored.resize(moved.size());
      for (size_t k = 0; k < moved.size(); ++k) {
        const Vec3 p = surface->points[static_cast<int64_t>(k)], q = moved[k];
        mirrored[k] = Vec3(2 * p.x - q.x, 2 * p.y - q.y, 2 * p.z - q.z);
      }
      CorrectOffsetNet(surface->points.data(), shape, -d, mirrored);
    }
    CorrectOffsetNet(surface->points.data(), shape, d, moved);
    for (const std::vector<Vec3>* net : {static_cast<const std::vector<Vec3>*>(&moved), static_cast<const std::vector<Vec3>*>(&mirrored)}) {
      if (net->empty()) continue;
      auto* copy = static_cast<CSurfaceObject*>(AddObjectCopy(surface));
      if (copy) copy->SetPoints(count, net->data());
    }
  }
  RedrawAllViews();
}
