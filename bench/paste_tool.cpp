// One move step of a Cut & Paste drag in a 1024 x 768 top view in normal wire frame: 50 surface
// templates follow the mouse over the benchmark design (200 surfaces and 50 curves), the view drawn
// with them through the drag list. Beside it, in the same run, the view's DrawView with the same 50
// surfaces as plain objects of the design. The counter `ratio` is the move step's time over the
// draw's: at most 1.2.
//
// ORVANITE_BENCH_SHORT=1 uses 20 surfaces, 5 curves and 10 templates.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>

#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/surface_object.h"
#include "platform/messages.h"
#include "support/view_designs.h"
#include "tools/copy/paste_tool.h"
#include "tools/kit/current_view.h"
#include "tools/kit/interactive_tool.h"
#include "view/draw_context.h"
#include "view/orva_view.h"
#include "view/view_renderer.h"

namespace {

// A model with one view: every walk over its views gives that view once.
class OneViewModel : public CSceneModel {
 public:
  explicit OneViewModel(CViewCamera* view) : view_(view) {}
  CViewCamera* NextViewCamera() override {
    given_ = !given_;
    return given_ ? view_ : nullptr;
  }

 private:
  CViewCamera* view_;
  bool given_ = false;
};

// `count` 6 x 6 surfaces near the origin, linked through their own `next`.
CSceneObject* NewTemplates(int count) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> place(-8.0f, 8.0f), bump(-1.0f, 1.0f);
  CSceneObject* first = nullptr;
  CSceneObject** tail = &first;
  for (int s = 0; s < count; ++s) {
    auto* surface = new CSurfaceObject();
    const float x0 = place(random), y0 = place(random);
    Vec3 net[36];
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c) net[r * 6 + c] = Vec3(x0 + r, y0 + c, bump(random));
    surface->SetPoints(36, net);
    surface->rows = 6;
    surface->cols = 6;
    surface->cvsHidden = 1;
    surface->state = kStatePicked;
    *tail = surface;
    tail = &surface->next;
  }
  return first;
}

using Clock = std::chrono::steady_clock;

void BM_PasteMoveStepOverDrawView(benchmark::State& state) {
  ResetDrawContext();
  ResetCurrentView();
  BuildDesign(Short() ? 20 : 200, Short() ? 5 : 50);
  const int templates = Short() ? 10 : 50;
  auto view = MakeView(3, 1024, 768);
  OneViewModel model(view.get());
  view->model = &model;
  view->renderMode = 0;
  SetDrawView(view.get());
  view->MakeCurrent();

  // The same surfaces as plain objects at the end of the design, for the draw beside the step.
  CSceneObject* plain = NewTemplates(templates);
  CSceneObject** designEnd = g_appendCell;
  *g_appendCell = plain;
  CSceneObject* last = plain;
  while (last->next) last = last->next;
  CSceneObject** withPlain = &last->next;

  InstallBaseTool(MakeTool<CCutPasteTool>(NewTemplates(templates)));
  CInteractiveTool* tool = g_baseTool.get();
  view->mouseButtons = 1;
  tool->buttonState = 1;
  *designEnd = nullptr;
  g_appendCell = designEnd;
  tool->OnLButtonDown(kMkLButton, 512, 384);
  int x = 512;
  double stepSeconds = 0.0, drawSeconds = 0.0;
  for (auto _ : state) {
    // The step: the design alone in the list, the templates following the mouse.
    *designEnd = nullptr;
    g_appendCell = designEnd;
    x = x == 532 ? 552 : 532;
    const auto t0 = Clock::now();
    tool->OnMouseMove(kMkLButton, x, 384);
    const auto t1 = Clock::now();
    // The draw: the same surfaces as objects of the design.
    *designEnd = plain;
    g_appendCell = withPlain;
    view->ApplyProjection();
    DrawView();
    const auto t2 = Clock::now();
    stepSeconds += std::chrono::duration<double>(t1 - t0).count();
    drawSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    benchmark::DoNotOptimize(view->GetCanvas()->Data());
  }
  state.counters["ratio"] = drawSeconds > 0.0 ? stepSeconds / drawSeconds : 0.0;
  state.counters["draw_ms"] = state.iterations() ? 1000.0 * drawSeconds / static_cast<double>(state.iterations()) : 0.0;
  *designEnd = nullptr;
  g_appendCell = designEnd;
  view->mouseButtons = 0;
  RetireTool(std::move(g_baseTool), false);
  FreeRetiredTools();
  model.NewModel();
  while (CSceneObject* object = plain) {
    plain = object->next;
    object->Destroy(1);
  }
  SetDrawView(nullptr);
  view.reset();
  ResetCurrentView();
  ResetObjectList();
  ResetDrawContext();
}

}  // namespace

BENCHMARK(BM_PasteMoveStepOverDrawView)->UseManualTime()->Unit(benchmark::kMillisecond);
