/*
 * Runs the edits over what is picked, mostly through one helper that needs a current view, records
 * undo, applies the change and redraws once at the end. Closing and opening just set a flag.
 * Reversing and swapping reorder the net through a temporary array and move the end flags with it,
 * so that each flag stays with its own edge.
 */
#include "tools/surfaces/surface_edit_commands.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/surface_nets.h"
#include "model/surface_object.h"
#include "view/current_view.h"

namespace {

// Every picked surface, recorded with `kind` before the change, then every view redrawn.
template <typename Change>
void ChangePickedSurfaces(int kind, Change change) {
  // Without a current view nothing could record the change: nothing changes.
  if (!g_currentCamera) return;
  for (CSurfaceObject* surface : PickedObjectsOf<CSurfaceObject>(kTypeSurface)) {
    // A negative kind marks a change that records its own undo entry, as SwapNetUV does; recording
    // here too would give the surface two.
    if (kind >= 0) RecordUndo(surface, kind);
    change(*surface);
  }
  RedrawAllViews();
}

// The net's rows x cols points, as far as the point array holds them.
int64_t NetCount(const CSurfaceObject& s) {
  if (s.rows <= 0 || s.cols <= 0) return 0;
  return std::min<int64_t>(static_cast<int64_t>(s.rows) * s.cols, s.pointCount());
}

void ExchangeIfDifferent(int32_t& a, int32_t& b) {
  if (a == b) return;
  // Both values are treated as flags and negated, so 1 and 0 become 0 and 1.
  const int32_t na = !a, nb = !b;
  a = na;
  b = nb;
}

}  // namespace

void ReverseNet(CSurfaceObject& surface, int direction) {
  surface.normalSign = -surface.normalSign;
  const int64_t n = NetCount(surface);
  // A net with fewer points than rows x cols keeps its order, since not every (i, j) has a point
  // to read.
  if (n == static_cast<int64_t>(surface.rows) * surface.cols) {
    std::vector<Vec3> reversed(static_cast<size_t>(n));
    const int rows = surface.rows, cols = surface.cols;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) {
        // In a 3 x 2 net, point (0, 1) goes to index (3 - 1 - 0) x 2 + 1 = 5 for direction 0, and
        // to 0 x 2 + (2 - 1 - 1) = 0 for direction 1.
        const int64_t to = direction == 0 ? static_cast<int64_t>(rows - 1 - i) * cols + j
                                          : static_cast<int64_t>(i) * cols + (cols - 1 - j);
        reversed[static_cast<size_t>(to)] = surface.NetPoint(i, j);
      }
    std::copy(reversed.begin(), reversed.end(), surface.points.begin());
  }
  if (direction == 0)
    std::swap(surface.uStartFree, surface.uEndFree);
  else
    std::swap(surface.vStartFree, surface.vEndFree);
}

void SwapNetUV(CSurfaceObject& surface) {
  RecordUndo(&surface, kUndoPickCopy);
  const int rows = surface.rows, cols = surface.cols;
  if (NetCount(surface) == static_cast<int64_t>(rows) * cols) {
    std::vector<Vec3> swapped(static_cast<size_t>(NetCount(surface)));
    // Point (i, j) lands at j x rows + i: in a 2 x 3 net, (0, 2) goes to index 4, the start of the
    // last row of the new 3 x 2 net.
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j)
        swapped[static_cast<size_t>(static_cast<int64_t>(j) * rows + i)] = surface.NetPoint(i, j);
    std::copy(swapped.begin(), swapped.end(), surface.points.begin());
    std::swap(surface.rows, surface.cols);
  }
  ExchangeIfDifferent(surface.uClosed, surface.vClosed);
  ExchangeIfDifferent(surface.uStartFree, surface.vStartFree);
  ExchangeIfDifferent(surface.uEndFree, surface.vEndFree);
  std::swap(surface.uLevel, surface.vLevel);
  surface.normalSign = -surface.normalSign;
}

void CloseSurfacesU() {
  ChangePickedSurfaces(kUndoSavedCopy, [](CSurfaceObject& s) { s.uClosed = 1; });
}
void OpenSurfacesU() {
  ChangePickedSurfaces(kUndoSavedCopy, [](CSurfaceObject& s) { s.uClosed = 0; });
}
void CloseSurfacesV() {
  ChangePickedSurfaces(kUndoSavedCopy, [](CSurfaceObject& s) { s.vClosed = 1; });
}
void OpenSurfacesV() {
  ChangePickedSurfaces(kUndoSavedCopy, [](CSurfaceObject& s) { s.vClosed = 0; });
}
void ReverseSurfacesU() {
  ChangePickedSurfaces(kUndoPickCopy, [](CSurfaceObject& s) { ReverseNet(s, 0); });
}
void ReverseSurfacesV() {
  ChangePickedSurfaces(kUndoPickCopy, [](CSurfaceObject& s) { ReverseNet(s, 1); });
}
void SwapSurfacesUV() {
  ChangePickedSurfaces(-1, [](CSurfaceObject& s) { SwapNetUV(s); });
}

void FlipNormals() {
  if (!g_currentCamera) return;  // nothing could record the flips
  // Picked objects of other types count here too, so the surface-only helper does not serve.
  for (CSceneObject* object : PickedObjects()) FlipNormalSign(object);
  RedrawAllViews();
}
