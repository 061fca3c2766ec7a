// Helpers of the view tests: the process-wide state of the views, tools and draw layer put back to its
// start, a recording tool, and a scene object whose box and draws a test controls.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/layer_table.h"
#include "app/orva_doc.h"
#include "app/settings.h"
#include "app/shell.h"
#include "model/material_names.h"
#include "model/object_list.h"
#include "model/record_stream.h"
#include "model/scene_object.h"
#include "model/type_registry.h"
#include "platform/program_state.h"
#include "tools/kit/current_view.h"
#include "tools/kit/interactive_tool.h"
#include "tools/kit/tool_services.h"
#include "support/headless_app.h"
#include "view/draw_context.h"
#include "view/orva_view.h"

// The program's state as at start-up, with the object types registered (the harness also resets it
// around every test).
inline void ResetViewState() {
  ResetProgramState();
  RegisterObjectFactories();
}

// Links the object (heap-made, owned by the list from now on) at the end of the object list.
inline CSceneObject* LinkObject(CSceneObject* object, int layer = 0, int state = kStateShown) {
  object->layer = layer;
  object->state = state;
  object->next = nullptr;
  *g_appendCell = object;
  g_appendCell = &object->next;
  return object;
}

// The program's document template (documents COrvaDoc, frames ChildFrame, views COrvaView) in the
// headless application.
inline void AddOrvaDocTemplate(HeadlessApp& app) {
  DocStrings strings;
  strings.filterName = "Orvanite Files (*.ozd)";
  strings.filterExt = ".ozd";
  app.app->AddDocTemplate(std::make_unique<DocTemplate>(
      129, strings, [] { return std::make_unique<COrvaDoc>(); }, [] { return std::make_unique<ChildFrame>(); },
      [] { return std::make_unique<COrvaView>(); }));
}

class ViewStateTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetViewState(); }
  void TearDown() override { ResetProgramState(); }
};

// A tool that writes what it is asked to draw into a log: "<name> <pen colour> <state>".
class RecordingTool : public CInteractiveTool {
 public:
  RecordingTool(const ToolKey& key, std::string name, std::vector<std::string>* log)
      : CInteractiveTool(key, kToolBase), name_(std::move(name)), log_(log) {}
  void DrawFeedback(uint32_t state) override {
    char text[64];
    std::snprintf(text, sizeof text, "%s %06X %u", name_.c_str(), g_drawContext.pen.colour, state);
    log_->push_back(text);
  }
  void OnLButtonDown(uint32_t flags, int x, int y) override { Log("ldown", flags, x, y); }
  void OnLButtonUp(uint32_t flags, int x, int y) override { Log("lup", flags, x, y); }
  void OnMouseMove(uint32_t flags, int x, int y) override { Log("move", flags, x, y); }
  void OnLButtonDblClk(uint32_t flags, int x, int y) override { Log("ldbl", flags, x, y); }

 private:
  void Log(const char* what, uint32_t flags, int x, int y) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %s %u %d %d buttons %u", name_.c_str(), what, flags, x, y, buttonState);
    log_->push_back(text);
  }
  std::string name_;
  std::vector<std::string>* log_;
};

// An object with a fixed box that counts its draws and keeps the last mode.
class ProbeObject : public CSceneObject {
 public:
  ProbeObject(int type, Vec3 min, Vec3 max) : type_(type), min_(min), max_(max) {}
  int TypeCode() const override { return type_; }
  void GetBoundingBox(Vec3& min, Vec3& max, Matrix4) const override {
    min = min_;
    max = max_;
  }
  void Draw(int mode) override {
    ++draws;
    lastMode = mode;
    penAtDraw = g_drawContext.pen.colour;
    if (onDraw) onDraw();
    BeginPrimitive(1);
    AddVertex(min_);
    AddVertex(max_);
    EndPrimitive();
  }
  int draws = 0;
  int lastMode = -1;
  uint32_t penAtDraw = 0;
  std::function<void()> onDraw;

 private:
  int type_;
  Vec3 min_, max_;
};
