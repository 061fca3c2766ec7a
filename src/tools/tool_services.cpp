#include "tools/tool_services.h"

#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/scene_model.h"
#include "tools/current_view.h"
#include "platform/program_state.h"
#include "tools/interactive_tool.h"

// Until the pick tools are in place no pick tool object exists: the base slot stays empty, and what a
// new pick tool does to the model (the status text and the new undo step) is done here.
CInteractiveTool* g_baseTool = nullptr;

int ActiveToolCommandId() {
  CInteractiveTool* tool = GetTool(0);
  return tool ? tool->CommandId() : 0;
}

void ReturnToPickTool() {
  g_baseTool = CreatePickTool();
  SetToolCursor();
}

CInteractiveTool* CreatePickTool() {
  ShowStatusText(GetUIString(10040));
  // A new base tool opens a new undo step, so that everything it records forms one step.
  if (g_currentCamera) BeginUndoStep();
  return nullptr;
}

void DetachToolsFromModel(CSceneModel* model) {
  // No tool can belong to a model yet, nor be bound to a camera.
  (void)model;
}

void ResetToolSlots() {
  g_baseTool = nullptr;
  g_commandTool = nullptr;
  g_overrideTool = nullptr;
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kTools, ResetToolSlots);
}  // namespace
