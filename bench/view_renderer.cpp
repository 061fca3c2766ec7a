// Drawing a design in the views: 200 surfaces (6 x 6 nets at level 8) and 50 curves, each time in
// four 512 x 384 views (front, right, top and 3-D), in the three wire-frame modes; and one pick pass
// over a 1024 x 768 view beside a draw of the same view. Times are per picture of all four views
// (per view for the pick pair).
//
// The same design at a jeweller's scale (the *AtScale rows, arguments nets and points a side): 200
// nets of 20 x 20 and of 50 x 50, and 2000 nets of 6 x 6 with 500 curves, in the normal and the mesh
// wire frame, each picture drawn twice before the timing (what the views keep from frame to frame
// made: the mesh wire frame keeps what a view's lines painted when it draws them a second time). The normal wire frame is asked to stay under 16 ms at 20 x 20 and 50 ms at 50 x 50 (here
// about 10 and 37 ms on one core, 15 and 45 ms on a loaded machine); the short run, which draws these
// sizes too, checks half as much again (24 and 75 ms) to leave room for the load. The mesh wire frame
// is bounded at 33 ms at 20 x 20 and 150 ms at 50 x 50: drawn again in an unchanged view it paints
// what its lines painted there before (here about 1.5 and 6 ms); its rows run a fixed number of
// pictures, since every new run of a row would draw the 50 x 50 design's lines twice again (a
// second and more). The turning rows draw it in views that turn a little every picture, so that every
// picture draws the lattices' lines again. A turn (TAB, the turn keys) turns one view and draws only
// that one, so a turn's frame is one turning view beside three that stay: bounded like the picture, at
// 33 ms at 20 x 20 and 150 ms at 50 x 50 (here about 25 and 130 ms on one core; the short run checks
// half as much again). Four views that all turn every picture (about 19 million lattice points at
// 20 x 20, here about 85 ms) are no interaction of the program; that row has no bound.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "app/layer_table.h"
#include "app/settings.h"
#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/surface_object.h"
#include "tools/kit/current_view.h"
#include "view/draw_context.h"
#include "view/orva_view.h"
#include "view/view_renderer.h"
#include "support/view_designs.h"
#include "benchmark_design.h"

namespace {

void DrawOnce(COrvaView& view) {
  SetDrawView(&view);
  view.MakeCurrent();
  view.ApplyProjection();
  DrawView();
}

void DrawFourViews(benchmark::State& state, int mode) {
  ResetDrawContext();
  ResetCurrentView();
  BuildDesign(Short() ? 20 : 200, Short() ? 5 : 50);
  std::vector<std::unique_ptr<COrvaView>> views;
  for (int orientation : {1, 2, 3, 0}) views.push_back(MakeView(orientation, 512, 384));
  for (auto& v : views) v->renderMode = mode;
  for (auto _ : state) {
    for (auto& v : views) DrawOnce(*v);
    benchmark::DoNotOptimize(views[0]->GetCanvas()->Data());
  }
  SetDrawView(nullptr);
  views.clear();
  ResetObjectList();
  ResetDrawContext();
}

// Four views of the benchmark design at the scale of the row's arguments, in a wire-frame mode, each
// drawn twice first (as views that stay have drawn before anything else happens), of which `turning`
// (the last ones: the 3-D view alone, or all four) turn a little every picture; with the bounds of
// the rows at that scale.
void DrawFourViewsAtScale(benchmark::State& state, int mode, size_t turning = 0) {
  const int surfaces = static_cast<int>(state.range(0)), side = static_cast<int>(state.range(1));
  ResetDrawContext();
  ResetCurrentView();
  bench_support::BuildBenchmarkDesign(surfaces, side, surfaces / 4);
  std::vector<std::unique_ptr<COrvaView>> views;
  for (int orientation : {1, 2, 3, 0}) views.push_back(MakeView(orientation, 512, 384));
  for (auto& v : views) v->renderMode = mode;
  for (int k = 0; k < 2; ++k)
    for (auto& v : views) DrawOnce(*v);
  for (auto _ : state) {
    for (size_t k = 0; k < views.size(); ++k) {
      if (k + turning >= views.size()) views[k]->Rotate(0.002f, 2);
      DrawOnce(*views[k]);
    }
    benchmark::DoNotOptimize(views[0]->GetCanvas()->Data());
  }
  if (surfaces == 200 && (side == 20 || side == 50)) {
    const bool dense = side == 50;
    if (mode == 0 && turning == 0) bench_support::SetBoundWithRoomForLoad(state, dense ? 50.0 : 16.0);
    if (mode == 20 && turning == 0) bench_support::SetBound(state, dense ? 150.0 : 33.0);
    if (mode == 20 && turning == 1) bench_support::SetBoundWithRoomForLoad(state, dense ? 150.0 : 33.0);
  }
  SetDrawView(nullptr);
  views.clear();
  ResetObjectList();
  ResetDrawContext();
}

void BM_MeshWireFrameFourTurningViewsAtScale(benchmark::State& state) { DrawFourViewsAtScale(state, 20, 4); }
void BM_MeshWireFrameOneTurningViewAtScale(benchmark::State& state) { DrawFourViewsAtScale(state, 20, 1); }
void BM_NormalWireFrameFourViews(benchmark::State& state) { DrawFourViews(state, 0); }
void BM_NormalWireFrameFourViewsAtScale(benchmark::State& state) { DrawFourViewsAtScale(state, 0); }
void BM_MeshWireFrameFourViewsAtScale(benchmark::State& state) { DrawFourViewsAtScale(state, 20); }
void BM_QuickWireFrameFourViews(benchmark::State& state) { DrawFourViews(state, 10); }
void BM_MeshWireFrameFourViews(benchmark::State& state) { DrawFourViews(state, 20); }

// The same 1024 x 768 front view drawn, or pick-tested at its centre.
void PickOrDraw(benchmark::State& state, bool pick) {
  ResetDrawContext();
  ResetCurrentView();
  BuildDesign(Short() ? 20 : 200, Short() ? 5 : 50);
  auto view = MakeView(1, 1024, 768);
  SetDrawView(view.get());
  view->MakeCurrent();
  for (auto _ : state) {
    view->ApplyProjection();
    if (pick) {
      PickAtPoint(512, 384);
      BeginPick();
      DrawPickableObjects(0);
      benchmark::DoNotOptimize(EndPick());
    } else {
      DrawView();
    }
  }
  SetDrawView(nullptr);
  view.reset();
  ResetObjectList();
  ResetDrawContext();
}

void BM_DrawLargeView(benchmark::State& state) { PickOrDraw(state, false); }
void BM_PickLargeView(benchmark::State& state) { PickOrDraw(state, true); }

BENCHMARK(BM_NormalWireFrameFourViews)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickWireFrameFourViews)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshWireFrameFourViews)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalWireFrameFourViewsAtScale)
    ->ArgNames({"nets", "side"})
    ->Args({200, 20})
    ->Args({200, 50})
    ->Args({2000, 6})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench_support::kBoundedMinSeconds);
BENCHMARK(BM_MeshWireFrameFourViewsAtScale)
    ->ArgNames({"nets", "side"})
    ->Args({200, 20})
    ->Args({200, 50})
    ->Args({2000, 6})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);
BENCHMARK(BM_MeshWireFrameFourTurningViewsAtScale)
    ->ArgNames({"nets", "side"})
    ->Args({200, 20})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshWireFrameOneTurningViewAtScale)
    ->ArgNames({"nets", "side"})
    ->Args({200, 20})
    ->Args({200, 50})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench_support::kBoundedMinSeconds);
BENCHMARK(BM_DrawLargeView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickLargeView)->Unit(benchmark::kMillisecond);

}  // namespace
