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

namespace {

bool Short() {
  const char* s = std::getenv("ORVANITE_BENCH_SHORT");
  return s && *s == '1';
}

void Link(CSceneObject* object) {
  object->next = nullptr;
  *g_appendCell = object;
  g_appendCell = &object->next;
}

// The design, spread over the views' 50 x 67 units around the origin.
void BuildDesign(int surfaces, int curves) {
  ResetObjectList();
  std::mt19937 random(11);
  std::uniform_real_distribution<float> place(-25.0f, 25.0f), bump(-1.0f, 1.0f);
  for (int s = 0; s < surfaces; ++s) {
    auto* surface = new CSurfaceObject();
    const float x0 = place(random), y0 = place(random), z0 = place(random);
    Vec3 net[36];
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c) net[r * 6 + c] = Vec3(x0 + r, y0 + c, z0 + bump(random));
    surface->SetPoints(36, net);
    surface->rows = 6;
    surface->cols = 6;
    surface->cvsHidden = 1;
    surface->layer = s % 4;
    Link(surface);
  }
  for (int k = 0; k < curves; ++k) {
    auto* curve = new CCurveObject();
    Vec3 points[10];
    const float x0 = place(random), y0 = place(random), z0 = place(random);
    for (int i = 0; i < 10; ++i) points[i] = Vec3(x0 + i, y0 + bump(random), z0 + bump(random));
    curve->SetPoints(10, points);
    curve->cvsHidden = 1;
    Link(curve);
  }
}

std::unique_ptr<COrvaView> MakeView(int orientation, int width, int height) {
  auto view = std::make_unique<COrvaView>();
  view->GetCanvas()->Resize(width, height);
  view->Resize(width, height);
  view->SetStandardView(orientation);
  view->orientation = orientation;
  if (orientation == 0) {
    view->RotateDegrees(30, 0);
    view->RotateDegrees(-35, 1);
  }
  return view;
}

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
