/*
 * Turns a left drag into a T-line object. The press sets the anchor, the moves ask the constrained
 * snap for an axis and slide one preview object along it, and the release copies that preview into
 * the object list behind a new undo step. The pointer placing is both the flag and the thing
 * drawn: while it is null, a release adds nothing and no feedback appears.
 */
#include "tools/input/tline_tool.h"

#include <cstdio>

#include "app/shell.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "platform/messages.h"
#include "tools/kit/current_view.h"
#include "tools/kit/snapping.h"
#include "tools/kit/tool_feedback.h"
#include "view/view_camera.h"

void TLineCommand() { InstallBaseTool(MakeTool<CTLineTool>()); }

CTLineTool::CTLineTool(const ToolKey& key) : CInteractiveTool(key, kToolBase) {}

void CTLineTool::OnLButtonDblClk(uint32_t, int, int) {}

void CTLineTool::Anchor(int x, int y) {
  Vec3 p;
  SnapConstrainedPoint(p, x, y, 2);
  RefreshAllViews(kRefreshShow);
}

void CTLineTool::OnLButtonDown(uint32_t flags, int x, int y) {
  if (flags & kMkRButton) return;
  drag.Begin(1, x, y);
  placing = nullptr;
  Anchor(x, y);
}

// Letting go of the right button with the left still held anchors the drag afresh here, so a line
// cancelled by the right press can be placed again without a new left press.
void CTLineTool::OnRButtonUp(uint32_t flags, int x, int y) {
  if ((flags & kMkLButton) == 0 || !drag.Running()) return;
  Anchor(x, y);
}

void CTLineTool::OnMouseMove(uint32_t flags, int x, int y) {
  if ((flags & kMkLButton) == 0 || (flags & kMkRButton) != 0 || !drag.Running()) return;
  drag.Follow(x, y);
  Vec3 p;
  lastAxis = SnapConstrainedPoint(p, x, y, 0);
  {
    FeedbackChange change(FeedbackChange::kAllViews);
    // The T-line takes the first axis the drag decides on; until then nothing is placed.
    if (!placing && lastAxis >= 0) {
      placing = &preview;
      preview.axis = lastAxis;
    }
    if (placing) {
      preview.axisFrame[12] = p.x;
      preview.axisFrame[13] = p.y;
      preview.axisFrame[14] = p.z;
    }
  }
  if (!placing) return;
  char text[64];
  // Reads the axis fixed in the preview, as lastAxis may change with later moves; axis 1 gives the
  // letter Y.
  std::snprintf(text, sizeof text, "    %c  %g", 'X' + preview.axis, PointAxis(p, preview.axis));
  ShowStatusText(text);
}

void CTLineTool::OnLButtonUp(uint32_t, int, int) {
  drag.End();
  if (!placing) return;
  // Clears just the pointer; the preview member keeps its axis and origin for the copy below.
  placing = nullptr;
  if (!g_currentCamera) return;
  BeginUndoStep();
  if (CSceneObject* line = AddObjectCopy(&preview)) line->state = kStateShown;
  RedrawAllViews();
}

void CTLineTool::OnRButtonDown(uint32_t flags, int, int) {
  if ((flags & kMkLButton) == 0 || !placing) return;
  RefreshAllViews(kRefreshToggle);
  placing = nullptr;
}

void CTLineTool::CancelDrag() {
  placing = nullptr;
  drag.End();
}

void CTLineTool::DrawFeedback(uint32_t) {
  if (placing) placing->Draw(0);
}

void CTLineTool::Undo() { UndoWithMessage(); }
void CTLineTool::Redo() { RedoWithMessage(); }
