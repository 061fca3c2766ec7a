// The root of every mouse-driven tool: it receives the mouse messages of the views, draws its own
// feedback over the saved view image and answers Undo and Redo while it is active. Tools sit in one
// of three slots (base, command, override); the active one is the override tool, else the command
// tool, else the base tool.
//
// The base and command slots own their tools. A tool that leaves its slot does what it does on
// leaving (its commit) at once, but its memory is only freed when the message loop is idle, so a tool
// that replaces itself from its own handler is never deleted while that handler runs. Override tools
// are static objects: the slot only points at them.
//
// How a tool is made (read this before writing one; src/tools/README.md says where the pieces are):
// - Base and command tools live on the heap and are made only by MakeTool<T>(args...): their
//   constructors take a ToolKey first, which nothing else can make, so a tool on the stack that its
//   slot would free cannot be written. Override tools (vector input, cross-hair input, and the like)
//   are static objects built with kOverrideTool; starting one points the override slot at it.
// - The slot rule runs in the root's constructor: the command tool ends; a command tool takes the
//   command slot; a base tool, while a camera is current, ends the base tool (its OnLeave commits
//   first) and begins a new undo step. A command hands its new base tool to InstallBaseTool, the one
//   road into the base slot (with no camera it is stored there without an undo step).
// - A tool's life has three moments: the constructor installs it; OnLeave runs the moment it leaves
//   its slot (commit its work, and clear every flag it set for others: "tool running", "point input
//   active", the depth read-back switch); the destructor only frees memory, later, at idle, after a
//   next tool may already have set the same flags again.
// - A dialog command runs twice: the first run opens its dialog or starts an input tool (vector,
//   cross-hair, box, pick callback) and returns; the input posts the command again and the second
//   run reads what was given.
// - Feedback is drawn with the pieces of tools/kit/tool_feedback.h in DrawFeedback; a change of it is
//   wrapped in FeedbackChange (erase, change, draw); the refresh modes are RefreshMode's.
// - Drags go through the components of tools/kit/tool_drags.h: they set the draw layer's dragging flag
//   at the press and clear it at the release or when the tool leaves; a release that the view takes
//   as navigation (TAB held), Undo or Redo pressed mid-drag and an override tool started mid-drag
//   (StartOverrideTool) end the drag as its release would; Escape takes it back (CancelDrag).
// - New objects join the design through AddNewObject (model/object_list.h); commands that change
//   what is picked walk PickedObjects(type).
// - Globals a tool family defines get a reset (RegisterStateReset); a dialog kept for the run lives
//   in the dialog layer's holder, which registers its own.
// - Tests drive a tool through tests/support/view_driver.h (real mouse messages at pixels or model
//   points) and once in the running program, in a scenario file of scripts/scenarios/.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "kernel/vector_math.h"

class CViewCamera;
class CSceneModel;
class ToolDrag;
class CInteractiveTool;

// The slot a new tool is meant for.
enum ToolLevel : int { kToolBase = 0, kToolOverride = 1, kToolCommand = 2 };

// The pass that only MakeTool can make: base and command tools take it in their constructors.
class ToolKey {
 private:
  ToolKey() = default;
  template <typename T, typename... Args>
  friend T* MakeTool(Args&&... args);
};

// Marks the constructor of an override tool, an object that lives for the run (or at least as long
// as the override slot points at it) and that no slot frees.
struct OverrideToolTag {
  explicit OverrideToolTag() = default;
};
inline constexpr OverrideToolTag kOverrideTool{};

// Makes a base or command tool on the heap; its constructor runs the slot rule. A base tool goes on
// to InstallBaseTool.
template <typename T, typename... Args>
T* MakeTool(Args&&... args) {
  return new T(ToolKey(), std::forward<Args>(args)...);
}

class CInteractiveTool {
 public:
  // The slot rule: the command tool ends (for every level); a command tool takes the command slot;
  // a base tool clears the override slot and, while a camera is current, replaces the base tool and
  // begins a new undo step on the camera's model. With no camera a new base tool is not installed.
  // A heap tool is never an override tool.
  CInteractiveTool(const ToolKey& key, ToolLevel level);
  // An override tool: with `start` the slot rule runs for it now (the command tool ends and the
  // override slot points at it); without, it is only built (static tools before start-up).
  explicit CInteractiveTool(OverrideToolTag, bool start = false);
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
  // Escape while the tool's drag runs: the drag ends without its release and what it changed goes
  // back to how it was at the press; the tool stays. The root ends the drag component only, which
  // is all a drag that changes nothing before its release needs.
  virtual void CancelDrag();

  CViewCamera* boundCamera = nullptr;  // the camera a base tool is bound to; null: unbound
  CSceneModel* ownerModel = nullptr;   // the model the tool belongs to (curve input only)
  uint32_t buttonState = 0;            // bit 0 left, bit 1 right button held at the last button message
  bool hasLeft = false;                // OnLeave has run
  ToolDrag* runningDrag = nullptr;     // the drag component whose drag runs now (tools/kit/tool_drags.h)
};

// The active tool's running drag, if any, ends as its release would: the tool's release handler
// runs at the drag's last position. The view calls it for a release it takes as navigation (TAB
// held), the Undo and Redo commands before they undo or redo. True when a drag was ended.
bool EndActiveDragAsReleased(uint32_t flags = 0);
// Button bit (1 left, 2 right) of the active tool's running drag; 0 when none runs.
int ActiveDragButton();
// Escape in a view: a drag of the active tool that runs is taken back (CancelDrag) and the tool
// stays; with none running the tool ends as Space ends it (Pick, whose status line says so).
void EscapeActiveTool();
// Points the override slot at a static override tool (the zoom box, the point inputs, the pick
// callback). A drag of the active tool that runs ends first as its release would: the tool under
// the override tool would get no release for it.
void StartOverrideTool(CInteractiveTool* tool);

// A camera that goes: a base or command tool bound to it is bound to another camera of the same
// model, else unbound, so that no tool keeps the address of a freed camera.
void UnbindToolsFromCamera(CViewCamera* camera);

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
