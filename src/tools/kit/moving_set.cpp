/*
 * Decides which objects and control points a move carries along, draws them as feedback, and moves
 * them by a matrix per object or through a gathered set of pointers with copies of the old values.
 * For the set, Gather runs first; once the deformable points and frames have been changed in
 * place, FollowFrames carries the rigid ones after their owner frames, and Restore writes the
 * copies back. The pointers lead into the objects' own storage, so they hold only while the
 * objects live and their point arrays keep their size.
 */
#include "tools/kit/moving_set.h"

#include <cmath>

#include "app/layer_table.h"
#include "app/settings.h"
#include "model/group_object.h"
#include "model/object_list.h"
#include "model/placed_object.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "tools/kit/current_view.h"
#include "tools/kit/tool_feedback.h"
#include "view/current_view.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

namespace {

// The reduced wire frame that feedback draws while a normal wire-frame view is dragged in.
constexpr int kFeedbackWireFrame = -10;

bool IsFiniteFrame(const Matrix4& f) {
  for (float v : f.m)
    if (!std::isfinite(v)) return false;
  return true;
}

bool IsGatheredKind(const CSceneObject* object) {
  const int kind = object->Kind();
  return kind == kKindPointList || kind == kKindPlaced;
}

}  // namespace

// Pick flags left set on hidden control points do not count.
bool HasMovingCvs(const CSceneObject* object) {
  if (object->Kind() != kKindPointList) return false;
  const auto* list = static_cast<const CPointListObject*>(object);
  if (list->cvsHidden) return false;
  for (int32_t flag : list->pickFlags)
    if (flag) return true;
  return false;
}

bool OnMovingLayer(const CSceneObject* object, const MovingRules& rules) {
  if (!IsLayerVisible(object->layer)) return false;
  return rules.layers == MovingLayers::kVisible || IsLayerEditable(object->layer);
}

// A point list with even one picked point is drawn through its own Draw, and groups are searched
// to any depth.
void DrawMovingCvs(CSceneObject* object, int mode, const MovingRules& rules) {
  if (!object) return;
  if (object->Kind() == kKindPointList) {
    if (HasMovingCvs(object)) object->Draw(mode);
    return;
  }
  if (object->TypeCode() != kTypeGroup) return;
  auto* group = static_cast<CGroupObject*>(object);
  if (rules.dissolvedGroupsStay && group->IsDissolved()) return;
  for (CSceneObject* child = group->children; child; child = child->next) {
    if (IsShownState(child->state)) DrawMovingCvs(child, mode, rules);
    // The body is the first child, so the walk ends after it when the subtractors are hidden.
    if (group->OnlyBodyShown()) break;
  }
}

void DrawMovingFeedback(Vec3 start, Vec3 end, const MovingRules& rules) {
  DrawFeedbackVector(start, end);
  const int renderMode = CurrentRenderMode();
  if (renderMode >= kRenderFastShading) return;
  const int mode = renderMode == 0 ? kFeedbackWireFrame : renderMode;
  const uint32_t pickColour = g_settings.ColorPick;
  // The pick colour is a global setting, lent to the feedback pen for this loop only; a return
  // added before it is put back would leave the setting changed.
  if (rules.pickedInFeedbackPen) g_settings.ColorPick = g_drawContext.pen.colour;
  for (CSceneObject* object = ObjectListHead(); object; object = object->next) {
    if (!IsShownState(object->state) || !OnMovingLayer(object, rules)) continue;
    if (object->state == kStatePicked) object->Draw(mode);
    else if (!(rules.nonDeformableStays && object->nonDeformable)) DrawMovingCvs(object, mode, rules);
  }
  g_settings.ColorPick = pickColour;
}

// Children of groups are not visited: a shown group is kept even when nothing inside it is picked.
std::vector<CSceneObject*> GatherMovingObjects(const MovingRules& rules) {
  std::vector<CSceneObject*> moving;
  for (CSceneObject* object = ObjectListHead(); object; object = object->next) {
    if (!IsShownState(object->state) || !OnMovingLayer(object, rules)) continue;
    // An unpicked object moves only its picked control points: without any it does not change.
    if (object->state == kStateShown && object->Kind() == kKindPointList && !HasMovingCvs(object)) continue;
    moving.push_back(object);
  }
  return moving;
}

void ApplyMatrixRule(const std::vector<CSceneObject*>& objects, int undoKind,
                     const std::function<Matrix4(const CSceneObject*)>& matrixOf) {
  for (CSceneObject* object : objects) {
    // The matrix is worked out before the object changes, so matrixOf sees it unmoved, and the
    // undo record is taken before Transform.
    const Matrix4 matrix = matrixOf(object);
    RecordUndo(object, undoKind);
    object->Transform(matrix, object->state);
  }
}

// --- The set of points and frames

void MovingSet::Gather(const MovingRules& rules_) {
  rules = rules_;
  deformable = DeformSet();
  rigid = DeformSet();
  objects.clear();
  CSceneObject* cursor = nullptr;
  while (CSceneObject* object = NextObject(&cursor, -1, 0)) {
    if (!IsGatheredKind(object) || !IsShownState(object->state) || !OnMovingLayer(object, rules)) continue;
    // The totals show whether Add took anything; an object that gave nothing stays out of objects
    // and so gets no undo record.
    const size_t before = deformable.points.size() + deformable.frames.size() + rigid.points.size() + rigid.frames.size();
    Add(object, object->state, -1);
    const size_t after = deformable.points.size() + deformable.frames.size() + rigid.points.size() + rigid.frames.size();
    if (after != before) objects.push_back(object);
  }
}

// Non-zero whole takes everything in the object, zero only its picked control points. An owner of
// -1 lets the parts move freely; otherwise it is an index into deformable.frames, and the parts go
// to the rigid set to follow that frame.
void MovingSet::Add(CSceneObject* object, int whole, int owner) {
  if (!object) return;
  // The frames: frame A, and the placement of a placed object.
  int frameA = -1;
  auto addFrame = [&](Matrix4* frame) {
    if (owner < 0) {
      deformable.frames.push_back(frame);
      deformable.frameCopies.push_back(*frame);
      return deformable.FrameCount() - 1;
    }
    rigid.frames.push_back(frame);
    rigid.frameCopies.push_back(*frame);
    rigid.frameOwners.push_back(owner);
    return -1;
  };
  if (whole) {
    // Only the index of frame A is kept, since it is the one that rigid parts follow; the
    // placement's index is dropped.
    frameA = addFrame(&object->axisFrame);
    if (object->Kind() == kKindPlaced) addFrame(&static_cast<CPlacedObject*>(object)->placement);
  }
  if (object->Kind() != kKindPointList) {
    if (object->TypeCode() != kTypeGroup) return;
    auto* group = static_cast<CGroupObject*>(object);
    int childOwner = owner;
    if (owner < 0 && group->nonDeformable) {
      // An unpicked non-deformable group has no frame of its own here: it gives nothing.
      if (!whole) return;
      // From here down every part is rigid: if the group's frame A has index 2, the points and
      // frames of all its descendants get owner 2.
      childOwner = frameA;
    }
    for (CSceneObject* child = group->children; child; child = child->next) {
      // A whole group takes its hidden children and subtractors too, so they stay in place
      // relative to the rest; otherwise only what is shown can give picked points.
      if (whole) {
        Add(child, whole, childOwner);
      } else {
        if (child->state < kStateHidden) Add(child, 0, childOwner);
        if (group->OnlyBodyShown()) break;
      }
    }
    return;
  }
  auto* list = static_cast<CPointListObject*>(object);
  const int count = list->pointCount();
  if (owner < 0 && !object->nonDeformable) {
    if (!whole && !HasMovingCvs(list)) return;
    for (int i = 0; i < count; ++i) {
      if (!whole && !list->pickFlags[i]) continue;
      deformable.points.push_back(&list->points[i]);
      deformable.pointCopies.push_back(list->points[i]);
    }
    return;
  }
  // Picked control points of a non-deformable list do not move by themselves.
  if (!whole) return;
  // A non-deformable object follows its own frame A, the frame added last.
  const int pointOwner = owner >= 0 ? owner : frameA;
  if (pointOwner < 0) return;
  for (int i = 0; i < count; ++i) {
    rigid.points.push_back(&list->points[i]);
    rigid.pointCopies.push_back(list->points[i]);
    rigid.pointOwners.push_back(pointOwner);
  }
}

// The copies are kept, so this can be repeated after each trial move.
void MovingSet::Restore() {
  for (int i = 0; i < deformable.PointCount(); ++i) *deformable.points[i] = deformable.pointCopies[i];
  for (int i = 0; i < deformable.FrameCount(); ++i) *deformable.frames[i] = deformable.frameCopies[i];
  for (int i = 0; i < rigid.PointCount(); ++i) *rigid.points[i] = rigid.pointCopies[i];
  for (int i = 0; i < rigid.FrameCount(); ++i) *rigid.frames[i] = rigid.frameCopies[i];
}

// Works from the copies, not the current values, so repeated calls do not add up. If an owner
// frame was copied at x = 2 and now stands at x = 5, unrotated, Q shifts by 3 and a point copied
// at x = 10 lands at 13.
void MovingSet::FollowFrames() {
  if (rigid.points.empty() && rigid.frames.empty()) return;
  // How each owner frame moved: Q = inverse(its copy) x the frame now, made once per owner.
  std::vector<Matrix4> moves(deformable.frames.size());
  std::vector<char> made(deformable.frames.size(), 0);
  auto move = [&](int o) -> const Matrix4& {
    if (!made[o]) {
      moves[o] = MultiplyMatrix4(InvertMatrix4(deformable.frameCopies[o], 4), *deformable.frames[o]);
      made[o] = 1;
    }
    return moves[o];
  };
  for (int i = 0; i < rigid.PointCount(); ++i)
    *rigid.points[i] = TransformPoint(rigid.pointCopies[i], move(rigid.pointOwners[i]));
  for (int i = 0; i < rigid.FrameCount(); ++i)
    *rigid.frames[i] = MultiplyMatrix4(rigid.frameCopies[i], move(rigid.frameOwners[i]));
}

// Reads the values through the pointers, so the rigid ones are judged as FollowFrames last wrote
// them.
bool MovingSet::Finite() const {
  for (const DeformSet* set : {&deformable, &rigid}) {
    for (const Vec3* p : set->points)
      if (!IsFiniteVec3(*p)) return false;
    for (const Matrix4* f : set->frames)
      if (!IsFiniteFrame(*f)) return false;
  }
  return true;
}

// Restoring first makes the undo records hold the state from before the move; the moved values are
// lost by it and have to be applied again afterwards.
void MovingSet::RecordUndoOfGathered() {
  Restore();
  for (CSceneObject* object : objects) RecordUndo(object, kUndoPickCopy);
}
