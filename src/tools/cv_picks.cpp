/*
 * Clears, toggles or marks the picked flags of the control points an object shows. ForEachCvObject
 * finds the point lists, and PickCvs carries each point through the given matrix and puts the
 * result to a test supplied by the rectangle or lasso function. With toggle the flags of accepted
 * points flip, after the old ones are kept for undo if a camera is current; without it those
 * points are drawn and their flags stay.
 */
#include "tools/cv_picks.h"

#include <functional>

#include "model/group_object.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "tools/current_view.h"
#include "view/draw_context.h"

namespace {

// Calls `visit` for every point-list object with shown CVs that takes part: the object itself or,
// through a Boolean object, its children in turn.
void ForEachCvObject(CSceneObject* object, const std::function<void(CPointListObject&)>& visit) {
  if (object == nullptr) return;
  if (object->TypeCode() == kTypeGroup) {
    auto* group = static_cast<CGroupObject*>(object);
    for (CSceneObject* child = group->children; child != nullptr; child = child->next) {
      // The state is tested for children alone; the object passed in by the caller is taken
      // whatever its state.
      if (child->state < kStateHidden) ForEachCvObject(child, visit);
      // The body is the first child, so the loop ends after it, even when the body itself was
      // skipped as hidden.
      if (group->OnlyBodyShown()) break;
    }
    return;
  }
  if (object->Kind() != kKindPointList) return;
  auto* points = static_cast<CPointListObject*>(object);
  if (points->cvsHidden) return;
  visit(*points);
}

// Toggles (keeping the picks for undo first) or marks the CVs that `inside` accepts.
void PickCvs(CSceneObject* object, const Matrix4& matrix, int layer, int toggle,
             const std::function<bool(const Vec3&)>& inside) {
  ForEachCvObject(object, [&](CPointListObject& points) {
    // The copy must precede the loop, which overwrites the flags in place. It is made even if no
    // point turns out to lie inside.
    if (toggle && g_currentCamera) RecordUndo(&points, kUndoPickCopy);
    const int n = points.pointCount();
    for (int i = 0; i < n; ++i) {
      const Vec3 q = TransformPoint(points.points[i], matrix);
      if (!inside(q)) continue;
      int32_t& flag = points.pickFlags[i];
      if (toggle) flag = flag ? 0 : 1;
      else DrawCvMarker(points.points[i].x, points.points[i].y, points.points[i].z, flag, layer);
    }
  });
}

}  // namespace

void ClearCvPicks(CSceneObject* object, int record, int keep) {
  ForEachCvObject(object, [&](CPointListObject& points) {
    if (record && g_currentCamera) RecordUndo(&points, kUndoPickCopy);
    if (!record && keep) return;
    for (int32_t& flag : points.pickFlags) flag = 0;
  });
}

void PickCvsInRect(CSceneObject* object, int left, int top, int right, int bottom, const Matrix4& matrix, int layer,
                   int toggle) {
  const float l = static_cast<float>(left), t = static_cast<float>(top);
  const float r = static_cast<float>(right), b = static_cast<float>(bottom);
  // All four edges count as inside. The corners must come in order: with left greater than right
  // nothing is accepted.
  PickCvs(object, matrix, layer, toggle, [&](const Vec3& q) { return l <= q.x && q.x <= r && t <= q.y && q.y <= b; });
}

void PickCvsInLasso(CSceneObject* object, int count, const float* points, int left, int top, int right, int bottom,
                    const Matrix4& matrix, int layer, int toggle) {
  if (!toggle) return;
  PickCvs(object, matrix, layer, toggle, [&](const Vec3& q) {
    return PointInPickLasso(TruncatePixel(q.x), TruncatePixel(q.y), count, points, left, top, right, bottom) != 0;
  });
}

int PointInPickLasso(int x, int y, int count, const float* points, int left, int top, int right, int bottom) {
  if (x < left || y < top || x > right || y > bottom || count <= 0 || !points) return 0;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  bool inside = false;
  float px = points[3 * (count - 1)], py = points[3 * (count - 1) + 1];
  for (int i = 0; i < count; ++i) {
    const float cx = points[3 * i], cy = points[3 * i + 1];
    // One end counts as below only when strictly greater, so a vertex exactly at the point's
    // height is not counted twice. It also guarantees py and cy differ, which keeps the division
    // below from dividing by zero.
    if ((py > fy) != (cy > fy)) {
      // Each edge crossed to the right of the point flips the result. For (5,5) in a square from 0
      // to 10, the edge at x = 10 flips it once and the edge at x = 0 does not, so the point is
      // inside. Edges wholly to the right need no division.
      if ((px > fx && cx > fx) || fx < ((py - fy) * cx + (fy - cy) * px) / (py - cy)) inside = !inside;
    }
    px = cx;
    py = cy;
  }
  return inside ? 1 : 0;
}

void DrawCvMarker(float x, float y, float z, int picked, int layer) {
  SetObjectPen(picked ? kStatePicked : kStateShown, layer);
  BeginPrimitive(0);
  AddVertex(Vec3(x, y, z));
  EndPrimitive();
}
