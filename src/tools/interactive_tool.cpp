/*
 * Gives tools their default behaviour and ranks the slots they sit in. The root's mouse and undo
 * handlers do nothing, apart from the right press, which is passed on as a double-click, so a tool
 * overrides just what it needs; GetTool then picks a tool by the caller's question.
 */
#include "tools/interactive_tool.h"

#include "tools/current_view.h"
#include "tools/tool_services.h"

CInteractiveTool* g_commandTool = nullptr;
CInteractiveTool* g_overrideTool = nullptr;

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

// An inside-out box leaves any real box unchanged when the two are merged by minimum and maximum.
void CInteractiveTool::GetExtents(Vec3& min, Vec3& max) {
  min = Vec3(1e30f, 1e30f, 1e30f);
  max = Vec3(-1e30f, -1e30f, -1e30f);
}

CInteractiveTool* GetTool(int query) {
  switch (query) {
    case 0:
      if (g_overrideTool) return g_overrideTool;
      return g_commandTool ? g_commandTool : g_baseTool;
    case 1:
      // An unbound base tool is returned whatever camera is current.
      if (g_baseTool && g_baseTool->boundCamera && g_baseTool->boundCamera != g_currentCamera) return nullptr;
      return g_baseTool;
    case 2:
      return g_overrideTool ? g_overrideTool : g_commandTool;
    default:
      return nullptr;
  }
}
