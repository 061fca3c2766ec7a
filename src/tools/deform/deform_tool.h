// The drag that deforms: what the eleven deformations of the Deform menu (deform_tools.h) share.
// The tool gathers once, when it starts, every point and frame that the deformation may move (all
// of a picked object, the picked control points of an unpicked one, on the visible layers) and
// keeps a copy of each; every mouse move deforms the copies afresh with the new amount, so a long
// drag gathers no error. Parts that must not bend (non-deformable objects, the members of a
// non-deformable group, and the stones, which are placed frames) follow a deformed frame rigidly.
//
// The first drag decides the axes: A, the one it moves along, B, the view's other axis, and C, the
// view's depth. Later drags change the amount along A only; Escape takes a drag back. The tool's
// own Undo and Redo switch the deformation off and on; the deformation becomes one undo step of
// the design when the next tool takes over (OnLeave with commit). A deformation gives its status
// line, its point and frame rules, its amount formula and, when its amount has a limit,
// AcceptsAmount.
#pragma once

#include <cstdint>

#include "kernel/vector_math.h"
#include "tools/kit/interactive_tool.h"
#include "tools/kit/moving_set.h"
#include "tools/kit/tool_drags.h"

class CDeformTool : public CInteractiveTool {
 public:
  // Becomes the base tool (the tool it replaces commits first and a new undo step begins). The
  // subclass's constructor runs Init, so that collecting reaches its own rules.
  explicit CDeformTool(const ToolKey& key);

  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;
  void OnMouseMove(uint32_t flags, int x, int y) override;
  void DrawFeedback(uint32_t state) override;
  // The tool's own: the deformation off ("Deforming has been UN-done!") and on again.
  void Undo() override;
  void Redo() override;
  // With commit: the deformation becomes the entries of the step this tool's start opened. Without,
  // nothing is touched (the objects may be going).
  void OnLeave(bool commit) override;
  // The amount, the axes and the redo amount of the press come back.
  void CancelDrag() override;

  virtual void ShowStatus();
  // The point rule: q the undeformed point, p where the deformed one is written.
  virtual void DeformPoint(Vec3 q, Vec3* p);
  // The frame rule: F the undeformed frame, p where the deformed one is written.
  virtual void DeformFrame(Matrix4 F, Matrix4* p);
  // The amount of a drag d along A, with g = 0.5 / the view's grid step.
  virtual double AmountFromDrag(double d, double g, double startA, double startB);
  // Writes the deformation of the amount into the objects; amount 0 restores the copies.
  virtual void Apply();

  // With an amount: writes the undeformed state back, records a saved copy of every object that
  // gave a point or frame, and deforms again: all in the current undo step.
  void Commit();
  // Whether a deformation of amount k gives a usable shape (rules with a limit override it).
  virtual bool AcceptsAmount(double k) const;

  static Vec3 FrameOrigin(const Matrix4& f) { return Vec3(f[12], f[13], f[14]); }
  // The origin of `out` becomes the point rule's image of F's origin.
  void SetDeformedOrigin(const Matrix4& F, Matrix4& out);
  // The frame's axes unchanged, its origin deformed by the point rule ("origin only").
  void DeformFrameOrigin(const Matrix4& F, Matrix4* p);
  // "%s...   %8.7g" with the UI string and the amount.
  void ShowAmountStatus(int nameId) const;

  int constraintAxis = -1;
  int axisA = -1;  // -1 until the first drag decides
  int axisB = -1;
  int axisC = -1;
  int sign = 1;
  int depthAxis = 2;
  Vec3 previousVector;
  float amount = 0.0f;
  float startAmount = 0.0f;
  float redoAmount = 0.0f;
  int pressAxisA = -1;          // axis A at the press (-1: the drag decides it)
  float pressRedoAmount = 0.0f;  // the redo amount at the press
  // Every point-list and placed object on a visible layer, locked ones too.
  MovingSet moving;
  VectorDrag drag{this};

 protected:
  // Start state and the collection over the object list.
  void Init();
};

