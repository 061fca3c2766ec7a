/*
 * Gathers what a mapping may move and writes the moved result back. Collect walks the scene and
 * makes a record for each point, frame origin or surface section that takes part, recording undo
 * first and widening the extent as it goes. Records point at live data, so a Set changes the model
 * at once. In project mode the positions are rewritten in projection space while they are
 * collected, so ProjectionFrame must run before Collect. ApplyRigidMoves and PlaceSections finish
 * the records that stand for more than one point.
 */
#include "tools/mapping/mapping_records.h"

#include <cmath>

#include "app/layer_table.h"
#include "app/shell.h"
#include "model/group_object.h"
#include "model/object_list.h"
#include "model/placed_object.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "model/surface_object.h"
#include "platform/program_state.h"

int g_mapAxisX = 0, g_mapAxisY = 1, g_mapAxisZ = 2;
Matrix4 g_projectionFrame;
// ProjectionFrame sets both matrices together: this one takes world points into projection space,
// the other takes them back.
Matrix4 g_projectionFrameInverse;

namespace {

[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kTools, [] {
  g_mapAxisX = 0;
  g_mapAxisY = 1;
  g_mapAxisZ = 2;
  g_projectionFrame = Matrix4();
  g_projectionFrameInverse = Matrix4();
});

Vec3 UnitAxis(int axis) {
  Vec3 e;
  PointAxis(e, axis) = 1.0f;
  return e;
}

void SetRow(Matrix4& m, int row, Vec3 v) {
  m[row * 4 + 0] = v.x;
  m[row * 4 + 1] = v.y;
  m[row * 4 + 2] = v.z;
}

Matrix4 Transposed(const Matrix4& m) {
  Matrix4 t;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) t[i * 4 + j] = m[j * 4 + i];
  return t;
}

}  // namespace

Vec3 MappingRecord::Get() const {
  // The matrix wins when both pointers are set, and its last row is the position. Without a
  // matrix, `point` must not be null.
  if (originOf) return Vec3((*originOf)[12], (*originOf)[13], (*originOf)[14]);
  return *point;
}

void MappingRecord::Set(Vec3 p) const {
  if (originOf) {
    (*originOf)[12] = p.x;
    (*originOf)[13] = p.y;
    (*originOf)[14] = p.z;
    return;
  }
  *point = p;
}

void ProjectionFrame(float h, float v, float d) {
  // A direction too short to normalise is replaced by the screen's vertical.
  if (h * h + v * v + d * d < 0.001f) {
    h = 0.0f;
    v = 1.0f;
    d = 0.0f;
  }
  Vec3 n;
  PointAxis(n, g_mapAxisX) = h;
  PointAxis(n, g_mapAxisY) = v;
  PointAxis(n, g_mapAxisZ) = d;
  n = n.Normalized();
  Vec3 t = CrossVec3(UnitAxis(g_mapAxisX), n);
  // A direction almost along the horizontal axis leaves no usable cross product, so the vertical
  // axis steps in. The limit is on the squared sine, about 1.8 degrees.
  if (DotVec3(t, t) < 0.001f) t = CrossVec3(UnitAxis(g_mapAxisY), n);
  t = t.Normalized();
  Matrix4 frame = kIdentityMatrix;
  // The rows are perpendicular unit vectors with the direction as the third, so z in projection
  // space is the depth. With the default axes and direction (0, 1, 0) they are (-1, 0, 0), (0, 0,
  // 1) and (0, 1, 0), which takes the point (2, 5, 3) to (-2, 3, 5).
  SetRow(frame, 0, CrossVec3(t, n));
  SetRow(frame, 1, t);
  SetRow(frame, 2, n);
  g_projectionFrame = frame;
  // Transposing inverts the frame only because it is a pure rotation; a move in the last row would
  // break this.
  g_projectionFrameInverse = Transposed(frame);
}

WaitCursorScope::WaitCursorScope() { BeginWaitCursor(); }
WaitCursorScope::~WaitCursorScope() { EndWaitCursor(); }

void MappingRun::RecordOwnerUndo(int kind) {
  // Undo is recorded once per owner, and the first call decides its kind; later calls for the same
  // owner do nothing.
  if (undoRecorded_ || !undoOwner_) return;
  undoRecorded_ = true;
  RecordUndo(undoOwner_, kind);
}

void MappingRun::Widen(const MappingRecord& r) {
  const Vec3 p = mode == kProject ? r.collected : r.Get();
  const float x = PointAxis(p, mode == kProject ? 0 : g_mapAxisX);
  // Both limits are tested without an else, since the first point may have to set the low and the
  // high one.
  if (x < lowX) lowX = x;
  if (x > highX) highX = x;
  // With fewer than two keys only the x extent is kept.
  if (keys < 2) return;
  const float y = PointAxis(p, mode == kProject ? 1 : g_mapAxisY);
  if (y < lowY) lowY = y;
  if (y > highY) highY = y;
}

MappingRecord& MappingRun::Add(Vec3* point, Matrix4* originOf, bool widens) {
  // Comes before any write, because the Set below already changes the model in project mode.
  RecordOwnerUndo();
  MappingRecord& r = records.emplace_back();
  r.point = point;
  r.originOf = originOf;
  r.widens = widens;
  r.extreme = startExtreme;
  if (mode == kProject) {
    r.Set(TransformPoint(r.Get(), g_projectionFrameInverse));
    r.collected = r.Get();
  }
  if (widens) Widen(r);
  return r;
}

void MappingRun::Collect(const CSceneObject* target, const CSceneObject* throughGroup) {
  ForEachObject(-1, 0, [&](CSceneObject* object) {
    if (object == target || object == throughGroup) return;
    if (object->state != kStateShown && object->state != kStatePicked) return;
    if (!IsLayerVisible(object->layer)) return;
    // The owner is the object that the walk delivers, so the members of a group record their undo
    // under the whole group.
    undoOwner_ = object;
    undoRecorded_ = false;
    CollectObject(object, object->state);
  });
  undoOwner_ = nullptr;
}

namespace {

// The x-y box area of n points (stride apart) in projection space.
float SectionArea(const Vec3* points, int n, int stride) {
  // Needs at least one point; the caller has checked that rows and cols are positive.
  float lx = 1e30f, hx = -1e30f, ly = 1e30f, hy = -1e30f;
  for (int k = 0; k < n; ++k) {
    const Vec3 p = TransformPoint(points[k * stride], g_projectionFrameInverse);
    lx = std::fmin(lx, p.x);
    hx = std::fmax(hx, p.x);
    ly = std::fmin(ly, p.y);
    hy = std::fmax(hy, p.y);
  }
  return (hx - lx) * (hy - ly);
}

}  // namespace

void MappingRun::CollectObject(CSceneObject* object, int state) {
  const bool picked = state == kStatePicked;
  // Tested before the group case, so a picked group that must not deform moves as one body instead
  // of child by child.
  if (picked && object->nonDeformable) {
    RecordOwnerUndo();
    // The frame is saved before Add, which in project mode overwrites its origin with
    // projection-space coordinates.
    rigid.push_back(RigidMoveEntry{object, object->axisFrame});
    MappingRecord& r = Add(nullptr, &object->axisFrame, true);
    r.frame = &object->axisFrame;
    r.matrix = object->axisFrame;
    r.matrix[12] = r.matrix[13] = r.matrix[14] = 0.0f;
    return;
  }
  if (object->TypeCode() == kTypeGroup) {
    auto* group = static_cast<CGroupObject*>(object);
    for (CSceneObject* child = group->children; child; child = child->next) {
      if (picked) {
        CollectObject(child, state);
        continue;
      }
      // When only the body is shown, the first child alone is considered.
      if (group->OnlyBodyShown() && child != group->children) break;
      if (child->state < 2) CollectObject(child, kStateShown);
    }
    return;
  }
  if (mode == kProject && keepSections && picked && object->TypeCode() == kTypeSurface) {
    auto* surface = static_cast<CSurfaceObject*>(object);
    const int rows = surface->rows, cols = surface->cols;
    // The product is taken in 64 bits so that it cannot overflow. A net that fails the test falls
    // through to the point-by-point case below.
    if (rows > 0 && cols > 0 && static_cast<int64_t>(rows) * cols <= surface->pointCount()) {
      RecordOwnerUndo();
      bool useColumns;
      // A surface closed one way only is cut along its closed direction. Otherwise the middle row
      // and the middle column are compared as seen along the projection, and the one with the
      // smaller box gives the sections; a tie gives rows.
      if (surface->uClosed && !surface->vClosed) {
        useColumns = true;
      } else if (surface->vClosed && !surface->uClosed) {
        useColumns = false;
      } else {
        const float rowArea = SectionArea(&surface->NetPoint(rows / 2, 0), cols, 1);
        const float colArea = SectionArea(&surface->NetPoint(0, cols / 2), rows, cols);
        useColumns = std::fabs(rowArea) > std::fabs(colArea);
      }
      const int sections = useColumns ? cols : rows;
      const int count = useColumns ? rows : cols;
      const int stride = useColumns ? cols : 1;
      for (int s = 0; s < sections; ++s) {
        Vec3* first = useColumns ? &surface->NetPoint(0, s) : &surface->NetPoint(s, 0);
        double cx = 0, cy = 0, cz = 0;
        for (int k = 0; k < count; ++k) {
          cx += first[k * stride].x;
          cy += first[k * stride].y;
          cz += first[k * stride].z;
        }
        const Vec3 centre(static_cast<float>(cx / count), static_cast<float>(cy / count),
                          static_cast<float>(cz / count));
        // The points become offsets from their centre, so the record moves the centre alone and
        // PlaceSections rebuilds the section. Points (0, 0, 0) and (4, 2, 0) become (-2, -1, 0)
        // and (2, 1, 0) around (2, 1, 0).
        for (int k = 0; k < count; ++k) SubtractFromVec3(first[k * stride], centre);
        MappingRecord& r = records.emplace_back();
        r.centre = centre;
        // The record points into itself, so it must keep its address while others are added.
        r.point = &r.centre;
        r.sectionPoints = first;
        r.sectionCount = count;
        r.sectionStride = stride;
        r.extreme = startExtreme;
        r.Set(TransformPoint(r.Get(), g_projectionFrameInverse));
        r.collected = r.Get();
        Widen(r);
      }
      return;
    }
  }
  if (object->Kind() == kKindPointList) {
    auto* list = static_cast<CPointListObject*>(object);
    for (int32_t i = 0; i < list->pointCount(); ++i) {
      // An object that is only shown contributes just its picked points; a picked one contributes
      // them all.
      if (!picked && !list->pickFlags[i]) continue;
      Add(&list->points[i], nullptr, true);
    }
    if (picked) {
      // The frame's origin travels with the points but does not widen the extent, as it may lie
      // away from them.
      MappingRecord& r = Add(nullptr, &object->axisFrame, false);
      if (mode == kUv) {
        r.frame = &object->axisFrame;
        r.matrix = object->axisFrame;
        r.matrix[12] = r.matrix[13] = r.matrix[14] = 0.0f;
      }
    }
    return;
  }
  if (object->Kind() == kKindPlaced && picked) {
    // Called ahead of Add so that this kind is used rather than Add's default.
    RecordOwnerUndo(mode == kUv ? 2 : 3);
    auto* placed = static_cast<CPlacedObject*>(object);
    for (Matrix4* m : {&object->axisFrame, &placed->placement}) {
      MappingRecord& r = Add(nullptr, m, true);
      r.frame = m;
      r.matrix = *m;
      r.matrix[12] = r.matrix[13] = r.matrix[14] = 0.0f;
    }
  }
}

void MappingRun::ApplyRigidMoves() {
  for (const RigidMoveEntry& entry : rigid) {
    // The step from the saved frame to the moved one: saved x move = moved. Unturned, an origin
    // going from x = 1 to x = 4 gives a move of 3.
    const Matrix4 move = MultiplyMatrix4(InvertMatrix4(entry.savedFrame, 4), entry.object->axisFrame);
    // The old frame is put back first, so that Transform carries the whole object from the
    // position the move was measured from.
    entry.object->axisFrame = entry.savedFrame;
    entry.object->Transform(move, 1);
  }
  rigid.clear();
}

void MappingRun::PlaceSections() {
  for (MappingRecord& r : records) {
    if (!r.sectionPoints) continue;
    // The centre must have its final world position by now, as it becomes the move that is applied
    // to the offsets. With no turn, a centre of (7, 1, 0) puts the offset (-2, -1, 0) at (5, 0,
    // 0).
    r.matrix[12] = r.centre.x;
    r.matrix[13] = r.centre.y;
    r.matrix[14] = r.centre.z;
    for (int k = 0; k < r.sectionCount; ++k) {
      Vec3& p = r.sectionPoints[k * r.sectionStride];
      p = TransformPoint(p, r.matrix);
    }
  }
}
