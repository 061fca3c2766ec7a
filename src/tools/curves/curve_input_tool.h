// The curve input tools: a curve built or reshaped control point by control point. A click adds a
// point, a click on a point drags it, a click beside a side of the control polygon inserts one, a
// double-click doubles a point, a right press while dragging deletes it. The mirror and cycle tools
// build symmetric curves from the same input: the user edits the first copy only and every change
// rebuilds the whole curve. The curve joins the design when the tool finishes it (Ctrl+click, a click
// in another design, a Shift+click on a curve to edit, or the tool's end).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/vector_math.h"
#include "model/curve_object.h"
#include "tools/kit/interactive_tool.h"
#include "tools/kit/tool_drags.h"

// 1 while a curve input tool is the base tool: Close and Open act on its curve then. Set by the tool's
// constructor, cleared when it leaves its slot.
extern int g_pointInputActive;

class CPointInputTool : public CInteractiveTool {
 public:
  explicit CPointInputTool(const ToolKey& key);
  ~CPointInputTool() override;

  int CommandId() override { return 7000; }
  void OnLButtonDblClk(uint32_t flags, int x, int y) override;
  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;
  void OnRButtonDblClk(uint32_t, int, int) override {}
  void OnRButtonDown(uint32_t flags, int x, int y) override;
  void OnRButtonUp(uint32_t flags, int x, int y) override;
  void OnMouseMove(uint32_t flags, int x, int y) override;
  void DrawFeedback(uint32_t state) override;
  void Undo() override {}
  void Redo() override {}
  void GetExtents(Vec3& min, Vec3& max) override;
  void OnLeave(bool commit) override;
  // Escape while a point is dragged: the input as it was at the press comes back.
  void CancelDrag() override;

  // The symmetry of the subclasses.
  virtual int CopyCount() { return 1; }
  virtual void BeginSymmetry() {}
  // pickedCopy and pickedInputIndex of the curve point pickedIndex.
  virtual void LocatePickedPoint();
  // Brings input point pickedInputIndex from copy pickedCopy back into the input's own copy.
  virtual void MirrorEditedPoint() {}
  // The curve's points from the input points.
  virtual void RebuildCurve();

  // Takes a curve of the design to edit (a clone replaces it) or, with null, begins a new curve.
  void StartCurve(CCurveObject* edit);
  // The curve joins the design (in the tool's view); a curve without points is dropped.
  void FinishCurve();
  // A click (mode 0) or double-click (mode 1) at the pixel.
  void PlacePoint(int x, int y, int mode);
  void DeletePickedPoint();

  std::unique_ptr<CCurveObject> curve;
  CCurveObject* editedCurve = nullptr;
  int newCurveClosed = 0;
  int inputCount = 0;
  int pickedIndex = -1;
  int pickedInputIndex = 0;
  int pickedCopy = 0;
  int coincidentCount = 0;
  std::vector<Vec3> inputPoints;  // its size is the capacity, in steps of 128
  std::vector<Vec3> pressInputPoints;  // the input at the press of the running drag
  int pressInputCount = 0;
  int editMode = 0;
  ToolDrag drag{this};

 protected:
  // Room for one more input point.
  void GrowInput();
  void InsertInputAt(int index);
  Vec3 CurvePoint(int i) const { return curve->points.begin()[i]; }
  void SetCurvePoints(const std::vector<Vec3>& points);
};

// The input and its mirror image (mode 0 across the view's horizontal axis, 1 its vertical axis) or
// its half-turn image (mode 2).
class CMirrorCurveTool : public CPointInputTool {
 public:
  CMirrorCurveTool(const ToolKey& key, int mode);
  int CommandId() override { return 7001 + mirrorMode; }
  int CopyCount() override { return 2; }
  void BeginSymmetry() override;
  void LocatePickedPoint() override;
  void MirrorEditedPoint() override;
  void RebuildCurve() override;

  int mirrorMode = 0;
  int mirrorAxis = 0;

 private:
  Vec3 Mirrored(Vec3 p) const;
};

// Four quarters mirrored in both view axes: a closed curve.
class CCycleCurveTool : public CPointInputTool {
 public:
  explicit CCycleCurveTool(const ToolKey& key);
  int CommandId() override { return 7004; }
  int CopyCount() override { return 4; }
  void BeginSymmetry() override;
  void LocatePickedPoint() override;
  void MirrorEditedPoint() override;
  void RebuildCurve() override;

  int verticalAxis = 1;
  int horizontalAxis = 0;
};

// The input repeated under a step: copy k + 1 is copy k moved by the step matrix. The step is given
// in view terms (horizontal, vertical, depth) and turned into the world's by the view in which the
// first point is placed or the edit starts.
class CExtendCurveTool : public CPointInputTool {
 public:
  explicit CExtendCurveTool(const ToolKey& key);
  int CommandId() override { return commandId; }
  int CopyCount() override { return copyCount; }
  void BeginSymmetry() override;
  void LocatePickedPoint() override;
  void MirrorEditedPoint() override;
  void RebuildCurve() override;

  int commandId = 7010;
  int copyCount = 1;
  Matrix4 stepParameters;
  Matrix4 stepMatrix;
  Matrix4 inverseStepMatrix;
};

// The transform-curve tool: `copies` copies under the step `matrix` (view terms), picking a curve to
// edit first when `edit` is set.
CExtendCurveTool* CreateTransformCurveTool(int copies, const Matrix4& matrix, int edit);
// The Extend and Revolve curve tools, from the values of their dialogs (tools/kit/
// tool_parameter_dialogs.h): null on the first run, which opens the dialog, and for a refused count.
CExtendCurveTool* CreateExtendCurveTool(int edit);
CExtendCurveTool* CreateRevolveCurveTool(int edit);
// A world transform as the step in view terms that the transform-curve tool takes.
Matrix4 ViewStepOfTransform(const Matrix4& world);

// The segment of the control polygon at which a click at the pixel inserts a point, or -1.
int FindInsertPosition(const Vec3* points, int count, int closed, int x, int y);

// Curve > Simple, Vertical Mirror, Horizontal Mirror, Revolve 180, Cycle, and their Adjust commands.
void SimpleCurveCommand();
void VerticalMirrorCurveCommand();
void HorizontalMirrorCurveCommand();
void Revolve180CurveCommand();
void CycleCurveCommand();
void AdjustSimpleCurveCommand();
void AdjustVerticalMirrorCurveCommand();
void AdjustHorizontalMirrorCurveCommand();
void AdjustRevolve180CurveCommand();
void AdjustCycleCurveCommand();
// Curve > Extend (7005), Revolve (7006) and their Adjust commands (7035, 7036).
void ExtendCurveCommand();
void RevolveCurveCommand();
void AdjustExtendCurveCommand();
void AdjustRevolveCurveCommand();
// Curve > Transform (7010) and Adjust > Transform (7040): the curve transform dialog, then the tool.
void TransformCurveCommand();
void AdjustTransformCurveCommand();
