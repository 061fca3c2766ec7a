// The root of every mouse-driven tool: it receives the mouse messages of the views, draws its own
// feedback over the saved view image and answers Undo and Redo while it is active. Tools sit in one
// of three slots (base, command, override); the active one is the override tool, else the command
// tool, else the base tool.
#pragma once

#include <cstdint>

#include "kernel/vector_math.h"

class CViewCamera;
class CSceneModel;

// The slot a new tool is meant for.
enum ToolLevel : int { kToolBase = 0, kToolOverride = 1, kToolCommand = 2 };

class CInteractiveTool {
 public:
  CInteractiveTool() = default;
  virtual ~CInteractiveTool() = default;
  CInteractiveTool(const CInteractiveTool&) = delete;
  CInteractiveTool& operator=(const CInteractiveTool&) = delete;

  // Slot 0: deletes the object when bit 0 of the flags is set.
  virtual void Destroy(int flags);
  // Slot 1: the command the tool stands for (also its cursor's id; 0 is the arrow).
  virtual int CommandId();
  // Slots 2 to 8, with the window message's key flags and the point in client pixels.
  virtual void OnLButtonDblClk(uint32_t flags, int x, int y);
  virtual void OnLButtonDown(uint32_t flags, int x, int y);
  virtual void OnLButtonUp(uint32_t flags, int x, int y);
  virtual void OnRButtonDblClk(uint32_t flags, int x, int y);
  // A right press counts as a left double-click with the right button's bit in the flags: a tool that
  // wants right clicks overrides the double-click and tests bit 1.
  virtual void OnRButtonDown(uint32_t flags, int x, int y);
  virtual void OnRButtonUp(uint32_t flags, int x, int y);
  virtual void OnMouseMove(uint32_t flags, int x, int y);
  // Slot 9: draws the tool's feedback with the pen the view has chosen.
  virtual void DrawFeedback(uint32_t state);
  // Slots 10 and 11.
  virtual void Undo();
  virtual void Redo();
  // Slot 12: the box the tool's feedback covers; empty by default.
  virtual void GetExtents(Vec3& min, Vec3& max);

  CViewCamera* boundCamera = nullptr;  // the camera a base tool is bound to; null: unbound
  CSceneModel* ownerModel = nullptr;   // the model the tool belongs to (curve input only)
  uint32_t buttonState = 0;            // bit 0 left, bit 1 right button held at the last button message
};

// The command and override slots beside the base slot (g_baseTool, tools/tool_services.h). Override
// tools are static objects: the slot only points at them.
extern CInteractiveTool* g_commandTool;
extern CInteractiveTool* g_overrideTool;

// 0: the active tool (override, else command, else base); 1: the base tool, or null when it is bound
// to a camera that is not current; 2: the foreground tool (override, else command). Null when none.
CInteractiveTool* GetTool(int query);
