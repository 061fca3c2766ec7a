/*
 * Keeps the three tool slots (override, command, base) in order when a design closes, when the
 * program state is reset and when a press comes from a view of another design. The base and
 * command slots own their tools, while the override slot is a bare pointer that is only cleared
 * here. A tool is moved out of its slot before it is retired, and ResetToolSlots then frees what
 * was retired.
 */
#include "tools/kit/tool_services.h"

#include "app/shell.h"
#include "model/scene_model.h"
#include "platform/program_state.h"
#include "tools/kit/current_view.h"
#include "tools/kit/interactive_tool.h"
#include "view/view_camera.h"

int ActiveToolCommandId() {
  CInteractiveTool* tool = GetTool(0);
  return tool ? tool->CommandId() : 0;
}

void ReturnToPickTool() {
  InstallBaseTool(CreatePickTool());
  SetToolCursor();
}

void DetachToolsFromModel(CSceneModel* model) {
  if (!model) return;
  if (CInteractiveTool* owned = model->ownedTool) {
    model->ownedTool = nullptr;
    // Whatever the tool does on ending must not record into a model that is going.
    CViewCamera* previous = SetCurrentCamera(nullptr);
    // Ownership leaves whichever slot holds the tool first, so ending it finds that slot already
    // empty; when neither slot holds it, nothing is retired.
    std::unique_ptr<CInteractiveTool> tool;
    if (g_baseTool.get() == owned) tool = std::move(g_baseTool);
    else if (g_commandTool.get() == owned) tool = std::move(g_commandTool);
    if (tool) RetireTool(std::move(tool), false);
    if (g_overrideTool == owned) g_overrideTool = nullptr;
    SetCurrentCamera(previous);
    return;
  }
  // A tool of the closing design stays, unbound, and forgets the design so that nothing reaches it.
  for (CInteractiveTool* tool : {g_baseTool.get(), g_commandTool.get()}) {
    if (tool && tool->ownerModel == model) {
      tool->boundCamera = nullptr;
      tool->ownerModel = nullptr;
    }
  }
}

void ResetToolSlots() {
  g_overrideTool = nullptr;
  {
    // Both slots are emptied before either tool ends, so neither can reach the other through them.
    std::unique_ptr<CInteractiveTool> base = std::move(g_baseTool);
    std::unique_ptr<CInteractiveTool> command = std::move(g_commandTool);
    RetireTool(std::move(command), false);
    RetireTool(std::move(base), false);
  }
  FreeRetiredTools();
}

void TieToolToCurrentDesign(CInteractiveTool& tool) {
  tool.boundCamera = g_currentCamera;
  tool.ownerModel = g_currentCamera ? g_currentCamera->model : nullptr;
}

bool EndToolOutsideItsDesign(CInteractiveTool& tool) {
  // No current camera or a forgotten owner model counts as outside the design, so two null models
  // never pass as a match.
  if (g_currentCamera && tool.ownerModel && g_currentCamera->model == tool.ownerModel) return false;
  ReturnToPickTool();
  return true;
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kTools, ResetToolSlots);
}  // namespace
