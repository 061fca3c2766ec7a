#include "tools/deform/deform_tool.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "app/layer_table.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/group_object.h"
#include "model/object_list.h"
#include "model/placed_object.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "platform/messages.h"
#include "tools/current_view.h"
#include "tools/tool_feedback.h"
#include "tools/view_frame.h"
#include "view/view_camera.h"

namespace {

// The reduced wire frame that feedback draws while a normal wire-frame view is dragged in.
constexpr int kFeedbackWireFrame = -10;

bool IsCollectedKind(const CSceneObject* object) {
  const int kind = object->Kind();
  return kind == kKindPointList || kind == kKindPlaced;
}

// The objects a deformation works on: of a collected kind, shown or picked, on a visible layer.
bool IsCollectedObject(const CSceneObject* object) {
  return IsCollectedKind(object) && IsShownState(object->state) && IsLayerVisible(object->layer);
}

// Control points that Hide CV has hidden count as unpicked: what the user cannot see as picked
// does not move, as with Move.
bool HasPickedCv(const CPointListObject& object) {
  if (object.cvsHidden) return false;
  for (int32_t flag : object.pickFlags)
    if (flag) return true;
  return false;
}

int CurrentRenderMode() { return g_currentCamera ? g_currentCamera->renderMode : 0; }

bool IsFiniteFrame(const Matrix4& f) {
  for (float v : f.m)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

void DrawObjectsWithPickedCvs(CSceneObject* object, int mode) {
  if (!object) return;
  if (object->Kind() == kKindPointList) {
    if (HasPickedCv(*static_cast<CPointListObject*>(object))) object->Draw(mode);
    return;
  }
  if (object->TypeCode() != kTypeGroup) return;
  auto* group = static_cast<CGroupObject*>(object);
  for (CSceneObject* child = group->children; child; child = child->next) {
    if (IsShownState(child->state)) DrawObjectsWithPickedCvs(child, mode);
    if (group->OnlyBodyShown()) break;
  }
}

CDeformTool::CDeformTool(const ToolKey& key) : CInteractiveTool(key, kToolBase) {}

void CDeformTool::Init() {
  axisA = -1;
  amount = startAmount = redoAmount = 0.0f;
  previousVector = Vec3();
  ShowStatus();
  deformable = DeformSet();
  rigid = DeformSet();
  collected.clear();
  CSceneObject* cursor = nullptr;
  while (CSceneObject* object = NextObject(&cursor, -1, 0)) {
    if (!IsCollectedObject(object)) continue;
    const size_t before = deformable.points.size() + deformable.frames.size() + rigid.points.size() + rigid.frames.size();
    CollectObject(object, object->state, -1);
    const size_t after = deformable.points.size() + deformable.frames.size() + rigid.points.size() + rigid.frames.size();
    if (after != before) collected.push_back(object);
  }
}

void CDeformTool::CollectObject(CSceneObject* object, int whole, int owner) {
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
      childOwner = frameA;
    }
    for (CSceneObject* child = group->children; child; child = child->next) {
      if (whole) {
        CollectObject(child, whole, childOwner);
      } else {
        if (child->state < kStateHidden) CollectObject(child, 0, childOwner);
        if (group->OnlyBodyShown()) break;
      }
    }
    return;
  }
  auto* list = static_cast<CPointListObject*>(object);
  const int count = list->pointCount();
  if (owner < 0 && !object->nonDeformable) {
    if (!whole && !HasPickedCv(*list)) return;
    for (int i = 0; i < count; ++i) {
      if (!whole && !list->pickFlags[i]) continue;
      deformable.points.push_back(&list->points[i]);
      deformable.pointCopies.push_back(list->points[i]);
    }
    return;
  }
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

void CDeformTool::Apply() {
  if (amount == 0.0f) {
    for (int i = 0; i < deformable.PointCount(); ++i) *deformable.points[i] = deformable.pointCopies[i];
    for (int i = 0; i < deformable.FrameCount(); ++i) *deformable.frames[i] = deformable.frameCopies[i];
    for (int i = 0; i < rigid.PointCount(); ++i) *rigid.points[i] = rigid.pointCopies[i];
    for (int i = 0; i < rigid.FrameCount(); ++i) *rigid.frames[i] = rigid.frameCopies[i];
    return;
  }
  for (int i = 0; i < deformable.PointCount(); ++i) DeformPoint(deformable.pointCopies[i], deformable.points[i]);
  for (int i = 0; i < deformable.FrameCount(); ++i) DeformFrame(deformable.frameCopies[i], deformable.frames[i]);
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

bool CDeformTool::DeformedShapeFinite() const {
  for (const DeformSet* set : {&deformable, &rigid}) {
    for (const Vec3* p : set->points)
      if (!IsFiniteVec3(*p)) return false;
    for (const Matrix4* f : set->frames)
      if (!IsFiniteFrame(*f)) return false;
  }
  return true;
}

bool CDeformTool::AcceptsAmount(double k) const { return std::isfinite(k); }

void CDeformTool::Commit() {
  if (amount == 0.0f) return;
  const float kept = amount;
  amount = 0.0f;
  Apply();
  for (CSceneObject* object : collected) RecordUndo(object, kUndoPickCopy);
  amount = kept;
  Apply();
}

void CDeformTool::OnLeave(bool commit) {
  if (commit) Commit();
}

void CDeformTool::OnLButtonDown(uint32_t, int x, int y) {
  if (!g_currentCamera) return;
  PrepareCurrentView();
  depthAxis = ViewFrame::OfCurrentView().depth;
  if (axisA >= 0) {
    drag.PressLeftInPlane(x, y);
  } else {
    axisC = depthAxis;
    drag.PressLeft(x, y);
  }
  previousVector = Vec3();
  startAmount = amount;
  pressAxisA = axisA;
  pressRedoAmount = redoAmount;
  RefreshAllViews(kRefreshShow);
}

void CDeformTool::CancelDrag() {
  if (!drag.End()) return;
  axisA = pressAxisA;
  redoAmount = pressRedoAmount;
  amount = startAmount;
  previousVector = Vec3();
  Apply();
  ShowStatus();
}

void CDeformTool::OnMouseMove(uint32_t, int x, int y) {
  if (!drag.Running() || !g_currentCamera) return;
  PrepareCurrentView();
  drag.MoveTo(kMkLButton, x, y);
  Vec3 vector = drag.vector;
  if (axisA >= 0) {
    // Later drags count only along A.
    PointAxis(vector, axisB) = 0.0f;
    PointAxis(vector, axisC) = 0.0f;
  }
  if (!PointsDiffer(vector, previousVector)) return;
  if (axisA < 0) {
    constraintAxis = drag.constraint;
    if (constraintAxis < 0 || PointAxis(vector, constraintAxis) == 0.0f) return;
    if (constraintAxis == (axisC + 1) % 3) {
      axisA = (axisC + 1) % 3;
      axisB = (axisC + 2) % 3;
      sign = 1;
    } else {
      axisA = constraintAxis;
      axisB = (axisC + 1) % 3;
      sign = -1;
    }
    redoAmount = 0.0f;
  }
  const double g = 0.5 / static_cast<double>(g_currentCamera->gridStep);
  const Vec3 start = drag.start;
  const double next = AmountFromDrag(PointAxis(vector, axisA), g, PointAxis(start, axisA), PointAxis(start, axisB)) +
                      static_cast<double>(startAmount);
  const bool wireFrame = CurrentRenderMode() < kRenderFastShading;
  {
    std::optional<FeedbackChange> change;
    if (wireFrame) change.emplace(FeedbackChange::kAllViews);
    previousVector = vector;
    // An amount that gives no usable shape leaves the one reached before.
    const float previous = amount;
    if (AcceptsAmount(next) && std::isfinite(static_cast<float>(next))) {
      amount = static_cast<float>(next);
      Apply();
      if (DeformedShapeFinite()) {
        // A drag that set the amount makes the undone one unreachable.
        redoAmount = 0.0f;
        // The design shows the deformation from now on, though its undo entries wait for the commit.
        if (amount != previous) MarkCurrentModelChanged();
      } else {
        amount = previous;
        Apply();
      }
    }
    ShowStatus();
  }
  if (!wireFrame) RedrawAllViews();
}

void CDeformTool::OnLButtonUp(uint32_t, int, int) {
  if (!drag.End()) return;
  if (axisA >= 0) {
    Apply();
    RedrawAllViews();
  } else {
    RefreshAllViews(kRefreshToggle);
  }
}

void CDeformTool::DrawFeedback(uint32_t state) {
  // A drag taken back with Escape shows nothing more while the button is still held.
  if (!state || !drag.Running()) return;
  const Vec3 end = AddVec3(drag.start, previousVector);
  DrawFeedbackMarker(drag.start);
  DrawFeedbackMarker(end);
  DrawFeedbackLine(drag.start, end);
  const int renderMode = CurrentRenderMode();
  if (renderMode >= kRenderFastShading) return;
  const int mode = renderMode == 0 ? kFeedbackWireFrame : renderMode;
  CSceneObject* cursor = nullptr;
  while (CSceneObject* object = NextObject(&cursor, -1, 0)) {
    if (!IsLayerVisible(object->layer)) continue;
    if (object->state == kStatePicked) object->Draw(mode);
    else if (object->state == kStateShown && !object->nonDeformable) DrawObjectsWithPickedCvs(object, mode);
  }
}

void CDeformTool::Undo() {
  if (amount == 0.0f) return;
  redoAmount = amount;
  amount = 0.0f;
  ShowStatusById(10059);
  Apply();
  RedrawAllViews();
}

void CDeformTool::Redo() {
  if (redoAmount == 0.0f) return;
  amount = redoAmount;
  redoAmount = 0.0f;
  ShowStatusById(10060);
  Apply();
  MarkCurrentModelChanged();
  RedrawAllViews();
}

void CDeformTool::ShowStatus() {}
void CDeformTool::DeformPoint(Vec3, Vec3*) {}
void CDeformTool::DeformFrame(Matrix4, Matrix4*) {}
double CDeformTool::AmountFromDrag(double, double, double, double) { return 1.0; }

void CDeformTool::SetDeformedOrigin(const Matrix4& F, Matrix4& out) {
  Vec3 origin = FrameOrigin(F);
  DeformPoint(FrameOrigin(F), &origin);
  out[12] = origin.x;
  out[13] = origin.y;
  out[14] = origin.z;
}

void CDeformTool::DeformFrameOrigin(const Matrix4& F, Matrix4* p) {
  Matrix4 out = F;
  SetDeformedOrigin(F, out);
  *p = out;
}

void CDeformTool::ShowAmountStatus(int nameId) const {
  char text[256];
  std::snprintf(text, sizeof text, "%s...   %8.7g", GetUIString(nameId).c_str(), static_cast<double>(amount));
  ShowStatusText(text);
}
