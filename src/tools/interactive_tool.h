// The root of every mouse-driven tool: it receives the mouse messages of the views, draws its own
// feedback over the saved view image and answers Undo and Redo while it is active. Tools sit in one
// of three slots (base, command, override); the active one is the override tool, else the command
// tool, else the base tool.
//
// The base and command slots own their tools. A tool that leaves its slot does what it does on
// leaving (its commit) at once, but its memory is only freed when the message loop is idle, so a tool
// that replaces itself from its own handler is never deleted while that handler runs. Override tools
// are static objects: the slot only points at them.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/vector_math.h"

class CViewCamera;
class CSceneModel;

// The slot a new tool is meant for.
enum ToolLevel : int { kToolBase = 0, kToolOverride = 1, kToolCommand = 2 };

class CInteractiveTool {
 public:
  // The slot rule: the command tool ends (for every level); a command tool takes the command slot,
  // an override tool the override slot; a base tool clears the override slot and, while a camera is
  // current, replaces the base tool and begins a new undo step on the camera's model. With no camera
  // a new base tool is not installed.
  explicit CInteractiveTool(ToolLevel level = kToolBase);
  virtual ~CInteractiveTool();
  CInteractiveTool(const CInteractiveTool&) = delete;
  CInteractiveTool& operator=(const CInteractiveTool&) = delete;

  // Slot 0: deletes the object when bit 0 of the flags is set. Tools in the base and command slots
  // are ended through their slot (RetireTool), never through this.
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

  // What the tool does when it leaves its slot, run once at that moment: `commit` is true when a
  // newer tool replaces it while a camera is current, false when it is dropped with no camera (a
  // closing design, a new pick tool with no view), when it must change nothing. The root does nothing.
  virtual void OnLeave(bool commit);

  CViewCamera* boundCamera = nullptr;  // the camera a base tool is bound to; null: unbound
  CSceneModel* ownerModel = nullptr;   // the model the tool belongs to (curve input only)
  uint32_t buttonState = 0;            // bit 0 left, bit 1 right button held at the last button message
  bool hasLeft = false;                // OnLeave has run
};

// The three slots. Override tools are static objects: that slot only points at them.
extern std::unique_ptr<CInteractiveTool> g_baseTool;
extern std::unique_ptr<CInteractiveTool> g_commandTool;
extern CInteractiveTool* g_overrideTool;

// 0: the active tool (override, else command, else base); 1: the base tool, or null when it is bound
// to a camera that is not current; 2: the foreground tool (override, else command). Null when none.
CInteractiveTool* GetTool(int query);

// Ends a tool taken out of its slot: its OnLeave runs now (once), its memory goes when the loop is
// next idle.
void RetireTool(std::unique_ptr<CInteractiveTool> tool, bool commit);
// Frees the retired tools; nothing while a tool's handler runs.
void FreeRetiredTools();
// Stores a newly made base tool in the base slot in every case. With a camera current the slot rule
// has done it already; with none the displaced base tool is dropped without committing.
void InstallBaseTool(CInteractiveTool* tool);
// When an override tool is set, clears the override slot; otherwise posts Pick (3600).
void EndOverrideTool();

// Counts a tool handler running from the views (freeing retired tools waits for it to end).
class ToolDispatchScope {
 public:
  ToolDispatchScope();
  ~ToolDispatchScope();
  ToolDispatchScope(const ToolDispatchScope&) = delete;
  ToolDispatchScope& operator=(const ToolDispatchScope&) = delete;
};

// Tools alive now, retired ones not yet freed included (tests).
int LiveToolCount();
// Tools retired and not yet freed (tests).
int RetiredToolCount();
