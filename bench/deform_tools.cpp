// Deformation speed: a Bend drag in a 1024 x 768 front view in normal wire frame over 125 picked
// surfaces of 20 x 20 control points (50,000 points) and a picked non-deformable Boolean group of
// 12 jewels. Per mouse move (the deformation and the feedback of the picked objects) it should stay
// under 16 ms; the deformation alone (Apply) is reported beside it; the commit of the deformation
// (Pick after the drag: one undo step with a saved copy of every object) should stay under 100 ms.
//
// The Bend drag step also over the benchmark design at a jeweller's scale, every net picked
// (BM_BendMoveAtScale, arguments nets and points a side): at most 16 ms at 125 nets of 20 x 20 and
// 33 ms at 200 nets of 50 x 50 (500,000 points, whose curves are all made again every move; about
// 29 ms here on one core), which the short run drags too and checks with room for load.
//
// ORVANITE_BENCH_SHORT=1 uses 5 surfaces.
#include <benchmark/benchmark.h>

#include <memory>

#include "model/gem_library.h"
#include "model/group_object.h"
#include "model/jewel_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/surface_object.h"
#include "platform/messages.h"
#include "support/view_designs.h"
#include "tools/kit/current_view.h"
#include "tools/deform/deform_tools.h"
#include "tools/input/pick_tools.h"
#include "tools/kit/tool_services.h"
#include "view/draw_context.h"
#include "view/orva_view.h"
#include "benchmark_design.h"

namespace {

void Append(CSceneObject* object) {
  object->next = nullptr;
  *g_appendCell = object;
  g_appendCell = &object->next;
}

// The design, a current front view that shows it and the model that records its undo steps.
struct DeformBench {
  CSceneModel model;
  std::unique_ptr<COrvaView> view;

  // With a scale (nets, points a side), the benchmark design at that scale, every net picked, in place
  // of the block of 20 x 20 nets.
  explicit DeformBench(int scaleNets = 0, int scaleSide = 0) {
    ResetDrawContext();
    ResetCurrentView();
    ResetObjectList();
    SetGemLibraryPath(ORVANITE_BENCH_SOURCE_DIR "/../data/gemlib");
    if (scaleNets > 0) {
      bench_support::BuildBenchmarkDesign(scaleNets, scaleSide, 0);
      for (CSceneObject* o = g_objectListHead; o; o = o->next) o->state = kStatePicked;
    }
    const int surfaces = scaleNets > 0 ? 0 : Short() ? 5 : 125;
    const int side = 20;
    // A 5 x 5 block of nets across the front view in each of 5 depths.
    for (int s = 0; s < surfaces; ++s) {
      auto* surface = new CSurfaceObject();
      surface->SetPoints(side * side, nullptr, nullptr);
      surface->rows = side;
      surface->cols = side;
      surface->cvsHidden = 1;
      const float x0 = -24.0f + 10.0f * static_cast<float>(s % 5);
      const float z0 = -24.0f + 10.0f * static_cast<float>((s / 5) % 5);
      for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
          surface->NetPoint(r, c) = Vec3(x0 + 0.45f * c, static_cast<float>(s / 25), z0 + 0.45f * r);
      surface->state = kStatePicked;
      Append(surface);
    }
    // Twelve stones in a row, riding on their group's frame.
    auto* group = new CGroupObject();
    for (int j = 0; j < 12; ++j) {
      auto* jewel = new CJewelObject();
      jewel->gemIndex = kGemRound;
      jewel->placement = kIdentityMatrix;
      jewel->placement[12] = -11.0f + 2.0f * static_cast<float>(j);
      jewel->placement[14] = 28.0f;
      group->AppendChild(jewel);
    }
    group->booleanKind = kBooleanUnion;
    group->nonDeformable = 1;
    group->state = kStatePicked;
    Append(group);

    view = MakeView(1, 1024, 768);
    view->model = &model;
    SetDrawView(view.get());
    SetCurrentCamera(view.get());
    view->Redraw();
  }
  ~DeformBench() {
    ResetToolSlots();
    SetCurrentCamera(nullptr);
    SetDrawView(nullptr);
    view.reset();
    ResetObjectList();
    ResetDrawContext();
  }
  DeformBench(const DeformBench&) = delete;
  DeformBench& operator=(const DeformBench&) = delete;

  // A Bend tool with a drag up from the centre that has decided its axes; the button stays down.
  CDeformTool* StartBendDrag() {
    auto* tool = MakeTool<CBendTool>();
    InstallBaseTool(tool);
    view->mouseButtons = 1;
    tool->buttonState = 1;
    tool->OnLButtonDown(kMkLButton, 512, 384);
    tool->OnMouseMove(kMkLButton, 512, 300);
    return tool;
  }
};

void BM_BendMove(benchmark::State& state) {
  DeformBench bench;
  CDeformTool* tool = bench.StartBendDrag();
  int i = 0;
  for (auto _ : state) {
    // Up and down by ten pixels: every move gives a new amount.
    tool->OnMouseMove(kMkLButton, 512, (++i % 2) ? 290 : 300);
  }
  state.counters["points"] = tool->moving.deformable.PointCount() + tool->moving.rigid.PointCount();
  state.counters["rigid_frames"] = tool->moving.rigid.FrameCount();
  tool->OnLButtonUp(0, 512, 300);
}
BENCHMARK(BM_BendMove)->Unit(benchmark::kMillisecond);

void BM_BendMoveAtScale(benchmark::State& state) {
  const int nets = static_cast<int>(state.range(0)), side = static_cast<int>(state.range(1));
  DeformBench bench(nets, side);
  CDeformTool* tool = bench.StartBendDrag();
  tool->OnMouseMove(kMkLButton, 512, 290);
  int i = 0;
  for (auto _ : state) tool->OnMouseMove(kMkLButton, 512, (++i % 2) ? 300 : 290);
  state.counters["points"] = tool->moving.deformable.PointCount() + tool->moving.rigid.PointCount();
  if (nets == 125) bench_support::SetBound(state, 16.0);
  else bench_support::SetBoundWithRoomForLoad(state, 33.0);
  tool->OnLButtonUp(0, 512, 300);
}
BENCHMARK(BM_BendMoveAtScale)
    ->ArgNames({"nets", "side"})
    ->Args({125, 20})
    ->Args({200, 50})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench_support::kBoundedMinSeconds);

void BM_BendApply(benchmark::State& state) {
  DeformBench bench;
  CDeformTool* tool = bench.StartBendDrag();
  const float amounts[2] = {tool->amount, tool->amount * 1.5f};
  int i = 0;
  for (auto _ : state) {
    tool->amount = amounts[++i % 2];
    tool->Apply();
  }
  tool->OnLButtonUp(0, 512, 300);
}
BENCHMARK(BM_BendApply)->Unit(benchmark::kMillisecond);

void BM_BendCommit(benchmark::State& state) {
  DeformBench bench;
  int entries = 0;
  double amount = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CDeformTool* tool = bench.StartBendDrag();
    tool->OnLButtonUp(0, 512, 300);
    amount = tool->amount;
    state.ResumeTiming();
    // Pick takes over: the Bend tool commits.
    InstallBaseTool(CreatePickTool());
    state.PauseTiming();
    entries = 0;
    for (UndoEntry* e = bench.model.undoRing[bench.model.undoIndex]; e; e = e->next) ++entries;
    bench.model.ClearUndo();
    FreeRetiredTools();
    state.ResumeTiming();
  }
  state.counters["entries"] = entries;
  state.counters["amount"] = amount;
}
BENCHMARK(BM_BendCommit)->Unit(benchmark::kMillisecond);

}  // namespace
