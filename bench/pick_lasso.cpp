// Control-point lasso speed: a Shift lasso of 1,000 points released over 125 surfaces of 20 x 20
// control points (50,000 points), the whole release as the pick tool runs it (one undo step with a
// saved copy per surface). Reports control points tested per second; the release should stay well
// under a quarter of a second.
//
// The same release over the benchmark design at a jeweller's scale, control points shown
// (BM_ShiftLassoReleaseAtScale, arguments nets and points a side: 1250 nets of 20 x 20 and 200 of
// 50 x 50, 500,000 points each), bounded at a tenth of a second (the lasso keeps, for each pixel row,
// where its edges cross, so that a point is not tested against every edge).
//
// ORVANITE_BENCH_SHORT=1 uses 5 surfaces.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/surface_object.h"
#include "tools/kit/current_view.h"
#include "tools/input/pick_tools.h"
#include "tools/kit/tool_services.h"
#include "view/view_camera.h"
#include "benchmark_design.h"

namespace {

bool Short() {
  const char* value = std::getenv("ORVANITE_BENCH_SHORT");
  return value != nullptr && std::string(value) == "1";
}

// With a scale (nets, points a side), the benchmark design at that scale in place of the block of
// 20 x 20 nets.
void ShiftLassoRelease(benchmark::State& state, int scaleNets, int scaleSide) {
  const int surfaces = scaleNets > 0 ? 0 : Short() ? 5 : 125;
  const int side = 20;
  CSceneModel model;
  CViewCamera camera;
  camera.worldToView = kIdentityMatrix;
  camera.Resize(1001, 1001);
  camera.zoomScale = 1.0f;  // 20 pixels per unit: the origin at (500, 500)
  camera.model = &model;
  SetCurrentCamera(&camera);
  // Surfaces side by side, a 5 x 5 block of nets in each of 5 depths.
  for (int s = 0; s < surfaces; ++s) {
    auto* surface = new CSurfaceObject();
    surface->SetPoints(side * side, nullptr, nullptr);
    surface->rows = side;
    surface->cols = side;
    surface->cvsHidden = 0;
    const float x0 = -24.0f + 10.0f * static_cast<float>(s % 5);
    const float y0 = -24.0f + 10.0f * static_cast<float>((s / 5) % 5);
    for (int r = 0; r < side; ++r)
      for (int c = 0; c < side; ++c)
        surface->NetPoint(r, c) = Vec3(x0 + 0.45f * c, y0 + 0.45f * r, static_cast<float>(s / 25));
    surface->state = kStateShown;
    surface->layer = 0;
    surface->next = nullptr;
    *g_appendCell = surface;
    g_appendCell = &surface->next;
  }
  if (scaleNets > 0) {
    bench_support::BuildBenchmarkDesign(scaleNets, scaleSide, 0);
    for (CSceneObject* o = g_objectListHead; o; o = o->next) {
      static_cast<CSurfaceObject*>(o)->cvsHidden = 0;
      o->layer = 0;
    }
  }
  const int64_t points = scaleNets > 0 ? int64_t{scaleNets} * scaleSide * scaleSide : int64_t{surfaces} * side * side;
  auto* tool = MakeTool<CPickTool>(0);
  // A lasso of 1,000 points along the edges of a square round all the surfaces, so that every
  // control point is tested against every edge.
  std::vector<float> lasso;
  const float corners[5][2] = {{5, 5}, {995, 5}, {995, 995}, {5, 995}, {5, 5}};
  for (int side = 0; side < 4; ++side) {
    for (int i = 0; i < 250; ++i) {
      const float t = static_cast<float>(i) / 250.0f;
      lasso.insert(lasso.end(), {corners[side][0] + t * (corners[side + 1][0] - corners[side][0]),
                                 corners[side][1] + t * (corners[side + 1][1] - corners[side][1]), 0.0f});
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    tool->lasso.Press(500, 500);  // a running lasso, whose path is the square
    tool->lasso.points = lasso;
    state.ResumeTiming();
    tool->OnLButtonUp(4, 500, 500);
    state.PauseTiming();
    model.ClearUndo();
    state.ResumeTiming();
  }
  // An odd number of releases leaves every point picked.
  int picked = 0;
  for (CSceneObject* o = g_objectListHead; o; o = o->next)
    for (int32_t f : static_cast<CSurfaceObject*>(o)->pickFlags) picked += f;
  state.counters["picked"] = picked;
  state.counters["points_per_second"] =
      benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsIterationInvariantRate);
  model.NewModel();
  ResetToolSlots();
  SetCurrentCamera(nullptr);
}

void BM_ShiftLassoRelease(benchmark::State& state) { ShiftLassoRelease(state, 0, 0); }
void BM_ShiftLassoReleaseAtScale(benchmark::State& state) {
  ShiftLassoRelease(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  bench_support::SetBound(state, 100.0);
}
BENCHMARK(BM_ShiftLassoRelease)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShiftLassoReleaseAtScale)
    ->ArgNames({"nets", "side"})
    ->Args({1250, 20})
    ->Args({200, 50})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench_support::kBoundedMinSeconds);

}  // namespace
