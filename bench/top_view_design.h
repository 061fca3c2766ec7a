// A design shown in one current wire-frame top view, for the benchmarks of commands that work on
// what is picked.
#pragma once

#include <memory>

#include "model/object_list.h"
#include "model/scene_model.h"
#include "support/view_designs.h"
#include "tools/kit/current_view.h"
#include "view/draw_context.h"
#include "view/orva_view.h"

namespace bench_support {

// A 1024 x 768 wire-frame top view of its own model, current for the benchmark's run; an empty
// object list before and after.
struct TopViewDesign {
  TopViewDesign() {
    ResetDrawContext();
    ResetCurrentView();
    ResetObjectList();
    view = MakeView(3, 1024, 768);
    view->model = &model;
    view->renderMode = 0;
    SetDrawView(view.get());
    view->MakeCurrent();
  }
  ~TopViewDesign() {
    model.NewModel();
    SetDrawView(nullptr);
    view.reset();
    ResetCurrentView();
    ResetObjectList();
    ResetDrawContext();
  }
  TopViewDesign(const TopViewDesign&) = delete;
  TopViewDesign& operator=(const TopViewDesign&) = delete;
  CSceneModel model;
  std::unique_ptr<COrvaView> view;
};

}  // namespace bench_support
