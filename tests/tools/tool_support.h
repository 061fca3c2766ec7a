// Helpers of the tool tests: a model shown in a current camera of known projection, and a tool that
// writes what happens to it into a log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/layer_table.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/block_object.h"
#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/surface_object.h"
#include "model/type_registry.h"
#include "platform/program_state.h"
#include "tools/kit/current_view.h"
#include "tools/kit/interactive_tool.h"
#include "tools/kit/tool_services.h"
#include "view/draw_context.h"
#include "view/view_camera.h"
#include "view/view_test_support.h"

// A tool that logs its leaving ("<name> leaves commit|drop") and its end.
class LoggingTool : public CInteractiveTool {
 public:
  LoggingTool(const ToolKey& key, std::string name, std::vector<std::string>* log, ToolLevel level = kToolBase)
      : CInteractiveTool(key, level), name_(std::move(name)), log_(log) {}
  // An override tool, started as it is made.
  LoggingTool(OverrideToolTag tag, std::string name, std::vector<std::string>* log)
      : CInteractiveTool(tag, true), name_(std::move(name)), log_(log) {}
  ~LoggingTool() override { log_->push_back(name_ + " freed"); }
  int CommandId() override { return 4711; }
  void OnLeave(bool commit) override {
    log_->push_back(name_ + (commit ? " leaves commit" : " leaves drop") +
                    (g_currentCamera ? " with camera" : " without camera"));
  }
  void Undo() override { log_->push_back(name_ + " undo"); }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

// Start-up state, the object types registered, the built-in UI strings and the recording shell.
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    RegisterObjectFactories();
    LoadBuiltInUIStrings();
    shell = &ResetRecordingShellHost();
  }
  void TearDown() override {
    ResetProgramState();
    SetShellHost(nullptr);
  }
  // The camera shows the model and is current.
  void ShowModel(CViewCamera& camera, CSceneModel& model) {
    camera.model = &model;
    SetCurrentCamera(&camera);
  }
  RecordingShellHost* shell = nullptr;
  std::vector<std::string> log;
};

// A straight curve from a to b with its control points hidden unless asked.
inline CCurveObject* MakeLine(Vec3 a, Vec3 b, bool cvsShown = false) {
  auto* curve = new CCurveObject();
  curve->SetPoints(3, nullptr, nullptr);
  curve->points[0] = a;
  curve->points[1] = Vec3((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
  curve->points[2] = b;
  curve->cvsHidden = cvsShown ? 0 : 1;
  return curve;
}

// A flat 4 x 4 net from (x0, y0) to (x0 + 3, y0 + 3) in the plane z = 0; with anchored ends its
// boundary runs through the outer control points.
inline CSurfaceObject* MakePatch(float x0, float y0) {
  auto* s = new CSurfaceObject();
  s->rows = 4;
  s->cols = 4;
  std::vector<Vec3> net;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) net.emplace_back(x0 + static_cast<float>(j), y0 + static_cast<float>(i), 0.0f);
  s->SetPoints(static_cast<int64_t>(net.size()), net.data());
  return s;
}

// A square block from (x0, y0) to (x0 + 2, y0 + 2), half a unit thick along z.
inline CBlockObject* MakeBlock(float x0, float y0) {
  auto* block = new CBlockObject();
  block->placement = kIdentityMatrix;
  block->contourCount = 1;
  block->contourSizes = new int32_t[1]{4};
  block->contourLevels = new int32_t[1]{8};
  block->contourPoints =
      new Vec3[4]{Vec3(x0, y0, 0), Vec3(x0 + 2, y0, 0), Vec3(x0 + 2, y0 + 2, 0), Vec3(x0, y0 + 2, 0)};
  block->thickness = 0.5f;
  block->depthAxis = 2;
  block->verticalAxis = 1;
  BuildGeometry(*block);
  return block;
}
