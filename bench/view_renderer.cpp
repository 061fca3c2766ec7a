// Drawing a design in the views: 200 surfaces (6 x 6 nets at level 8) and 50 curves, each time in
// four 512 x 384 views (front, right, top and 3-D), in the three wire-frame modes; and one pick pass
// over a 1024 x 768 view beside a draw of the same view. Times are per picture of all four views
// (per view for the pick pair).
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
#include "tools/current_view.h"
#include "view/draw_context.h"
#include "view/orva_view.h"
#include "view/view_renderer.h"
#include "support/view_designs.h"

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

void BM_NormalWireFrameFourViews(benchmark::State& state) { DrawFourViews(state, 0); }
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
BENCHMARK(BM_DrawLargeView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickLargeView)->Unit(benchmark::kMillisecond);

}  // namespace
