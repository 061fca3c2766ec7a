// The two static input tools that hand a waiting command a vector or a point: the command starts the
// tool in the override slot and returns; when the drag or click ends the tool writes the result,
// posts the command again, and the command's second run reads it.
#pragma once

#include "kernel/vector_math.h"
#include "tools/kit/interactive_tool.h"
#include "tools/kit/tool_drags.h"

class CVectorInputTool : public CInteractiveTool {
 public:
  CVectorInputTool();
  // Back to the state of start-up: no drag, no command waiting, nowhere to write (the program's
  // reset).
  void Reset();
  int CommandId() override { return 4005; }
  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnRButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;
  void OnRButtonUp(uint32_t flags, int x, int y) override;
  void OnMouseMove(uint32_t flags, int x, int y) override;
  void DrawFeedback(uint32_t state) override;

  int command = 0;
  int mode = 0;  // 0 the pair in the view's plane (view-signed), 1 the 3-D vector
  Vec3* output = nullptr;
  VectorDrag drag{this};  // the drag's start and vector

 private:
  void Release();
};

class CCrossHairTool : public CInteractiveTool {
 public:
  CCrossHairTool();
  // Back to the state of start-up, as the vector-input tool's.
  void Reset();
  int CommandId() override { return 0; }
  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;
  void OnMouseMove(uint32_t flags, int x, int y) override;
  void DrawFeedback(uint32_t state) override;

  int command = 0;
  Vec3 point;
  Vec3* output = nullptr;
  ToolDrag drag{this};

 private:
  void SnapTo(int x, int y);
};

// Built once before start-up, never installed by their construction.
extern CVectorInputTool g_vectorInputTool;
extern CCrossHairTool g_crossHairTool;

// The vector-input tool takes the next drag; its release writes the vector to `out` and posts the
// command. Mode 1 gives the 3-D vector, mode 0 the pair (signed horizontal, signed vertical, 0) in the
// view's plane. Returns the command id.
int StartVectorInput(Vec3* out, int command, int mode);
// The cross-hair tool takes the next click; its release writes (point[h], point[v], 0) of the snapped
// point to `out` and posts the command.
void StartCrossHairInput(Vec3* out, int command);
