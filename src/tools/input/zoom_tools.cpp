/*
 * Zooms the current camera, either to a box dragged about its centre or to the bounds of the
 * visible scene. The zoom box is one static tool that borrows the override slot: StartZoomBox
 * saves the slot's holder, the press fixes the centre and aspect, the moves set the half sizes,
 * and the release puts the holder back before it zooms. Zoom All keeps no state and gathers its
 * box afresh on each call.
 */
#include "tools/input/zoom_tools.h"

#include <algorithm>
#include <cstdlib>

#include "app/layer_table.h"
#include "model/object_list.h"
#include "model/scene_object.h"
#include "platform/messages.h"
#include "platform/program_state.h"
#include "tools/kit/current_view.h"
#include "tools/kit/tool_feedback.h"
#include "view/orva_view.h"
#include "view/view_camera.h"

CZoomBoxTool g_zoomBoxTool;

namespace {
[[maybe_unused]] const bool kStateResetRegistered =
    RegisterStateReset(StateLayer::kTools, [] { g_zoomBoxTool.Reset(); });
}  // namespace

CZoomBoxTool::CZoomBoxTool() : CInteractiveTool(kOverrideTool) {}

void CZoomBoxTool::Reset() {
  drag.End();
  centre[0] = centre[1] = 0;
  halfSize[0] = halfSize[1] = 0;
  viewportCentre[0] = viewportCentre[1] = 0;
  viewportHalfSize[0] = viewportHalfSize[1] = 0;
  aspect = 1.0f;
  previousOverride = nullptr;
  buttonState = 0;
}

void StartZoomBox() {
  // A second start would save the tool as its own predecessor, and the release would then put it
  // straight back in the slot.
  if (g_overrideTool == &g_zoomBoxTool) return;
  // A drag that runs ends first: its release may end the override tool it belongs to.
  EndActiveDragAsReleased();
  g_zoomBoxTool.previousOverride = g_overrideTool;
  StartOverrideTool(&g_zoomBoxTool);
}

void CZoomBoxTool::OnLButtonDown(uint32_t, int x, int y) {
  if (!g_currentCamera) return;
  drag.Begin(1, x, y);
  centre[0] = x;
  centre[1] = y;
  // A click without a move leaves these at zero, which the release reads as nothing to zoom to.
  halfSize[0] = halfSize[1] = 0;
  const int32_t* v = g_currentCamera->viewport;
  viewportHalfSize[0] = v[2] / 2;
  viewportHalfSize[1] = v[3] / 2;
  viewportCentre[0] = v[0] + v[2] / 2;
  viewportCentre[1] = v[1] + v[3] / 2;
  aspect = v[2] != 0 ? static_cast<float>(v[3]) / static_cast<float>(v[2]) : 1.0f;
  RefreshAllViews(kRefreshShow);
}

void CZoomBoxTool::OnMouseMove(uint32_t flags, int x, int y) {
  if ((flags & kMkLButton) == 0 || !drag.Running()) return;
  drag.Follow(x, y);
  const int dx = std::abs(x - centre[0]);
  const int dy = std::abs(y - centre[1]);
  FeedbackChange change;
  // The box keeps the view's aspect: the mouse fixes whichever side it reaches further out.
  if (static_cast<float>(dy) > static_cast<float>(dx) * aspect) {
    // In an 800 by 600 view the aspect is 0.75. With dx 100 and dy 90 the height wins, since 90
    // exceeds 75, and the half width becomes 90 / 0.75 = 120.
    halfSize[1] = dy;
    halfSize[0] = static_cast<int>(static_cast<float>(dy) / aspect + 0.5f);
  } else {
    halfSize[0] = dx;
    halfSize[1] = static_cast<int>(static_cast<float>(dx) * aspect + 0.5f);
  }
}

void CZoomBoxTool::DrawFeedback(uint32_t state) {
  if (state == 0) return;
  const int rect[4] = {centre[0] - halfSize[0], centre[1] - halfSize[1], centre[0] + halfSize[0],
                       centre[1] + halfSize[1]};
  DrawRubberBand(rect);
}

void CZoomBoxTool::OnLButtonUp(uint32_t, int, int) {
  // With no drag running, as after a press made without a camera, the slot is left as it is.
  if (!drag.End()) return;
  RefreshAllViews(kRefreshEnd);
  g_overrideTool = previousOverride;
  previousOverride = nullptr;
  // A click, or a box too thin to zoom to, only gives the slot back.
  if (halfSize[0] >= 2 && g_currentCamera)
    ZoomCameraToScreenBox(g_currentCamera, centre[0], centre[1], halfSize[0], halfSize[1]);
}

void ZoomAll(int) {
  if (!g_currentCamera) return;
  // The box starts inside out so that the first real bounds replace both corners.
  Vec3 min(1e30f, 1e30f, 1e30f), max(-1e30f, -1e30f, -1e30f);
  // Comes before the objects because a tool's GetExtents may assign both corners outright, as the
  // root's does, which would wipe out bounds gathered earlier.
  if (g_baseTool) g_baseTool->GetExtents(min, max);
  ForEachObject(-1, 0, [&](CSceneObject* object) {
    if (object->state != kStateShown && object->state != kStatePicked) return;
    if (object->TypeCode() == kTypeTLine || !IsLayerVisible(object->layer)) return;
    Vec3 lo, hi;
    object->GetBoundingBox(lo, hi, kIdentityMatrix);
    min = Vec3(std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z));
    max = Vec3(std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z));
  });
  FitCameraToBox(g_currentCamera, min, max);
}

void ZoomAllCommand() { ZoomAll(0); }
