#include "exchange/iges_surface_form.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "kernel/kernel_arrays.h"

namespace {

// Degrees above this are refused: every evaluation costs the square of the degree.
constexpr int64_t kMaxRefitDegree = 10;
// The finest refit, in spans of a direction; and the finest exact conversion.
constexpr int64_t kMaxRefitSpans = 64;
constexpr int64_t kMaxExactSpans = 4096;
// Knots within this share of a grid step of a grid point lie on it.
constexpr double kGridTolerance = 1e-5;
// The most points a conversion holds at a time.
constexpr int64_t kMaxConversionPoints = int64_t{1} << 22;

struct Xyz {
  double x = 0, y = 0, z = 0;
};

Xyz operator+(Xyz a, Xyz b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Xyz operator*(double k, Xyz a) { return {k * a.x, k * a.y, k * a.z}; }
double Distance(Xyz a, Xyz b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

// One direction of the entity: degree p, n control points, n + p + 1 knots, the domain [a, b].
struct Direction {
  int64_t p = 0;
  int64_t n = 0;
  const std::vector<double>* knots = nullptr;
  double a = 0, b = 0;

  double Knot(int64_t i) const { return (*knots)[static_cast<size_t>(i)]; }

  bool Valid() const {
    if (p < 1 || n < p + 1 || static_cast<int64_t>(knots->size()) != n + p + 1) return false;
    for (int64_t i = 1; i < n + p + 1; ++i)
      if (!(Knot(i) >= Knot(i - 1))) return false;
    if (!(Knot(p) < Knot(n))) return false;
    // A knot inside the domain repeated more than p times breaks the surface apart.
    for (int64_t i = p + 1, run = 1; i < n; ++i) {
      run = Knot(i) == Knot(i - 1) ? run + 1 : 1;
      if (run > p) return false;
    }
    return true;
  }

  // The knot span of t: the k in [p, n - 1] with t_k <= t < t_k+1 (the last non-empty one at b).
  int64_t Span(double t) const {
    if (t >= b) {
      int64_t k = n - 1;
      while (k > p && Knot(k) >= b) --k;
      return k;
    }
    const auto first = knots->begin() + p, last = knots->begin() + n;
    const int64_t k = (std::upper_bound(first, last, t) - knots->begin()) - 1;
    return std::clamp<int64_t>(k, p, n - 1);
  }

  // The p + 1 basis functions that are not zero at t in span k (those of points k - p to k).
  void Basis(int64_t k, double t, double* out) const {
    double left[kMaxRefitDegree + 2], right[kMaxRefitDegree + 2];
    out[0] = 1.0;
    for (int64_t j = 1; j <= p; ++j) {
      left[j] = t - Knot(k + 1 - j);
      right[j] = Knot(k + j) - t;
      double saved = 0.0;
      for (int64_t r = 0; r < j; ++r) {
        const double denominator = right[r + 1] + left[j - r];
        const double temp = denominator != 0 ? out[r] / denominator : 0.0;
        out[r] = saved + right[r + 1] * temp;
        saved = left[j - r] * temp;
      }
      out[j] = saved;
    }
  }
};

Direction MakeDirection(int64_t p, int64_t upper, const std::vector<double>& knots) {
  Direction d;
  d.p = p;
  d.n = upper + 1;
  d.knots = &knots;
  if (d.Valid()) {
    d.a = d.Knot(p);
    d.b = d.Knot(d.n);
  }
  return d;
}

// The spans of the entity's own knots inside its domain.
int64_t EntitySpans(const Direction& d) {
  int64_t spans = 0;
  for (int64_t i = d.p + 1; i <= d.n; ++i) spans += d.Knot(i) > d.Knot(i - 1);
  return spans;
}

// The number of even spans whose grid holds every knot of the domain, for a cubic whose inner knots
// are single (so that it is twice continuously differentiable everywhere); 0 when there is none.
int64_t GridSpans(const Direction& d) {
  if (d.p != 3) return 0;
  std::vector<double> breaks = {d.a};
  for (int64_t i = d.p + 1; i < d.n; ++i) {
    if (d.Knot(i) == d.Knot(i - 1)) return 0;  // a repeated inner knot
    breaks.push_back(d.Knot(i));
  }
  breaks.push_back(d.b);
  double gap = d.b - d.a;
  for (size_t i = 1; i < breaks.size(); ++i) gap = std::min(gap, breaks[i] - breaks[i - 1]);
  for (int divisor = 1; divisor <= 8; ++divisor) {
    const double step = gap / divisor;
    const double spans = std::round((d.b - d.a) / step);
    if (spans > kMaxExactSpans) return 0;
    bool onGrid = true;
    for (double x : breaks) {
      const double r = (x - d.a) / ((d.b - d.a) / spans);
      onGrid = onGrid && std::fabs(r - std::round(r)) <= kGridTolerance;
    }
    if (onGrid) return static_cast<int64_t>(spans);
  }
  return 0;
}

// One control point of the uniform form as a combination of the entity's points first ... first + 3.
struct WindowRow {
  int64_t first = 0;
  std::array<double, 4> w{};
};

// The uniform cubic over `spans` even spans of the domain that is exactly the entity's cubic in this
// direction, as spans + 3 rows. Each span's polynomial is sampled at four places, which gives its
// Bezier points; the two inner ones fix the span's middle B-spline points, the ends the outer ones.
std::vector<WindowRow> ExactRows(const Direction& d, int64_t spans) {
  std::vector<WindowRow> rows(static_cast<size_t>(spans + 3));
  const double step = (d.b - d.a) / static_cast<double>(spans);
  for (int64_t i = 0; i < spans; ++i) {
    const double start = d.a + step * static_cast<double>(i);
    const int64_t k = d.Span(start + 0.5 * step);
    std::array<std::array<double, 4>, 4> v{};  // the basis at s = 0, 1/3, 2/3, 1
    for (int s = 0; s < 4; ++s) d.Basis(k, start + step * s / 3.0, v[static_cast<size_t>(s)].data());
    std::array<double, 4> b0{}, b1{}, b2{}, b3{};
    for (int m = 0; m < 4; ++m) {
      const double r1 = 27 * v[1][m] - 8 * v[0][m] - v[3][m], r2 = 27 * v[2][m] - v[0][m] - 8 * v[3][m];
      b0[m] = v[0][m];
      b1[m] = (2 * r1 - r2) / 18;
      b2[m] = (2 * r2 - r1) / 18;
      b3[m] = v[3][m];
    }
    std::array<double, 4> q1{}, q2{};
    for (int m = 0; m < 4; ++m) {
      q1[m] = 2 * b1[m] - b2[m];
      q2[m] = 2 * b2[m] - b1[m];
    }
    const int64_t first = k - 3;
    rows[static_cast<size_t>(i + 1)] = {first, q1};
    if (i == 0) {
      WindowRow r{first, {}};
      for (int m = 0; m < 4; ++m) r.w[m] = 6 * b0[m] - 4 * q1[m] - q2[m];
      rows[0] = r;
    }
    if (i == spans - 1) {
      rows[static_cast<size_t>(spans + 1)] = {first, q2};
      WindowRow r{first, {}};
      for (int m = 0; m < 4; ++m) r.w[m] = 6 * b3[m] - q1[m] - 4 * q2[m];
      rows[static_cast<size_t>(spans + 2)] = r;
    }
  }
  return rows;
}

// A net of rows x cols points, row-major.
struct Net {
  int64_t rows = 0, cols = 0;
  std::vector<Xyz> p;
  Xyz& At(int64_t r, int64_t c) { return p[static_cast<size_t>(r * cols + c)]; }
  const Xyz& At(int64_t r, int64_t c) const { return p[static_cast<size_t>(r * cols + c)]; }
};

Net ApplyToRows(const std::vector<WindowRow>& rows, const Net& in) {
  Net out{static_cast<int64_t>(rows.size()), in.cols, {}};
  out.p.resize(static_cast<size_t>(out.rows * out.cols));
  for (int64_t r = 0; r < out.rows; ++r)
    for (int64_t c = 0; c < in.cols; ++c) {
      Xyz sum;
      const WindowRow& row = rows[static_cast<size_t>(r)];
      for (int m = 0; m < 4; ++m) sum = sum + row.w[static_cast<size_t>(m)] * in.At(row.first + m, c);
      out.At(r, c) = sum;
    }
  return out;
}

Net Transposed(const Net& in) {
  Net out{in.cols, in.rows, std::vector<Xyz>(in.p.size())};
  for (int64_t r = 0; r < in.rows; ++r)
    for (int64_t c = 0; c < in.cols; ++c) out.At(c, r) = in.At(r, c);
  return out;
}

// The uniform cubic basis at s in [0, 1] of one span.
std::array<double, 4> UniformBasis(double s) {
  const double t = 1 - s;
  return {t * t * t / 6, (3 * s * s * s - 6 * s * s + 4) / 6, (-3 * s * s * s + 3 * s * s + 3 * s + 1) / 6, s * s * s / 6};
}

// Our surface of a free-ended uniform net at the fractions (fu, fv) of its two domains.
Xyz OurPoint(const Net& net, double fu, double fv) {
  const int64_t su = net.rows - 3, sv = net.cols - 3;
  const double u = fu * static_cast<double>(su), v = fv * static_cast<double>(sv);
  const int64_t i = std::clamp<int64_t>(static_cast<int64_t>(std::floor(u)), 0, su - 1);
  const int64_t j = std::clamp<int64_t>(static_cast<int64_t>(std::floor(v)), 0, sv - 1);
  const std::array<double, 4> bu = UniformBasis(u - static_cast<double>(i)), bv = UniformBasis(v - static_cast<double>(j));
  Xyz sum;
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) sum = sum + (bu[static_cast<size_t>(a)] * bv[static_cast<size_t>(b)]) * net.At(i + a, j + b);
  return sum;
}

class EntitySurface {
 public:
  EntitySurface(const IgesSplineSurface& e, const Direction& u, const Direction& v) : e_(e), u_(u), v_(v) {}

  // The entity's point at the fractions (fu, fv) of its two domains.
  Xyz At(double fu, double fv) const {
    const double tu = u_.a + fu * (u_.b - u_.a), tv = v_.a + fv * (v_.b - v_.a);
    const int64_t ku = u_.Span(tu), kv = v_.Span(tv);
    double nu[kMaxRefitDegree + 1], nv[kMaxRefitDegree + 1];
    u_.Basis(ku, tu, nu);
    v_.Basis(kv, tv, nv);
    Xyz sum;
    double weight = 0;
    for (int64_t a = 0; a <= u_.p; ++a)
      for (int64_t b = 0; b <= v_.p; ++b) {
        const size_t at = static_cast<size_t>((ku - u_.p + a) * (e_.k2 + 1) + (kv - v_.p + b));
        const double w = nu[a] * nv[b] * e_.weights[at];
        sum = sum + w * Xyz{e_.points[3 * at], e_.points[3 * at + 1], e_.points[3 * at + 2]};
        weight += w;
      }
    return (1.0 / weight) * sum;
  }

 private:
  const IgesSplineSurface& e_;
  const Direction& u_;
  const Direction& v_;
};

// The largest distance between our net's surface and the entity at a dense sample: every span of
// ours at four places and both ends, at most 129 places a direction.
double LargestDistance(const Net& net, const EntitySurface& entity) {
  auto places = [](int64_t spans) {
    const int64_t m = std::min<int64_t>(4 * spans, 128);
    std::vector<double> f = {0.0};
    for (int64_t i = 0; i < m; ++i) f.push_back((static_cast<double>(i) + 0.5) / static_cast<double>(m));
    f.push_back(1.0);
    return f;
  };
  double largest = 0;
  for (double fu : places(net.rows - 3))
    for (double fv : places(net.cols - 3)) largest = std::max(largest, Distance(OurPoint(net, fu, fv), entity.At(fu, fv)));
  return largest;
}

// The inverse of the interpolation matrix of a free-ended uniform cubic of `spans` spans at the
// places 0, 1/2, 1, 2, ..., spans - 1, spans - 1/2, spans (in spans; 0, 1/3, 2/3, 1 for one span),
// with the places as fractions of the domain.
bool InterpolationInverse(int64_t spans, std::vector<double>& inverse, std::vector<double>& fractions) {
  const int64_t n = spans + 3;
  fractions.clear();
  if (spans == 1) {
    fractions = {0.0, 1.0 / 3, 2.0 / 3, 1.0};
  } else {
    fractions.push_back(0);
    fractions.push_back(0.5);
    for (int64_t i = 1; i < spans; ++i) fractions.push_back(static_cast<double>(i));
    fractions.push_back(static_cast<double>(spans) - 0.5);
    fractions.push_back(static_cast<double>(spans));
  }
  std::vector<double> a(static_cast<size_t>(n * n), 0.0);
  inverse.assign(static_cast<size_t>(n * n), 0.0);
  for (int64_t j = 0; j < n; ++j) {
    const double x = fractions[static_cast<size_t>(j)];
    const int64_t span = std::clamp<int64_t>(static_cast<int64_t>(std::floor(x)), 0, spans - 1);
    const std::array<double, 4> b = UniformBasis(x - static_cast<double>(span));
    for (int m = 0; m < 4; ++m) a[static_cast<size_t>(j * n + span + m)] = b[static_cast<size_t>(m)];
    inverse[static_cast<size_t>(j * n + j)] = 1.0;
    fractions[static_cast<size_t>(j)] = x / static_cast<double>(spans);
  }
  // Gauss-Jordan with partial pivoting.
  for (int64_t c = 0; c < n; ++c) {
    int64_t pivot = c;
    for (int64_t r = c + 1; r < n; ++r)
      if (std::fabs(a[static_cast<size_t>(r * n + c)]) > std::fabs(a[static_cast<size_t>(pivot * n + c)])) pivot = r;
    if (std::fabs(a[static_cast<size_t>(pivot * n + c)]) < 1e-12) return false;
    for (int64_t k = 0; k < n; ++k) {
      std::swap(a[static_cast<size_t>(c * n + k)], a[static_cast<size_t>(pivot * n + k)]);
      std::swap(inverse[static_cast<size_t>(c * n + k)], inverse[static_cast<size_t>(pivot * n + k)]);
    }
    const double d = a[static_cast<size_t>(c * n + c)];
    for (int64_t k = 0; k < n; ++k) {
      a[static_cast<size_t>(c * n + k)] /= d;
      inverse[static_cast<size_t>(c * n + k)] /= d;
    }
    for (int64_t r = 0; r < n; ++r) {
      const double f = a[static_cast<size_t>(r * n + c)];
      if (r == c || f == 0) continue;
      for (int64_t k = 0; k < n; ++k) {
        a[static_cast<size_t>(r * n + k)] -= f * a[static_cast<size_t>(c * n + k)];
        inverse[static_cast<size_t>(r * n + k)] -= f * inverse[static_cast<size_t>(c * n + k)];
      }
    }
  }
  return true;
}

// The free-ended uniform net of su x sv spans that passes through the entity at the interpolation
// places of both directions.
bool Interpolate(const EntitySurface& entity, int64_t su, int64_t sv, Net& out) {
  std::vector<double> iu, iv, fu, fv;
  if (!InterpolationInverse(su, iu, fu) || !InterpolationInverse(sv, iv, fv)) return false;
  const int64_t nu = su + 3, nv = sv + 3;
  Net samples{nu, nv, std::vector<Xyz>(static_cast<size_t>(nu * nv))};
  for (int64_t r = 0; r < nu; ++r)
    for (int64_t c = 0; c < nv; ++c) samples.At(r, c) = entity.At(fu[static_cast<size_t>(r)], fv[static_cast<size_t>(c)]);
  Net half{nu, nv, std::vector<Xyz>(samples.p.size())};
  for (int64_t r = 0; r < nu; ++r)
    for (int64_t c = 0; c < nv; ++c) {
      Xyz sum;
      for (int64_t k = 0; k < nu; ++k) sum = sum + iu[static_cast<size_t>(r * nu + k)] * samples.At(k, c);
      half.At(r, c) = sum;
    }
  out = Net{nu, nv, std::vector<Xyz>(samples.p.size())};
  for (int64_t r = 0; r < nu; ++r)
    for (int64_t c = 0; c < nv; ++c) {
      Xyz sum;
      for (int64_t k = 0; k < nv; ++k) sum = sum + iv[static_cast<size_t>(c * nv + k)] * half.At(r, k);
      out.At(r, c) = sum;
    }
  return true;
}

// --- The forms of the net found, one direction (the rows) at a time.

bool RowsMatch(const IgesNet& net, int64_t r, const std::vector<Vec3>& expected) {
  for (int64_t c = 0; c < net.cols; ++c)
    if (!EqualVec3(net.points[static_cast<size_t>(r * net.cols + c)], expected[static_cast<size_t>(c)])) return false;
  return true;
}

std::vector<Vec3> Row(const IgesNet& net, int64_t r) {
  return std::vector<Vec3>(net.points.begin() + r * net.cols, net.points.begin() + (r + 1) * net.cols);
}

// The straight continuation 2 P(near) - P(far) of two rows.
std::vector<Vec3> Continuation(const IgesNet& net, int64_t nearRow, int64_t farRow) {
  std::vector<Vec3> out(static_cast<size_t>(net.cols));
  for (int64_t c = 0; c < net.cols; ++c) {
    const Vec3 a = net.points[static_cast<size_t>(nearRow * net.cols + c)], b = net.points[static_cast<size_t>(farRow * net.cols + c)];
    out[static_cast<size_t>(c)] = Vec3(2 * a.x - b.x, 2 * a.y - b.y, 2 * a.z - b.z);
  }
  return out;
}

void KeepRows(IgesNet& net, int64_t first, int64_t last) {
  std::vector<Vec3> kept(net.points.begin() + first * net.cols, net.points.begin() + (last + 1) * net.cols);
  net.points.swap(kept);
  net.rows = last - first + 1;
}

void ReadRowForms(IgesNet& net, int32_t& closed, int32_t& startFree, int32_t& endFree) {
  const int64_t R = net.rows;
  closed = 0;
  startFree = endFree = 1;
  if (R >= 6 && RowsMatch(net, 0, Row(net, R - 3)) && RowsMatch(net, 1, Row(net, R - 2)) &&
      RowsMatch(net, 2, Row(net, R - 1))) {
    closed = 1;
    startFree = endFree = 0;
    KeepRows(net, 1, R - 3);
    return;
  }
  if (R < 4) return;
  startFree = RowsMatch(net, 0, Continuation(net, 1, 2)) ? 0 : 1;
  endFree = RowsMatch(net, R - 1, Continuation(net, R - 2, R - 3)) ? 0 : 1;
  KeepRows(net, startFree ? 0 : 1, endFree ? R - 1 : R - 2);
}

bool ToOurSurface(const Net& found, UniformCubicSurface& out) {
  if (!KernelArrayFits(found.rows * found.cols, static_cast<int64_t>(sizeof(Vec3)))) return false;
  out.net.rows = found.rows;
  out.net.cols = found.cols;
  out.net.points.resize(found.p.size());
  for (size_t i = 0; i < found.p.size(); ++i) {
    out.net.points[i] = Vec3(static_cast<float>(found.p[i].x), static_cast<float>(found.p[i].y), static_cast<float>(found.p[i].z));
    if (!IsFiniteVec3(out.net.points[i])) return false;
  }
  ReadRowForms(out.net, out.uClosed, out.uStartFree, out.uEndFree);
  TransposeNet(out.net);
  ReadRowForms(out.net, out.vClosed, out.vStartFree, out.vEndFree);
  TransposeNet(out.net);
  return true;
}

}  // namespace

IgesSurfaceForm ConvertIgesSurface(const IgesSplineSurface& e, UniformCubicSurface& out) {
  if (!e.numbersRead) return IgesSurfaceForm::kNoSpline;
  const Direction u = MakeDirection(e.m1, e.k1, e.uKnots), v = MakeDirection(e.m2, e.k2, e.vKnots);
  if (!u.Valid() || !v.Valid()) return IgesSurfaceForm::kNoSpline;
  const int64_t count = (e.k1 + 1) * (e.k2 + 1);
  if (static_cast<int64_t>(e.weights.size()) != count || static_cast<int64_t>(e.points.size()) != 3 * count)
    return IgesSurfaceForm::kNoSpline;
  const auto [lightest, heaviest] = std::minmax_element(e.weights.begin(), e.weights.end());
  if (!(*lightest > 0)) return IgesSurfaceForm::kRefused;
  const bool rational = *heaviest - *lightest > 1e-12 * *heaviest;

  // A cubic without weights on an even grid of knots: exact.
  const int64_t gridU = rational ? 0 : GridSpans(u), gridV = rational ? 0 : GridSpans(v);
  if (gridU > 0 && gridV > 0 && (gridU + 3) * (e.k2 + 1) <= kMaxConversionPoints &&
      (gridU + 3) * (gridV + 3) <= kMaxConversionPoints) {
    Net net{e.k1 + 1, e.k2 + 1, std::vector<Xyz>(static_cast<size_t>(count))};
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) net.p[i] = {e.points[3 * i], e.points[3 * i + 1], e.points[3 * i + 2]};
    const Net converted = Transposed(ApplyToRows(ExactRows(v, gridV), Transposed(ApplyToRows(ExactRows(u, gridU), net))));
    return ToOurSurface(converted, out) ? IgesSurfaceForm::kConverted : IgesSurfaceForm::kRefused;
  }

  // Anything else: interpolated by finer and finer nets until one stays close enough.
  if (u.p > kMaxRefitDegree || v.p > kMaxRefitDegree) return IgesSurfaceForm::kRefused;
  const EntitySurface entity(e, u, v);
  // A polynomial direction of degree 3 or less may be met exactly on its own spans; others start
  // finer.
  auto firstSpans = [&](const Direction& d) {
    return rational || d.p > 3 ? std::clamp<int64_t>(2 * EntitySpans(d), 4, kMaxRefitSpans)
                               : std::clamp<int64_t>(EntitySpans(d), 1, kMaxRefitSpans);
  };
  int64_t su = firstSpans(u), sv = firstSpans(v);
  for (;;) {
    Net net;
    if (!Interpolate(entity, su, sv, net)) return IgesSurfaceForm::kRefused;
    if (LargestDistance(net, entity) <= kIgesRefitTolerance)
      return ToOurSurface(net, out) ? IgesSurfaceForm::kRefitted : IgesSurfaceForm::kRefused;
    if (su >= kMaxRefitSpans && sv >= kMaxRefitSpans) return IgesSurfaceForm::kRefused;
    su = std::min(2 * su, kMaxRefitSpans);
    sv = std::min(2 * sv, kMaxRefitSpans);
  }
}
