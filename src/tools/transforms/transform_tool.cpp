/*
 * Turns mouse drags, or numbers typed in a dialog, into a matrix and applies it to the picked
 * objects. A press opens an undo step and lets the concrete tool fold its last amounts into its
 * running totals. Each move that changes the drag vector computes the matrix of the whole drag,
 * undoes the previous preview and applies the new one in a fresh step, so the release has only to
 * end the drag and redraw. The dialog commands share the same apply function without a drag.
 */
#include "tools/transforms/transform_tool.h"

#include <cmath>
#include <cstdio>

#include "app/layer_table.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "platform/program_state.h"
#include "tools/kit/current_view.h"
#include "tools/kit/moving_set.h"
#include "tools/kit/snapping.h"
#include "tools/kit/tool_feedback.h"
#include "tools/kit/tool_services.h"
#include "tools/kit/transform_dialog.h"
#include "view/view_camera.h"

int g_transformToolRunning = 0;
// Takes the values 0 for the world origin and 2 for object axes; a tool's own reference field
// holds 0 or 1 instead.
int g_transformReference = 0;

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

void ResetTransformTools() {
  g_transformToolRunning = 0;
  g_transformReference = 0;
}
[[maybe_unused]] const bool kResetRegistered = RegisterStateReset(StateLayer::kTools, ResetTransformTools);

// The transforms take what lies on a visible and editable layer; a dissolved Boolean moves whole or
// not at all, and the picked objects show in the feedback pen while they are dragged.
constexpr MovingRules kTransformRules{MovingLayers::kVisibleAndEditable, false, true, true};

// The axis of a constrained drag: a tentative -1 - a stands for axis a.
int AxisOf(int constraint) { return constraint < 0 ? -1 - constraint : constraint; }

char AxisLetter(int axis) { return static_cast<char>('X' + axis); }

// Flip and Roll divide the drag by this step and turn half a degree per step, so 10 steps give 5
// degrees.
double GridStep() { return SnapStep(0); }

}  // namespace

// Multiplies the inverse frame, m and the frame, so m acts about the object's own axes; an
// identity frame gives m back.
Matrix4 InObjectFrame(const CSceneObject* object, const Matrix4& m) {
  return MultiplyMatrix4(MultiplyMatrix4(InvertMatrix4(object->axisFrame, 4), m), object->axisFrame);
}

// --- Applying a transform

void ApplyTransformToPicked(int objectAxis, const Matrix4& m, int copies) {
  // With a count of 0 or less the picked objects themselves are transformed and nothing is copied.
  if (copies <= 0) {
    ApplyMatrixRule(GatherMovingObjects(kTransformRules), kUndoPickCopy,
                    [&](const CSceneObject* object) { return objectAxis ? InObjectFrame(object, m) : m; });
    return;
  }
  // Every pass copies the objects picked at the start: no pass sees a copy.
  Matrix4 power = m;
  const std::vector<CSceneObject*> picked = PickedObjects();
  // The count includes the original: 4 runs three passes, which place copies at m, m squared and m
  // cubed, and 1 adds nothing.
  for (int pass = 1; pass < copies; ++pass) {
    for (CSceneObject* object : picked) {
      if (!OnMovingLayer(object, kTransformRules)) continue;
      CSceneObject* copy = AddObjectCopy(object);
      // A failed copy ends all passes; the copies made before it stay.
      if (!copy) return;
      copy->Transform(objectAxis ? InObjectFrame(copy, power) : power, 1);
    }
    power = MultiplyMatrix4(power, m);
  }
}

// --- The tool

CTransformTool::CTransformTool(const ToolKey& key, int reference_) : CInteractiveTool(key, kToolBase), reference(reference_) {
  g_transformToolRunning = 1;
}

void CTransformTool::OnLeave(bool) { g_transformToolRunning = 0; }

std::string CTransformTool::ReferenceName() const { return GetUIString(reference ? 10050 : 10048); }

void CTransformTool::OnLButtonDown(uint32_t, int x, int y) { Press(1, x, y); }
void CTransformTool::OnRButtonDown(uint32_t, int x, int y) { Press(2, x, y); }
void CTransformTool::OnLButtonUp(uint32_t, int, int) { Release(1); }
void CTransformTool::OnRButtonUp(uint32_t, int, int) { Release(2); }

// Kind 1 is the left button and 2 the right. A second button pressed during a drag is ignored, so
// one drag keeps one undo step, which the first mouse move then replaces.
void CTransformTool::Press(int kind, int x, int y) {
  if (drag.Running() || !g_currentCamera) return;
  BeginUndoStep();
  if (kind == 1) BeginLeftDrag(x, y);
  else BeginRightDrag(x, y);
  previousDelta = Vec3();
  // CSizeTool::ComputeTransform can return without setting the matrix; starting from identity,
  // such a drag changes nothing.
  matrix = kIdentityMatrix;
  PrepareCurrentView();
  g_currentCamera->Refresh(kRefreshShow);
}

void CTransformTool::Release(int kind) {
  // Only the button that started the drag can end it.
  if (drag.Button() != kind) return;
  EndDrag();
}

void CTransformTool::CancelDrag() {
  if (!drag.Running()) return;
  drag.End();
  // The drag's step holds everything it has moved so far.
  DropLastStep();
  BeginUndoStep();
  // A zero delta gives each tool the amounts it had at the press, and the status line says so.
  previousDelta = drag.vector = Vec3();
  ComputeTransform();
  std::string text = "<" + ReferenceName() + "> ";
  FormatStatus(text);
  ShowStatusText(text);
}

void CTransformTool::EndDrag() {
  drag.End();
  RedrawAllViews();
}

void CTransformTool::OnMouseMove(uint32_t, int x, int y) {
  if (!drag.Running() || !g_currentCamera) return;
  PrepareCurrentView();
  drag.Track(x, y);
  // ComputeTransform reads constraintAxis and not the drag's own constraint, so it must be brought
  // up to date before that call.
  if (drag.kind == 4) constraintAxis = drag.constraint;
  const Vec3 delta = drag.vector;
  if (!PointsDiffer(delta, previousDelta)) return;
  const bool wireFrame = CurrentRenderMode() < kRenderFastShading;
  // In wire-frame modes the two toggles bracket the change: this one runs while the objects and
  // previousDelta still hold the old position, the second after both have moved. Shaded modes
  // redraw everything instead.
  if (wireFrame) RefreshAllViews(kRefreshToggle);
  previousDelta = delta;
  ComputeTransform();
  // The preview of this drag so far goes; the whole drag's transform takes its place.
  UndoLastStep();
  BeginUndoStep();
  // The matrix covers the drag from the press on: a vector of 2 followed by one of 5 leaves the
  // objects moved by 5, not 7.
  ApplyTransformToPicked(reference, matrix, 0);
  if (wireFrame) RefreshAllViews(kRefreshToggle);
  else RedrawAllViews();
  std::string text = "<" + ReferenceName() + "> ";
  FormatStatus(text);
  ShowStatusText(text);
  // Cleared after FormatStatus, which reads the count to decide whether the running totals still
  // hold.
  undoCount = 0;
}

void CTransformTool::DrawFeedback(uint32_t state) {
  // A drag taken back with Escape shows nothing more while the button is still held.
  if (!state || !drag.Running()) return;
  // Uses the delta last applied to the objects, not the raw mouse position, so the feedback
  // matches the preview.
  DrawMovingFeedback(drag.start, AddVec3(drag.start, previousDelta), kTransformRules);
}

// Undo adds one and Redo takes one away, so an undo followed by a redo cancels out and the tool's
// totals survive.
void CTransformTool::Undo() {
  UndoWithMessage();
  ++undoCount;
}

void CTransformTool::Redo() {
  RedoWithMessage();
  --undoCount;
}

// --- Move

void CMoveTool::BeginLeftDrag(int x, int y) {
  // The finished drag joins the total before the new one starts: after moves of 2 and then 3 along
  // X the status line shows 5 <-- 3.
  earlierMovement = AddVec3(earlierMovement, movement);
  movement = Vec3();
  drag.PressConstrained(1, x, y, 1);
}

void CMoveTool::BeginRightDrag(int x, int y) {
  earlierMovement = AddVec3(earlierMovement, movement);
  movement = Vec3();
  drag.PressRight(x, y);
}

void CMoveTool::ComputeTransform() {
  movement = drag.vector;
  matrix = TranslationMatrix(movement);
}

void CMoveTool::FormatStatus(std::string& text) {
  // After an unbalanced undo or redo the earlier total no longer describes the objects, so
  // counting restarts with this drag.
  if (undoCount != 0) earlierMovement = Vec3();
  const Vec3 total = AddVec3(earlierMovement, movement);
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%s...   X %.4g   Y %.4g   Z %.4g    <--    X %.4g   Y %.4g   Z %.4g",
                GetUIString(10051).c_str(), total.x, total.y, total.z, movement.x, movement.y, movement.z);
  text += buffer;
}

// --- Size

void CSizeTool::FoldFactors() {
  // Resetting each factor to 1 keeps it from being multiplied in twice. After factors 2 and then
  // 1.5 the status line shows 3 <-- 1.5.
  for (int i = 0; i < 3; ++i) {
    product[i] *= factors[i];
    factors[i] = 1.0f;
  }
}

void CSizeTool::BeginLeftDrag(int x, int y) {
  FoldFactors();
  drag.PressConstrained(1, x, y, 2);
  mode = 1;
}

void CSizeTool::BeginRightDrag(int x, int y) {
  FoldFactors();
  drag.PressConstrained(2, x, y, 2);
  mode = 2;
}

// The factor compares the dragged coordinate with the one at the press, along the constrained
// axis: starting at 4, a drag of 2 gives 1.5 and a drag of -6 gives 0.5, since the absolute value
// rules out mirroring. Mode 1 scales all three axes, mode 2 only the constrained one.
void CSizeTool::ComputeTransform() {
  const int a = AxisOf(constraintAxis);
  const float r = PointAxis(drag.start, a);
  // The start coordinate is the divisor, so a press within one grid step of zero on this axis
  // leaves matrix and factors as they were.
  if (std::fabs(static_cast<double>(r)) < GridStep()) return;
  const float f = std::fabs((r + PointAxis(drag.vector, a)) / r);
  matrix = kIdentityMatrix;
  if (mode == 1) {
    for (int i = 0; i < 3; ++i) {
      factors[i] = f;
      matrix[5 * i] = f;
    }
  } else {
    // The constrained axis can change during a drag; without this reset the axis used before would
    // keep its factor.
    for (int i = 0; i < 3; ++i) factors[i] = 1.0f;
    factors[a] = f;
    matrix[5 * a] = f;
  }
}

void CSizeTool::FormatStatus(std::string& text) {
  if (undoCount != 0)
    for (float& p : product) p = 1.0f;
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%s...   X %.4g   Y %.4g   Z %.4g    <--    X %.4g   Y %.4g   Z %.4g",
                GetUIString(10052).c_str(), product[0] * factors[0], product[1] * factors[1],
                product[2] * factors[2], factors[0], factors[1], factors[2]);
  text += buffer;
}

// --- Flip

void CFlipTool::BeginLeftDrag(int x, int y) {
  runningAngle += angle;
  angle = 0.0f;
  drag.PressConstrained(1, x, y, 1);
}

void CFlipTool::BeginRightDrag(int x, int y) {
  // A right drag leaves angles about two different axes in angle and runningAngle. No axis equals
  // -1, so the next left drag's status line restarts the total instead of adding them up.
  lastAxis = -1;
  angle = 0.0f;
  runningAngle = 0.0f;
  drag.PressRight(x, y);
}

// Dragging along one screen axis turns about the other, and the view's depth sign reverses both
// turns. With depth axis Z and a positive sign, 10 grid steps along X give +5 degrees about Y, and
// 10 along Y give -5 about X.
void CFlipTool::ComputeTransform() {
  const int depthAxis = drag.depthAxis;
  const int i1 = (depthAxis + 1) % 3, i2 = (depthAxis + 2) % 3;
  float angles[3] = {0.0f, 0.0f, 0.0f};
  const Vec3 delta = drag.vector;
  if (drag.depthSign > 0) {
    angles[i2] = PointAxis(delta, i1);
    angles[i1] = -PointAxis(delta, i2);
  } else {
    angles[i2] = -PointAxis(delta, i1);
    angles[i1] = PointAxis(delta, i2);
  }
  const float scale = static_cast<float>(0.5 / GridStep());
  angles[i1] *= scale;
  angles[i2] *= scale;
  if (drag.Button() == 1) {
    angle = AxisOf(constraintAxis) == i1 ? angles[i2] : angles[i1];
  } else {
    // In a right drag runningAngle is not a total but the current angle about the second axis, and
    // FormatStatus prints it as such.
    angle = angles[i1];
    runningAngle = angles[i2];
  }
  matrix = EulerRotation(static_cast<float>(angles[0] * kDegreesToRadians),
                         static_cast<float>(angles[1] * kDegreesToRadians),
                         static_cast<float>(angles[2] * kDegreesToRadians));
}

void CFlipTool::FormatStatus(std::string& text) {
  char buffer[256];
  const std::string name = GetUIString(10054);
  const int depthAxis = drag.depthAxis;
  if (drag.Button() == 2) {
    const int i1 = (depthAxis + 1) % 3, i2 = (depthAxis + 2) % 3;
    std::snprintf(buffer, sizeof buffer, "%s...   %c  %.3g   %c  %.3g", name.c_str(), AxisLetter(i2), runningAngle,
                  AxisLetter(i1), angle);
  } else {
    if (undoCount != 0) runningAngle = 0.0f;
    const int a = AxisOf(constraintAxis);
    // Finds the axis of the turn, which is neither the depth axis nor the drag axis: depth 2 and
    // drag 0 leave 1.
    int r = 0;
    while (r == depthAxis || r == a) ++r;
    // Angles about different axes cannot be added, so a new axis starts a new total.
    if (r != lastAxis) {
      lastAxis = r;
      runningAngle = 0.0f;
    }
    std::snprintf(buffer, sizeof buffer, "%s...   %c   %.3g    <--    %.3g", name.c_str(), AxisLetter(r),
                  runningAngle + angle, angle);
  }
  text += buffer;
}

// --- Roll

void CRollTool::BeginLeftDrag(int x, int y) { Begin(1, x, y); }

void CRollTool::BeginRightDrag(int x, int y) { Begin(2, x, y); }

void CRollTool::Begin(int button, int x, int y) {
  drag.PressConstrained(button, x, y, 2);
  // The total carries on only while the view's depth axis, about which Roll turns, stays the same;
  // the last angle is then folded in before it is cleared.
  if (drag.depthAxis != lastAxis) {
    lastAxis = drag.depthAxis;
    runningAngle = 0.0f;
  } else {
    runningAngle += angle;
  }
  angle = 0.0f;
}

// The side of the origin on which the drag starts decides the sense of the turn. With depth axis
// Z, 10 grid steps along +X give +5 degrees when started at negative Y and -5 at positive Y or
// zero. The distance from the origin does not affect the angle.
void CRollTool::ComputeTransform() {
  const int a = AxisOf(constraintAxis);
  const int i1 = (a + 1) % 3, i2 = (a + 2) % 3;
  const int depthAxis = drag.depthAxis;
  const float d = PointAxis(drag.vector, a);
  const bool forward =
      (depthAxis == i1 && PointAxis(drag.start, i2) > 0.0f) || (depthAxis == i2 && PointAxis(drag.start, i1) < 0.0f);
  const float t = forward ? d : -d;
  angle = static_cast<float>(t * 0.5 / GridStep());
  float angles[3] = {0.0f, 0.0f, 0.0f};
  angles[depthAxis] = static_cast<float>(angle * kDegreesToRadians);
  matrix = EulerRotation(angles[0], angles[1], angles[2]);
}

void CRollTool::FormatStatus(std::string& text) {
  if (undoCount != 0) runningAngle = 0.0f;
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%s...   %c   %.3g    <--    %.3g", GetUIString(10053).c_str(),
                AxisLetter(lastAxis < 0 ? drag.depthAxis : lastAxis), runningAngle + angle, angle);
  text += buffer;
}

// --- Commands

namespace {

// "<World Origin> Moving" and so on: the tool's reference and its name.
void ShowTransformToolStatus(const CTransformTool& tool) {
  int name = 10051;
  if (dynamic_cast<const CSizeTool*>(&tool)) name = 10052;
  else if (dynamic_cast<const CFlipTool*>(&tool)) name = 10054;
  else if (dynamic_cast<const CRollTool*>(&tool)) name = 10053;
  ShowStatusText("<" + tool.ReferenceName() + "> " + GetUIString(name));
}

}  // namespace

// Translates the command setting into the tool's flag, 2 to 1 and other values to 0; a kind other
// than 1, 2 or 3 gives the Roll tool.
CTransformTool* CreateTransformTool(int kind, int reference) {
  const int toolReference = reference == 2 ? 1 : 0;
  CTransformTool* tool = nullptr;
  switch (kind) {
    case 1: tool = MakeTool<CMoveTool>(toolReference); break;
    case 2: tool = MakeTool<CSizeTool>(toolReference); break;
    case 3: tool = MakeTool<CFlipTool>(toolReference); break;
    default: tool = MakeTool<CRollTool>(toolReference); break;
  }
  InstallBaseTool(tool);
  ShowTransformToolStatus(*tool);
  return tool;
}

void MoveCommand() { CreateTransformTool(1, g_transformReference); }
void SizeCommand() { CreateTransformTool(2, g_transformReference); }
void FlipCommand() { CreateTransformTool(3, g_transformReference); }
void RollCommand() { CreateTransformTool(4, g_transformReference); }

// Toggles between 0 and 2 for later commands and also updates a running transform tool, which
// reads its reference again at each applied mouse move.
void ObjectAxisCommand() {
  g_transformReference = g_transformReference != 0 ? 0 : 2;
  if (!g_transformToolRunning) return;
  if (auto* tool = dynamic_cast<CTransformTool*>(g_baseTool.get())) {
    tool->reference = g_transformReference == 2 ? 1 : 0;
    // The status line names the new reference at once, not at the next mouse move.
    ShowTransformToolStatus(*tool);
  }
}

void ApplyDialogTransform(int operations, int reference, const float numbers[12], int copies) {
  ApplyTransformToPicked(reference, BuildTransformMatrix(operations, numbers), copies);
  RedrawAllViews();
}

void TransformCommand() {
  CTransformDialog& dialog = g_transformDialog.Get(0);
  if (dialog.DoModal() != kIdOk) return;
  // Runs before the transform because it opens a new undo step, which then receives the dialog's
  // changes; a cancelled dialog leaves the current tool in place.
  ReturnToPickTool();
  ApplyDialogTransform(dialog.operations, dialog.reference, dialog.numbers, 0);
}

void TransformCopyCommand() {
  CTransformDialog& dialog = g_copyTransformDialog.Get(1);
  if (dialog.DoModal() != kIdOk) return;
  ReturnToPickTool();
  ApplyDialogTransform(dialog.operations, dialog.reference, dialog.numbers, dialog.count);
}
