/*
 * Lets a command wait for the user to click an object. The command arms the static tool with a
 * callback and one or two type filters, the left press stores what it finds in `picked`, and the
 * left release hands that to the callback. A press that finds nothing leaves the tool waiting for
 * the next one.
 */
#include "tools/kit/pick_callback_tool.h"

#include "model/group_object.h"
#include "model/object_list.h"
#include "model/scene_object.h"
#include "platform/program_state.h"
#include "tools/kit/current_view.h"
#include "view/view_camera.h"

CPickCallbackTool g_pickCallbackTool{kOverrideTool};
CGroupObject* g_pickedThroughGroup = nullptr;

namespace {

constexpr int kHighlightPen = 255;  // red

[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kTools, [] {
  g_pickCallbackTool.Reset();
  g_pickedThroughGroup = nullptr;
});

}  // namespace

CPickCallbackTool::CPickCallbackTool(const ToolKey& key) : CInteractiveTool(key, kToolBase) {}

CPickCallbackTool::CPickCallbackTool(OverrideToolTag tag) : CInteractiveTool(tag) {}

void CPickCallbackTool::Reset() {
  picked = nullptr;
  type1 = type2 = stay = 0;
  callback = nullptr;
  buttonState = 0;
}

void StartPickCallback(PickCallback callback, int type1, int type2) {
  StartOverrideTool(&g_pickCallbackTool);
  g_pickCallbackTool.picked = nullptr;
  g_pickCallbackTool.callback = callback;
  g_pickCallbackTool.type1 = type1;
  g_pickCallbackTool.type2 = type2;
}

void CPickCallbackTool::OnLButtonDown(uint32_t, int x, int y) {
  g_pickedThroughGroup = nullptr;
  picked = nullptr;
  if (!g_currentCamera) return;
  if (type2 == 0) {
    // With no second type the filter goes into the pick itself; otherwise the candidate is fetched
    // first, and its type decides below whether it counts.
    picked = PickObjectAt(x, y, type1, kHighlightPen);
  } else if (CSceneObject* candidate = PickObjectAt(x, y, 0, -1)) {
    const int type = candidate->TypeCode();
    // Tested before the two filters, so a group is searched for a type2 child even when type1 is
    // the group type.
    if (type == kTypeGroup) {
      auto* group = static_cast<CGroupObject*>(candidate);
      g_pickedThroughGroup = group;
      picked = PickInGroup(group, x, y, type2, kHighlightPen);
      // A group without a fitting child under the point is a miss, so the global names a group
      // only together with a picked child.
      if (!picked) g_pickedThroughGroup = nullptr;
    } else if (type == type1 || type == type2) {
      HighlightPickedObject(candidate, kHighlightPen, g_currentCamera->renderMode);
      picked = candidate;
    }
  }
  if (picked) g_currentCamera->PresentWindowImage();
}

void CPickCallbackTool::OnLButtonUp(uint32_t, int, int) {
  if (!picked) return;
  // Ended before the callback runs, so this call cannot end a tool that the callback starts.
  if (stay == 0) EndOverrideTool();
  // The callback may end this tool (it is freed at idle); nothing of it is used afterwards.
  InvokeCallback();
}

void CPickCallbackTool::InvokeCallback() {
  if (callback) callback(picked);
}
