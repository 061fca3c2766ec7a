// Move drags in a 1024 x 768 top view in normal wire frame: each mouse move of the drag as the Move
// tool runs it (the feedback erased, the preview of the drag so far taken back, the whole drag's move
// applied with its saved copies, the feedback drawn again, the status line).
// - one picked curve among 200 unpicked surfaces of 20 x 20 points and a 100,000-triangle mesh:
//   at most 10 ms per move;
// - one picked mesh of 1,000,000 triangles: at most 16 ms per move;
// - one picked mesh of 4,000,000 triangles (BM_MoveAPickedMesh, argument the triangles): at most
//   16 ms per move (about 8 ms here: the saved copy keeps the faces, and only the points are copied).
//
// ORVANITE_BENCH_SHORT=1 uses 10 surfaces and meshes of a hundredth of the size.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "model/curve_object.h"
#include "model/facet_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/surface_object.h"
#include "platform/messages.h"
#include "support/view_designs.h"
#include "tools/kit/current_view.h"
#include "tools/kit/interactive_tool.h"
#include "tools/transforms/transform_tool.h"
#include "top_view_design.h"
#include "view/draw_context.h"
#include "view/orva_view.h"
#include "benchmark_design.h"

namespace {

// A flat square mesh of about `triangles` triangles, side `size` units, its corner at (x0, y0).
CFacetObject* NewMesh(int triangles, float x0, float y0, float size) {
  int n = 2;
  while (2 * (n - 1) * (n - 1) < triangles) ++n;
  std::vector<Vec3> points;
  points.reserve(static_cast<size_t>(n) * n);
  const float step = size / static_cast<float>(n - 1);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) points.emplace_back(x0 + step * j, y0 + step * i, 0.0f);
  const int faces = 2 * (n - 1) * (n - 1);
  auto* sizes = new int32_t[faces];
  auto* indices = new int32_t[3 * static_cast<size_t>(faces)];
  int k = 0;
  for (int i = 0; i + 1 < n; ++i)
    for (int j = 0; j + 1 < n; ++j) {
      const int a = i * n + j, b = a + 1, c = a + n, d = c + 1;
      for (int v : {a, b, d, a, d, c}) indices[k++] = v;
    }
  for (int f = 0; f < faces; ++f) sizes[f] = 3;
  auto* mesh = new CFacetObject();
  mesh->SetPoints(static_cast<int64_t>(points.size()), points.data());
  mesh->SetFaces(faces, sizes, indices);
  return mesh;
}

CSurfaceObject* NewSurface(float x0, float y0) {
  constexpr int kSide = 20;
  auto* surface = new CSurfaceObject();
  surface->SetPoints(kSide * kSide);
  surface->rows = surface->cols = kSide;
  surface->cvsHidden = 1;
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c) surface->points[r * kSide + c] = Vec3(x0 + 0.1f * c, y0 + 0.1f * r, 0.0f);
  return surface;
}

// With meshTriangles, one picked mesh of that many triangles (in a short run too).
void MoveDrag(benchmark::State& state, bool meshPicked, int meshTriangles = 0) {
  bench_support::TopViewDesign design;
  std::unique_ptr<COrvaView>& view = design.view;
  const int scale = Short() ? 100 : 1;
  if (meshPicked) {
    CFacetObject* mesh = NewMesh(meshTriangles > 0 ? meshTriangles : 1000000 / scale, -20, -20, 40);
    mesh->state = kStatePicked;
    Link(mesh);
  } else {
    const int surfaces = Short() ? 10 : 200;
    for (int s = 0; s < surfaces; ++s) Link(NewSurface(-25.0f + 2.5f * (s % 20), -25.0f + 2.5f * (s / 20)));
    Link(NewMesh(100000 / scale, -10, -10, 20));
    auto* curve = new CCurveObject();
    Vec3 points[10];
    for (int i = 0; i < 10; ++i) points[i] = Vec3(-5.0f + i, 1.0f, 0.0f);
    curve->SetPoints(10, points);
    curve->state = kStatePicked;
    Link(curve);
  }
  InstallBaseTool(MakeTool<CMoveTool>(0));
  CInteractiveTool* tool = g_baseTool.get();
  view->Redraw();  // the picture under the feedback
  view->mouseButtons = 1;  // as the view holds it while the left button is down
  tool->OnLButtonDown(kMkLButton, 512, 384);
  int x = 512;
  // The drag's first move makes its saved copies afresh; the timed moves are the ones after it.
  if (meshTriangles > 0) tool->OnMouseMove(kMkLButton, x = 552, 384);
  for (auto _ : state) {
    x = x == 532 ? 552 : 532;  // every move a new delta
    tool->OnMouseMove(kMkLButton, x, 384);
  }
  view->mouseButtons = 0;
  tool->OnLButtonUp(0, x, 384);
  // Where the picked object's first point went (the drag's last move), as a check.
  for (CSceneObject* o = g_objectListHead; o; o = o->next)
    if (o->state == kStatePicked) state.counters["moved_x"] = static_cast<CPointListObject*>(o)->points[0].x;
  RetireTool(std::move(g_baseTool), false);
  FreeRetiredTools();
}

void BM_MoveOneCurveAmongSurfacesAndAMesh(benchmark::State& state) { MoveDrag(state, false); }
void BM_MoveAMillionTriangleMesh(benchmark::State& state) { MoveDrag(state, true); }
void BM_MoveAPickedMesh(benchmark::State& state) {
  MoveDrag(state, true, static_cast<int>(state.range(0)));
  bench_support::SetBound(state, 16.0);
}

}  // namespace

BENCHMARK(BM_MoveOneCurveAmongSurfacesAndAMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveAMillionTriangleMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveAPickedMesh)->ArgName("triangles")->Arg(4000000)->Unit(benchmark::kMillisecond)
    ->MinTime(bench_support::kBoundedMinSeconds);
