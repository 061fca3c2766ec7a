#include "tools/tool_services.h"

#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/scene_model.h"
#include "tools/current_view.h"
#include "platform/program_state.h"

// Until the tool framework is in place no tool object exists: the slot stays empty, no tool is ever
// active, and what a new pick tool does to the model (the status text and the new undo step) is
// done here.
CInteractiveTool* g_baseTool = nullptr;

int ActiveToolCommandId() { return 0; }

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

void ResetToolSlots() { g_baseTool = nullptr; }

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kTools, ResetToolSlots);
}  // namespace
