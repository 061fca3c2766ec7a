// The eleven deformations of the Deform menu, each a CDeformTool with its status line, point rule,
// frame rule and amount formula. In the rules a, b and c are the tool's axes A (the drag axis), B
// (the other axis of the view) and C (the depth axis), k the amount, q the undeformed point;
// coordinates a rule does not name keep their value. Frames move only their origin unless the
// class says otherwise.
#pragma once

#include "tools/deform/deform_tool.h"

// The amount of a drag d along A, g = 0.5 / the view's grid step.
double BendAmount(double d, double g);   // g <= 10: g^2 d / 2000, above: d / 20
double SkewAmount(double d, double g);   // g <= 64: g^2 d / 200, above: g d / 200
double TaperAmount(double d, double g);  // g <= 64: g^2 d / 2000, above: g d / 2000

// What the deformations of the menu share: the command, the UI string of the status line ("%s...",
// then the amount) and the amount formula. Frames move only their origin; a deformation whose frames
// turn overrides DeformFrame. The deformation's own constructor runs Init, so that collecting reaches
// its rules.
template <int Command, int StatusId, double (*Amount)(double, double)>
class CMenuDeformTool : public CDeformTool {
 public:
  explicit CMenuDeformTool(const ToolKey& key) : CDeformTool(key) {}
  int CommandId() override { return Command; }
  void ShowStatus() override { ShowAmountStatus(StatusId); }
  void DeformFrame(Matrix4 F, Matrix4* p) override { DeformFrameOrigin(F, p); }
  double AmountFromDrag(double d, double g, double, double) override { return Amount(d, g); }
};

// Bend: the B axis wrapped around a circle of radius 1/k whose centre lies on A at 1/k; frames
// turn with the bent material at their origin.
class CBendTool : public CMenuDeformTool<6000, 10061, BendAmount> {
 public:
  explicit CBendTool(const ToolKey& key) : CMenuDeformTool(key) { Init(); }
  void DeformPoint(Vec3 q, Vec3* p) override;
  void DeformFrame(Matrix4 F, Matrix4* p) override;
};

// Bend (Two sides): the bend turned around the A axis: the distance from A in the plane of B and C
// wraps around the circle; frames turn with the material.
class CBendTwoSidesTool : public CMenuDeformTool<6001, 10062, BendAmount> {
 public:
  explicit CBendTwoSidesTool(const ToolKey& key) : CMenuDeformTool(key) { Init(); }
  void DeformPoint(Vec3 q, Vec3* p) override;
  void DeformFrame(Matrix4 F, Matrix4* p) override;
};

// Taper: A scaled by 1 + k q[b].
class CTaperTool : public CMenuDeformTool<6002, 10063, TaperAmount> {
 public:
  explicit CTaperTool(const ToolKey& key) : CMenuDeformTool(key) { Init(); }
  void DeformPoint(Vec3 q, Vec3* p) override;
};

// Taper (Two sides): A and C scaled by 1 + k q[b].
class CTaperTwoSidesTool : public CMenuDeformTool<6003, 10064, TaperAmount> {
 public:
  explicit CTaperTwoSidesTool(const ToolKey& key) : CMenuDeformTool(key) { Init(); }
  void DeformPoint(Vec3 q, Vec3* p) override;
};

// Scaled Taper: B grows geometrically with base 1 + k, A scaled with it.
class CScaledTaperTool : public CMenuDeformTool<6004, 10065, TaperAmount> {
 public:
  explicit CScaledTaperTool(const ToolKey& key) : CMenuDeformTool(key) { Init(); }
  void DeformPoint(Vec3 q, Vec3* p) override;
  // 1 + k must stay positive: the power of a non-positive base has no shape.
  bool AcceptsAmount(double k) const override;
};

// Scaled Taper (Two sides): as Scaled Taper, C scaled as A.
class CScaledTaperTwoSidesTool : public CMenuDeformTool<6005, 10066, TaperAmount> {
 public:
  explicit CScaledTaperTwoSidesTool(const ToolKey& key) : CMenuDeformTool(key) { Init(); }
  void DeformPoint(Vec3 q, Vec3* p) override;
  // 1 + k must stay positive: the power of a non-positive base has no shape.
  bool AcceptsAmount(double k) const override;
};

// Skew: A shifted by k q[b].
class CSkewTool : public CMenuDeformTool<6006, 10067, SkewAmount> {
 public:
  explicit CSkewTool(const ToolKey& key) : CMenuDeformTool(key) { Init(); }
  void DeformPoint(Vec3 q, Vec3* p) override;
};

// Skew (Two sides): A and C shifted by k q[b].
class CSkewTwoSidesTool : public CMenuDeformTool<6007, 10068, SkewAmount> {
 public:
  explicit CSkewTwoSidesTool(const ToolKey& key) : CMenuDeformTool(key) { Init(); }
  void DeformPoint(Vec3 q, Vec3* p) override;
};

// Twist: turned about B by k q[b].
class CTwistTool : public CMenuDeformTool<6008, 10069, SkewAmount> {
 public:
  explicit CTwistTool(const ToolKey& key) : CMenuDeformTool(key) { Init(); }
  void DeformPoint(Vec3 q, Vec3* p) override;
};

// Skew Twist: A shifted by k q[b] q[c].
class CSkewTwistTool : public CMenuDeformTool<6009, 10070, TaperAmount> {
 public:
  explicit CSkewTwistTool(const ToolKey& key) : CMenuDeformTool(key) { Init(); }
  void DeformPoint(Vec3 q, Vec3* p) override;
};

// Whirl: turned about C by k times the distance from C; frames turn with it.
class CWhirlTool : public CMenuDeformTool<6010, 10071, TaperAmount> {
 public:
  explicit CWhirlTool(const ToolKey& key) : CMenuDeformTool(key) { Init(); }
  void DeformPoint(Vec3 q, Vec3* p) override;
  void DeformFrame(Matrix4 F, Matrix4* p) override;
};

// The commands 6000 to 6010: the tool becomes the base tool and shows its status.
void BendCommand();
void BendTwoSidesCommand();
void TaperCommand();
void TaperTwoSidesCommand();
void ScaledTaperCommand();
void ScaledTaperTwoSidesCommand();
void SkewCommand();
void SkewTwoSidesCommand();
void TwistCommand();
void SkewTwistCommand();
void WhirlCommand();
