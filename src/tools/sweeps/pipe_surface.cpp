/*
 * Builds one surface for each picked path by sweeping a section along it, then removes the path.
 * The built-in circle and the interactive tool both first write the shared section pointers, axis
 * map and scale, then set the reference frame from the view, and then run the same loop over the
 * picked curves. For each path the section points are blended, scaled and reordered into a net
 * with one row per path point, and the net goes with the path to PolylineFrames. The globals must
 * be complete before that loop starts, because it reads them again for each path.
 */
#include "tools/sweeps/pipe_surface.h"

#include <cmath>
#include <memory>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "kernel/polyline_frames.h"
#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "model/surface_nets.h"
#include "model/surface_object.h"
#include "platform/program_state.h"
#include "tools/kit/current_view.h"
#include "tools/kit/tool_services.h"
#include "tools/sweeps/default_section.h"
#include "view/current_view.h"

CCurveObject* g_pipeSection1 = nullptr;
CCurveObject* g_pipeSection2 = nullptr;
int g_pipeAxisMap[3] = {0, 1, 2};
float g_pipeScale = 1.0f;

namespace {

void ResetPipeParameters() {
  g_pipeSection1 = nullptr;
  g_pipeSection2 = nullptr;
  g_pipeAxisMap[0] = 0;
  g_pipeAxisMap[1] = 1;
  g_pipeAxisMap[2] = 2;
  g_pipeScale = 1.0f;
}
// The constant is there for its initializer, which registers the reset when the program loads its
// statics; nothing reads the value.
[[maybe_unused]] const bool kResetRegistered = RegisterStateReset(StateLayer::kTools, ResetPipeParameters);

// Pipes every picked curve; each path that was handled is removed in the
// current undo step.
void PipePickedPaths() {
  int handled = 0;
  for (CCurveObject* path : PickedObjectsOf<CCurveObject>(kTypeCurve)) {
    if (PipeSurface(path) == PipeResult::kRefused) continue;
    // The copy for undo is taken before the state changes, so that it holds the path as still
    // present.
    RecordUndo(path, kUndoSavedCopy);
    path->state = kStateRemoved;
    ++handled;
  }
  if (handled > 0) RedrawAllViews();
}

// The axis of the section's plane normal: z unless x or y is strictly larger, y
// before x on a tie.
int NormalAxis(const Vec3& n) {
  // Magnitudes are compared, so the direction of the normal does not matter: (3, -3, 2) gives 1
  // and (3, 0, 3) gives 2. A zero normal, as from a straight section, also gives 2.
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  const float larger = ay >= ax ? ay : ax;
  if (az >= larger) return 2;
  return ay >= ax ? 1 : 0;
}

}  // namespace

PipeResult PipeSurface(CCurveObject* path) {
  // Sections are recognised by pointer, not by shape: a separate curve with the same points is
  // still piped.
  if (path == g_pipeSection1 || path == g_pipeSection2) return PipeResult::kSectionSkipped;
  const CCurveObject* first = g_pipeSection1;
  // With no second section the first is blended with itself, which leaves it unchanged in each
  // row.
  const CCurveObject* last = g_pipeSection2 ? g_pipeSection2 : g_pipeSection1;
  // Both sections are read with the same column index below, so their point counts must agree.
  if (!path || !first || last->pointCount() != first->pointCount()) return PipeResult::kRefused;
  // t = r / (rows - 1) needs two path points.
  if (path->pointCount() < 2 || first->pointCount() < 1) return PipeResult::kRefused;
  auto surface = std::make_unique<CSurfaceObject>();
  if (!SetupNetFromCurves(*path, *first, *surface)) return PipeResult::kRefused;
  const int rows = surface->rows, cols = surface->cols;
  for (int r = 0; r < rows; ++r) {
    // With five path points, row 1 has t = 0.25 and takes 0.75 of the first section and 0.25 of
    // the last.
    const float t = static_cast<float>(r) / static_cast<float>(rows - 1);
    for (int c = 0; c < cols; ++c) {
      const Vec3 a = first->points[c], b = last->points[c];
      const Vec3 p((t * b.x + (1.0f - t) * a.x) * g_pipeScale, (t * b.y + (1.0f - t) * a.y) * g_pipeScale,
                   (t * b.z + (1.0f - t) * a.z) * g_pipeScale);
      // The map says which section coordinate goes where: {1, 2, 0} makes local x the section's y,
      // local y its z and local z its x.
      surface->NetPoint(r, c) =
          Vec3(PointAxis(p, g_pipeAxisMap[0]), PointAxis(p, g_pipeAxisMap[1]), PointAxis(p, g_pipeAxisMap[2]));
    }
  }
  PolylineFrames(cols, rows, path->closed, surface->points.data(), path->points.data());
  ApplyNormalSignRule(*surface);
  // Ownership passes on only here, so the earlier refusals free the net by themselves. A failed
  // add counts as refused, which keeps the path.
  return AddNewObject(std::move(surface)) ? PipeResult::kBuilt : PipeResult::kRefused;
}

// The scale is left as it stands, so the caller sets it first. The axis map is put back because an
// earlier run of the tool may have left another order in it.
void PipeWithDefaultSection() {
  g_pipeSection1 = DefaultSection();
  g_pipeSection2 = DefaultSection();
  g_pipeAxisMap[0] = 0;
  g_pipeAxisMap[1] = 1;
  g_pipeAxisMap[2] = 2;
  SetReferenceFrameFromView();
  PipePickedPaths();
}

void CreatePipeTool(int sectionType, int direction, float size) {
  if (sectionType == 3) {
    g_pipeScale = size;
    PipeWithDefaultSection();
    return;
  }
  if (sectionType != 1 && sectionType != 2) return;
  // Picked sections keep their own size, so a size left over from an earlier circle must not act
  // on them.
  g_pipeScale = 1.0f;
  InstallBaseTool(MakeTool<CPipeTool>(sectionType, direction));
  ShowStatusById(10098);
}

CPipeTool::CPipeTool(const ToolKey& key, int required, int direction)
    : CInteractiveTool(key, kToolBase), required(required), direction(direction) {
  // The sections and the paths are taken from the design the tool was started in.
  TieToolToCurrentDesign(*this);
}

void CPipeTool::OnLButtonDown(uint32_t, int x, int y) {
  if (picked >= required || EndToolOutsideItsDesign(*this)) return;
  auto* curve = static_cast<CCurveObject*>(PickObjectAt(x, y, kTypeCurve, kPickInRed));
  if (!curve) return;
  // A refused curve leaves the count alone, so the user can click another one for the same place.
  if (picked > 0 && !sections[0]->SameFormAs(*curve)) {
    ShowMessage(GetUIString(10103));
    return;
  }
  sections[picked++] = curve;
  // The section's plane normal becomes the local z; the last picked section
  // decides.
  switch (NormalAxis(PolygonAreaVector(curve->pointCount(), curve->points.data()))) {
    case 0:
      g_pipeAxisMap[0] = 1, g_pipeAxisMap[1] = 2, g_pipeAxisMap[2] = 0;
      break;
    case 1:
      g_pipeAxisMap[0] = 0, g_pipeAxisMap[1] = 2, g_pipeAxisMap[2] = 1;
      break;
    default:
      g_pipeAxisMap[0] = 0, g_pipeAxisMap[1] = 1, g_pipeAxisMap[2] = 2;
      break;
  }
  // The exchange follows the switch, which has just written the whole map anew, so a second
  // section does not undo the exchange made for the first. A section facing y goes from {0, 2, 1}
  // to {2, 0, 1}.
  if (direction == 1) {
    const int x0 = g_pipeAxisMap[0];
    g_pipeAxisMap[0] = g_pipeAxisMap[1];
    g_pipeAxisMap[1] = x0;
  }
}

void CPipeTool::OnLButtonUp(uint32_t, int, int) {
  // A release after a missed or refused click ends here, and the tool goes on waiting.
  if (picked < required) return;
  if (required == 1) sections[1] = sections[0];
  g_pipeSection1 = sections[0];
  g_pipeSection2 = sections[1];
  SetReferenceFrameFromView();
  PipePickedPaths();
  EndOverrideTool();
}
