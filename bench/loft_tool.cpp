// Surface > Loft over 200 curves of 64 control points shown in four 512 x 384 wire-frame views
// (front, right, top, 3-D): the 200th pick (the pick, the rebuild of the net and both feedback
// refreshes in every view) and the commit of that 200-section loft when Pick takes over (the
// surface, 200 saved copies and their removal). Each should stay under 100 ms.
//
// ORVANITE_BENCH_SHORT=1 uses 20 curves.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/surface_object.h"
#include "support/view_designs.h"
#include "tools/input/pick_tools.h"
#include "tools/kit/current_view.h"
#include "tools/kit/interactive_tool.h"
#include "tools/kit/tool_services.h"
#include "tools/sweeps/loft_tool.h"
#include "view/draw_context.h"
#include "view/orva_view.h"

namespace {

constexpr int kPoints = 64;

// A design shown in four views.
class FourViewModel : public CSceneModel {
 public:
  CViewCamera* NextViewCamera() override {
    if (next == 4) {
      next = 0;
      return nullptr;
    }
    return views[static_cast<size_t>(next++)].get();
  }
  std::array<std::unique_ptr<COrvaView>, 4> views;
  int next = 0;
};

struct LoftBench {
  FourViewModel model;
  std::vector<CCurveObject*> curves;
  int sections = Short() ? 20 : 200;

  LoftBench() {
    ResetDrawContext();
    ResetCurrentView();
    ResetObjectList();
    const int orientations[4] = {1, 2, 3, 0};
    for (int v = 0; v < 4; ++v) {
      model.views[static_cast<size_t>(v)] = MakeView(orientations[v], 512, 384);
      model.views[static_cast<size_t>(v)]->model = &model;
      model.views[static_cast<size_t>(v)]->renderMode = 0;
    }
    // Wavy curves one behind the other: the front view shows them nearly on one another, so a click
    // on the last one hits one of them (all of 64 points).
    for (int k = 0; k < sections; ++k) {
      auto* curve = new CCurveObject();
      std::vector<Vec3> points;
      for (int j = 0; j < kPoints; ++j) {
        const float x = -20.0f + 40.0f * static_cast<float>(j) / (kPoints - 1);
        points.emplace_back(x, -25.0f + 0.25f * static_cast<float>(k), 5.0f * std::sin(x / 4.0f + 0.03f * k));
      }
      curve->SetPoints(kPoints, points.data());
      curve->cvsHidden = 1;
      curve->state = kStatePicked;
      Link(curve);
      curves.push_back(curve);
    }
    SetDrawView(Front());
    Front()->MakeCurrent();
    for (auto& view : model.views) view->Redraw();
    Front()->MakeCurrent();
  }
  ~LoftBench() {
    ResetToolSlots();
    model.ClearUndo();
    SetCurrentCamera(nullptr);
    SetDrawView(nullptr);
    for (auto& view : model.views) view.reset();
    ResetObjectList();
    ResetDrawContext();
  }
  LoftBench(const LoftBench&) = delete;
  LoftBench& operator=(const LoftBench&) = delete;

  COrvaView* Front() { return model.views[0].get(); }
  // Where the front view shows the middle of curve k.
  void PixelOf(int k, int& x, int& y) {
    Front()->ApplyProjection();
    const Vec3 q = TransformPoint(curves[static_cast<size_t>(k)]->points[kPoints / 2], GetComposedMatrix());
    x = static_cast<int>(std::lround(q.x));
    y = static_cast<int>(std::lround(q.y));
  }
  // A loft with `count` sections picked.
  CLoftTool* StartLoft(int count) {
    auto* tool = MakeTool<CLoftTool>();
    InstallBaseTool(tool);
    for (int k = 0; k < count; ++k) {
      int x = 0, y = 0;
      PixelOf(k, x, y);
      tool->OnLButtonDown(kMkLButton, x, y);
    }
    return tool;
  }
};

void BM_LoftPickOfThe200thSection(benchmark::State& state) {
  LoftBench bench;
  CLoftTool* tool = bench.StartLoft(bench.sections - 1);
  int x = 0, y = 0;
  bench.PixelOf(bench.sections - 1, x, y);
  for (auto _ : state) {
    tool->OnLButtonDown(kMkLButton, x, y);
    state.PauseTiming();
    if (tool->n != bench.sections) {
      state.SkipWithError("the pick found no section");
      break;
    }
    tool->RemoveLastSection();
    state.ResumeTiming();
  }
  state.counters["net_points"] = static_cast<double>(tool->netPoints + kPoints);
}
BENCHMARK(BM_LoftPickOfThe200thSection)->Unit(benchmark::kMillisecond);

void BM_LoftCommitOf200Sections(benchmark::State& state) {
  LoftBench bench;
  for (auto _ : state) {
    state.PauseTiming();
    CLoftTool* tool = bench.StartLoft(bench.sections);
    if (tool->n != bench.sections) {
      state.SkipWithError("the picks found too few sections");
      break;
    }
    state.ResumeTiming();
    InstallBaseTool(CreatePickTool());  // the loft leaves: its commit
    state.PauseTiming();
    bench.model.Undo();  // the curves back, the surface gone
    bench.model.ClearUndo();
    FreeRetiredTools();
    state.ResumeTiming();
  }
}
// Each commit needs a loft of 200 picks first: a fixed number of rounds keeps the run short.
BENCHMARK(BM_LoftCommitOf200Sections)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
