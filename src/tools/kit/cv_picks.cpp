#include "tools/kit/cv_picks.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "model/group_object.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "tools/kit/current_view.h"
#include "view/draw_context.h"

namespace {

// Calls `visit` for every point-list object with shown CVs that takes part: the object itself or,
// through a Boolean object, its children in turn.
void ForEachCvObject(CSceneObject* object, const std::function<void(CPointListObject&)>& visit) {
  if (object == nullptr) return;
  if (object->TypeCode() == kTypeGroup) {
    auto* group = static_cast<CGroupObject*>(object);
    for (CSceneObject* child = group->children; child != nullptr; child = child->next) {
      if (child->state < kStateHidden) ForEachCvObject(child, visit);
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
  PickCvs(object, matrix, layer, toggle, [&](const Vec3& q) { return l <= q.x && q.x <= r && t <= q.y && q.y <= b; });
}

void PickCvsInLasso(CSceneObject* object, PickLasso& lasso, const Matrix4& matrix, int layer, int toggle) {
  if (!toggle) return;
  PickCvs(object, matrix, layer, toggle,
          [&](const Vec3& q) { return lasso.Contains(TruncatePixel(q.x), TruncatePixel(q.y)) != 0; });
}

namespace {

// Taller boxes than this test each pixel round every edge rather than keep their rows.
constexpr int64_t kMostLassoRows = 1 << 16;

}  // namespace

PickLasso::PickLasso(int count, const float* points, int left, int top, int right, int bottom)
    : count_(count), points_(points), left_(left), top_(top), right_(right), bottom_(bottom) {
  const int64_t rows = int64_t{bottom} - top + 1;
  if (count > 0 && points && rows > 0 && rows <= kMostLassoRows) {
    rows_.resize(static_cast<size_t>(rows));
    made_.assign(static_cast<size_t>(rows), 0);
  }
}

// An edge that crosses the row counts for a pixel left of both its ends or left of where it meets the
// row: for the pixel at fx, fx < max(both ends' least x, the meeting x), a value that does not depend
// on fx. A value that is not a number never counts.
const std::vector<float>& PickLasso::Row(int y) {
  const size_t index = static_cast<size_t>(y - top_);
  std::vector<float>& row = rows_[index];
  if (made_[index]) return row;
  made_[index] = 1;
  const float fy = static_cast<float>(y);
  const float never = -std::numeric_limits<float>::infinity();
  float px = points_[3 * (count_ - 1)], py = points_[3 * (count_ - 1) + 1];
  for (int i = 0; i < count_; ++i) {
    const float cx = points_[3 * i], cy = points_[3 * i + 1];
    if ((py > fy) != (cy > fy)) {
      const float ends = std::isnan(px) || std::isnan(cx) ? never : std::min(px, cx);
      const float meets = ((py - fy) * cx + (fy - cy) * px) / (py - cy);
      row.push_back(meets > ends ? meets : ends);
    }
    px = cx;
    py = cy;
  }
  std::sort(row.begin(), row.end());
  return row;
}

int PickLasso::Contains(int x, int y) {
  if (rows_.empty()) return PointInPickLasso(x, y, count_, points_, left_, top_, right_, bottom_);
  if (x < left_ || y < top_ || x > right_ || y > bottom_) return 0;
  const std::vector<float>& row = Row(y);
  const auto right = std::upper_bound(row.begin(), row.end(), static_cast<float>(x));
  return (row.end() - right) % 2 == 0 ? 0 : 1;
}

int PointInPickLasso(int x, int y, int count, const float* points, int left, int top, int right, int bottom) {
  if (x < left || y < top || x > right || y > bottom || count <= 0 || !points) return 0;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  bool inside = false;
  float px = points[3 * (count - 1)], py = points[3 * (count - 1) + 1];
  for (int i = 0; i < count; ++i) {
    const float cx = points[3 * i], cy = points[3 * i + 1];
    if ((py > fy) != (cy > fy)) {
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

int FindCurvePointAt(const Vec3* points, int count, int x, int y) {
  PrepareCurrentView();
  SetPickAperture(5);
  const float aperture = 5.0f;
  Matrix4 composed = GetComposedMatrix();
  for (int i = 0; i < count; ++i) {
    Vec3 q = TransformPoint(points[i], composed);
    if (std::fabs(q.x - static_cast<float>(x)) <= aperture && std::fabs(q.y - static_cast<float>(y)) <= aperture)
      return i;
  }
  return -1;
}
