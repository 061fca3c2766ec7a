#include "tools/kit/interactive_tool.h"

#include <vector>

#include "app/shell.h"
#include "model/scene_model.h"
#include "platform/application.h"
#include "tools/kit/current_view.h"
#include "tools/kit/tool_drags.h"
#include "view/view_camera.h"

std::unique_ptr<CInteractiveTool> g_baseTool;
std::unique_ptr<CInteractiveTool> g_commandTool;
CInteractiveTool* g_overrideTool = nullptr;

namespace {

int g_liveTools = 0;
int g_dispatchDepth = 0;

// Tools that have left their slot and wait for the idle loop to free them.
std::vector<std::unique_ptr<CInteractiveTool>>& RetiredTools() {
  static std::vector<std::unique_ptr<CInteractiveTool>> retired;
  return retired;
}

[[maybe_unused]] const bool kIdleTaskRegistered = RegisterIdleTask(FreeRetiredTools);

}  // namespace

CInteractiveTool::CInteractiveTool(const ToolKey&, ToolLevel level) {
  ++g_liveTools;
  if (g_commandTool) RetireTool(std::move(g_commandTool), g_currentCamera != nullptr);
  switch (level) {
    case kToolCommand:
      g_commandTool.reset(this);
      return;
    case kToolOverride:  // no slot owns an override tool: one made on the heap is a base tool
    case kToolBase:
      break;
  }
  // A static override tool has no OnLeave: a drag it runs ends here, so that nothing stays set.
  if (g_overrideTool && g_overrideTool->runningDrag) g_overrideTool->runningDrag->Abandon();
  g_overrideTool = nullptr;
  if (!g_currentCamera) return;
  // The tool it replaces finishes its work first, so that its commit joins the step it belongs to.
  if (g_baseTool) RetireTool(std::move(g_baseTool), true);
  g_baseTool.reset(this);
  BeginUndoStep();
}

CInteractiveTool::CInteractiveTool(OverrideToolTag, bool start) {
  ++g_liveTools;
  if (!start) return;
  if (g_commandTool) RetireTool(std::move(g_commandTool), g_currentCamera != nullptr);
  StartOverrideTool(this);
}

// A drag component is a member of its tool: it goes before this runs and lets go of the tool then.
CInteractiveTool::~CInteractiveTool() { --g_liveTools; }

void CInteractiveTool::Destroy(int flags) {
  if (flags & 1) delete this;
}

int CInteractiveTool::CommandId() { return 0; }
void CInteractiveTool::OnLButtonDblClk(uint32_t, int, int) {}
void CInteractiveTool::OnLButtonDown(uint32_t, int, int) {}
void CInteractiveTool::OnLButtonUp(uint32_t, int, int) {}
void CInteractiveTool::OnRButtonDblClk(uint32_t, int, int) {}
void CInteractiveTool::OnRButtonDown(uint32_t flags, int x, int y) { OnLButtonDblClk(flags, x, y); }
void CInteractiveTool::OnRButtonUp(uint32_t, int, int) {}
void CInteractiveTool::OnMouseMove(uint32_t, int, int) {}
void CInteractiveTool::DrawFeedback(uint32_t) {}
void CInteractiveTool::Undo() {}
void CInteractiveTool::Redo() {}
void CInteractiveTool::OnLeave(bool) {}

void CInteractiveTool::CancelDrag() {
  if (runningDrag) runningDrag->Abandon();
}

void CInteractiveTool::GetExtents(Vec3& min, Vec3& max) {
  min = Vec3(1e30f, 1e30f, 1e30f);
  max = Vec3(-1e30f, -1e30f, -1e30f);
}

CInteractiveTool* GetTool(int query) {
  switch (query) {
    case 0:
      if (g_overrideTool) return g_overrideTool;
      return g_commandTool ? g_commandTool.get() : g_baseTool.get();
    case 1:
      if (g_baseTool && g_baseTool->boundCamera && g_baseTool->boundCamera != g_currentCamera) return nullptr;
      return g_baseTool.get();
    case 2:
      return g_overrideTool ? g_overrideTool : g_commandTool.get();
    default:
      return nullptr;
  }
}

void RetireTool(std::unique_ptr<CInteractiveTool> tool, bool commit) {
  if (!tool) return;
  CInteractiveTool* raw = tool.get();
  RetiredTools().push_back(std::move(tool));
  if (!raw->hasLeft) {
    raw->hasLeft = true;
    // A drag cut short by the tool's end leaves nothing set for the views.
    if (raw->runningDrag) raw->runningDrag->Abandon();
    raw->OnLeave(commit);
  }
  // A model must not keep pointing at a tool that is gone.
  if (raw->ownerModel && raw->ownerModel->ownedTool == raw) raw->ownerModel->ownedTool = nullptr;
}

void FreeRetiredTools() {
  if (g_dispatchDepth > 0) return;
  // Freeing a tool may retire others (a dialog that ends its own tools); take them in turns.
  std::vector<std::unique_ptr<CInteractiveTool>>& retired = RetiredTools();
  while (!retired.empty()) {
    std::vector<std::unique_ptr<CInteractiveTool>> batch;
    batch.swap(retired);
    batch.clear();
  }
}

void InstallBaseTool(CInteractiveTool* tool) {
  if (g_baseTool.get() == tool) return;
  std::unique_ptr<CInteractiveTool> displaced = std::move(g_baseTool);
  g_baseTool.reset(tool);
  RetireTool(std::move(displaced), false);
}

void EndOverrideTool() {
  if (g_overrideTool) g_overrideTool = nullptr;
  else PostCommand(3600);
}

bool EndActiveDragAsReleased(uint32_t flags) {
  CInteractiveTool* tool = GetTool(0);
  if (!tool || !tool->runningDrag) return false;
  ToolDispatchScope dispatching;
  tool->runningDrag->FinishAsReleased(flags);
  return true;
}

void EscapeActiveTool() {
  CInteractiveTool* tool = GetTool(0);
  if (!tool || !tool->runningDrag) {
    PostCommand(3600);
    return;
  }
  ToolDispatchScope dispatching;
  // The button is still held: the tool draws its resting feedback and its release finds no drag.
  tool->buttonState &= ~static_cast<uint32_t>(tool->runningDrag->Button());
  tool->CancelDrag();
  if (tool->runningDrag) tool->runningDrag->Abandon();
  RefreshAllViews(kRefreshEnd);
  RedrawAllViews();
}

void StartOverrideTool(CInteractiveTool* tool) {
  EndActiveDragAsReleased();
  g_overrideTool = tool;
}

int ActiveDragButton() {
  CInteractiveTool* tool = GetTool(0);
  return tool && tool->runningDrag ? tool->runningDrag->Button() : 0;
}

void UnbindToolsFromCamera(CViewCamera* camera) {
  if (!camera) return;
  for (CInteractiveTool* tool : {g_baseTool.get(), g_commandTool.get()}) {
    if (!tool || tool->boundCamera != camera) continue;
    CViewCamera* other = nullptr;
    if (camera->model) {
      // The walk runs to its end, which puts the model's view stepping back.
      while (CViewCamera* c = camera->model->NextViewCamera()) {
        if (c != camera && !other) other = c;
      }
    }
    tool->boundCamera = other;
  }
}

ToolDispatchScope::ToolDispatchScope() { ++g_dispatchDepth; }
ToolDispatchScope::~ToolDispatchScope() { --g_dispatchDepth; }

int LiveToolCount() { return g_liveTools; }
int RetiredToolCount() { return static_cast<int>(RetiredTools().size()); }
