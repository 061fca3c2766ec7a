// A drag step of the curve input tool on an Extend curve of 100 copies of 100 input points in a
// 1024 x 768 top view in normal wire frame: each mouse move erases the feedback, moves the picked
// point, rebuilds all 10,000 curve points and draws the feedback again. At most 16 ms per move; also
// with 100 copies of 1,000 input points (100,000 curve points, argument the input points), where
// 100,000 markers and number labels are painted one over another: also at most 16 ms (about 10 ms
// here on one core), which the short run drags too and checks with room for load.
#include <benchmark/benchmark.h>

#include <memory>

#include "model/object_list.h"
#include "model/scene_model.h"
#include "platform/messages.h"
#include "support/view_designs.h"
#include "tools/kit/current_view.h"
#include "tools/curves/curve_input_tool.h"
#include "tools/kit/interactive_tool.h"
#include "top_view_design.h"
#include "view/draw_context.h"
#include "view/orva_view.h"
#include "benchmark_design.h"

namespace {

void BM_DragAPointOfAHundredCopies(benchmark::State& state) {
  const int inputs = static_cast<int>(state.range(0));
  bench_support::TopViewDesign design;
  std::unique_ptr<COrvaView>& view = design.view;
  auto* tool = MakeTool<CExtendCurveTool>();
  InstallBaseTool(tool);
  tool->copyCount = 100;
  tool->stepMatrix = kIdentityMatrix;
  tool->stepParameters = kIdentityMatrix;
  tool->stepParameters[12] = 0.3f;
  tool->StartCurve(nullptr);
  tool->inputCount = inputs;
  // The capacity in its steps of 128.
  if (tool->inputPoints.size() < static_cast<size_t>(inputs)) tool->inputPoints.resize((static_cast<size_t>(inputs) + 127) / 128 * 128);
  for (int i = 0; i < inputs; ++i)
    tool->inputPoints[static_cast<size_t>(i)] = Vec3(-15.0f, -10.0f + 20.0f * i / inputs, 0.0f);
  tool->BeginSymmetry();
  tool->RebuildCurve();
  view->Redraw();
  tool->pickedIndex = inputs / 2;
  tool->coincidentCount = 1;
  view->mouseButtons = 1;
  int x = 100;
  for (auto _ : state) {
    x = x == 100 ? 120 : 100;
    tool->OnMouseMove(kMkLButton, x, 384);
  }
  view->mouseButtons = 0;
  state.counters["points"] = tool->curve ? tool->curve->pointCount() : 0;
  if (inputs <= 100) bench_support::SetBound(state, 16.0);
  else bench_support::SetBoundWithRoomForLoad(state, 16.0);
  RetireTool(std::move(g_baseTool), false);
  FreeRetiredTools();
}

}  // namespace

BENCHMARK(BM_DragAPointOfAHundredCopies)->ArgName("inputs")->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)
    ->MinTime(bench_support::kBoundedMinSeconds);
