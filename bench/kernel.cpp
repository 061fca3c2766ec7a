// Speed of the geometry kernel's hot paths: surface tessellation, triangulation and polyline frames.
// ORVANITE_BENCH_SHORT=1 uses small sizes (the triangulation shapes at 1,000 and 10,000 points; the
// full run adds 100,000).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_support.h"
#include "kernel/bspline.h"
#include "kernel/polyline_frames.h"
#include "kernel/surface.h"
#include "kernel/triangulate.h"
#include "support/polygon_shapes.h"

namespace {

using bench_support::ShortRun;

// Times TessellateSurface alone: the control net and the grid built from it are made once, before
// the loop. range(0) is the number of net points a side and range(1) the level, used for both
// directions.
void BM_TessellateSurface(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const int32_t level = static_cast<int32_t>(state.range(1));
  std::vector<Vec3> net;
  for (int32_t r = 0; r < n; ++r)
    for (int32_t c = 0; c < n; ++c)
      net.emplace_back(static_cast<float>(r), static_cast<float>(c), std::sin(0.3f * r) * std::cos(0.2f * c));
  std::unique_ptr<Vec3[]> grid;
  int32_t nR = 0, nC = 0;
  BuildSurfaceGrid(net.data(), n, n, 0, 0, 0, 0, 0, 0, grid, nR, nC);
  int64_t samples = 0;
  for (auto _ : state) {
    // Declared inside the loop, so each pass starts with empty pointers and freeing the previous
    // results counts in the measured time.
    std::unique_ptr<Vec3[]> points, su, sv;
    int32_t rows = 0, cols = 0;
    TessellateSurface(BsplineBasis, grid.get(), nR, nC, points, su, sv, rows, cols, level, level, true);
    benchmark::DoNotOptimize(points.get());
    // Widened before the multiplication, so the product is formed in 64 bits.
    samples += static_cast<int64_t>(rows) * cols;
  }
  // kIsRate divides the sum by the elapsed time, so the total over all passes is what belongs
  // here, not a mean per pass.
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}

// A wavy ring with a hole: many reflex corners, so the ear search has work to do.
void BM_TriangulatePolygons(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  std::vector<Vec3> outline, hole;
  for (int32_t i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    // One wave per eight points, but at least three: n = 100 gives 12 waves, n = 1000 gives 125.
    // The radius stays between 8.5 and 11.5, so the outline never reaches the hole of radius 3.
    const double r = 10 + 1.5 * std::sin(a * (n / 8 > 3 ? n / 8 : 3));
    outline.emplace_back(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), 0.0f);
  }
  // A tenth of the outline's points, with a floor of 3 so that the hole is still a polygon: n =
  // 100 gives 10.
  const int32_t holePoints = n / 10 > 3 ? n / 10 : 3;
  for (int32_t i = 0; i < holePoints; ++i) {
    // The minus sign runs the hole clockwise, against the counter-clockwise outline.
    const double a = -2 * M_PI * i / holePoints;
    hole.emplace_back(static_cast<float>(3 * std::cos(a)), static_cast<float>(3 * std::sin(a)), 0.0f);
  }
  const int32_t counts[2] = {n, holePoints};
  // Borrowed pointers into the two vectors, which must not grow from here on. The order matches
  // counts: outline first, then hole.
  const Vec3* contours[2] = {outline.data(), hole.data()};
  int64_t triangles = 0;
  for (auto _ : state) {
    TriangulatePolygons(2, counts, contours,
                        [&](float, float, float, float, float, float, float, float, float) { ++triangles; });
  }
  benchmark::DoNotOptimize(triangles);
  state.counters["points"] = n + holePoints;
  state.SetComplexityN(n);
}

// One region of the shared test shapes, triangulated whole; the fit over the sizes shows how the time
// grows with the number of points.
template <polygon_shapes::Region (*Make)(int)>
void BM_TriangulateShape(benchmark::State& state) {
  const std::vector<std::vector<Vec3>> contours =
      polygon_shapes::ToContours(Make(static_cast<int>(state.range(0))));
  std::vector<int32_t> counts;
  // Points into the buffers that contours owns; contours is const and outlives the loop, so the
  // pointers stay valid.
  std::vector<const Vec3*> points;
  int64_t total = 0;
  for (const std::vector<Vec3>& c : contours) {
    counts.push_back(static_cast<int32_t>(c.size()));
    points.push_back(c.data());
    total += static_cast<int64_t>(c.size());
  }
  int64_t triangles = 0;
  for (auto _ : state) {
    TriangulatePolygons(static_cast<int32_t>(contours.size()), counts.data(), points.data(),
                        [&](float, float, float, float, float, float, float, float, float) { ++triangles; });
  }
  benchmark::DoNotOptimize(triangles);
  state.counters["points"] = static_cast<double>(total);
  // The fit uses the points really in the contours, holes included, rather than the size that was
  // asked for.
  state.SetComplexityN(total);
}

// Make must be a function of type Region(int); default arguments are not part of a function's
// type, so this wrapper pins the call to a single argument.
polygon_shapes::Region RandomShape(int n) { return polygon_shapes::RandomRegion(n); }

// The path is a slowly rising helix of radius 10 with 0.01 radian between points: 10,000 points
// make about 16 turns and climb about 5 units. The section is a unit circle of 8 points in the z =
// 0 plane.
void BM_PolylineFrames(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  std::vector<Vec3> path;
  for (int32_t i = 0; i < n; ++i) {
    const float t = 0.01f * static_cast<float>(i);
    path.emplace_back(std::cos(t) * 10, std::sin(t) * 10, 0.05f * t);
  }
  const int32_t cols = 8;
  std::vector<Vec3> section;
  for (int32_t c = 0; c < cols; ++c) {
    const double a = 2 * M_PI * c / cols;
    section.emplace_back(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.0f);
  }
  Matrix4 reference = kIdentityMatrix;
  for (auto _ : state) {
    // The net is refilled with one copy of the section per path point, and the global reference
    // frame is set again, so nothing a pass leaves in either reaches the next one. The pause keeps
    // this refill (80,000 points at n = 10,000) out of the time.
    state.PauseTiming();
    std::vector<Vec3> net;
    net.reserve(static_cast<size_t>(n) * cols);
    for (int32_t r = 0; r < n; ++r) net.insert(net.end(), section.begin(), section.end());
    g_referenceFrame = reference;
    state.ResumeTiming();
    PolylineFrames(cols, n, 0, net.data(), path.data());
    benchmark::DoNotOptimize(net.data());
  }
  // An item is a path point, not a net point, so the rate does not count the 8 columns.
  state.SetItemsProcessed(state.iterations() * n);
}

// The pair is read back as range(0), the net side, and range(1), the level; keep that order.
void TessellationSizes(benchmark::internal::Benchmark* b) {
  ShortRun() ? b->Args({8, 2}) : b->Args({40, 8});
}
void TriangulationSizes(benchmark::internal::Benchmark* b) {
  if (ShortRun()) {
    b->Arg(100);
  } else {
    b->Arg(100)->Arg(1000)->Arg(10000);
  }
}
// Even the short run keeps two sizes, because the complexity fit needs more than one.
void ShapeSizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000);
  if (!ShortRun()) b->Arg(100000);
}
void FrameSizes(benchmark::internal::Benchmark* b) { b->Arg(ShortRun() ? 100 : 10000); }

}  // namespace

// Apply calls the size function during static initialisation, so the choice between short and full
// sizes is made before main starts.
BENCHMARK(BM_TessellateSurface)->Apply(TessellationSizes);
BENCHMARK(BM_TriangulatePolygons)->Apply(TriangulationSizes)->Unit(benchmark::kMicrosecond);
// Name replaces the template instance's name in the report. Complexity without an argument lets
// the library choose the best-fitting growth curve from the values given to SetComplexityN.
BENCHMARK(BM_TriangulateShape<polygon_shapes::CircleRegion>)->Name("BM_TriangulateCircle")
    ->Apply(ShapeSizes)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_TriangulateShape<polygon_shapes::RingBandRegion>)->Name("BM_TriangulateRingBand")
    ->Apply(ShapeSizes)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_TriangulateShape<polygon_shapes::HolesRegion>)->Name("BM_TriangulateTwentyHoles")
    ->Apply(ShapeSizes)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_TriangulateShape<polygon_shapes::StarRegion>)->Name("BM_TriangulateStar")
    ->Apply(ShapeSizes)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_TriangulateShape<RandomShape>)->Name("BM_TriangulateRandomPolygon")
    ->Apply(ShapeSizes)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_TriangulateShape<polygon_shapes::CombRegion>)->Name("BM_TriangulateComb")
    ->Apply(ShapeSizes)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_PolylineFrames)->Apply(FrameSizes)->Unit(benchmark::kMicrosecond);
