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

// Bend: the B axis wrapped around a circle of radius 1/k whose centre lies on A at 1/k; frames
// turn with the bent material at their origin.
class CBendTool : public CDeformTool {
 public:
  explicit CBendTool(const ToolKey& key) : CDeformTool(key) { Init(); }
  int CommandId() override { return 6000; }
  void ShowStatus() override { ShowAmountStatus(10061); }
  void DeformPoint(Vec3 q, Vec3* p) override;
  void DeformFrame(Matrix4 F, Matrix4* p) override;
  double AmountFromDrag(double d, double g, double, double) override { return BendAmount(d, g); }
};

// Bend (Two sides): the bend turned around the A axis: the distance from A in the plane of B and C
// wraps around the circle; frames turn with the material.
class CBendTwoSidesTool : public CDeformTool {
 public:
  explicit CBendTwoSidesTool(const ToolKey& key) : CDeformTool(key) { Init(); }
  int CommandId() override { return 6001; }
  void ShowStatus() override { ShowAmountStatus(10062); }
  void DeformPoint(Vec3 q, Vec3* p) override;
  void DeformFrame(Matrix4 F, Matrix4* p) override;
  double AmountFromDrag(double d, double g, double, double) override { return BendAmount(d, g); }
};

// Taper: A scaled by 1 + k q[b].
class CTaperTool : public CDeformTool {
 public:
  explicit CTaperTool(const ToolKey& key) : CDeformTool(key) { Init(); }
  int CommandId() override { return 6002; }
  void ShowStatus() override { ShowAmountStatus(10063); }
  void DeformPoint(Vec3 q, Vec3* p) override;
  void DeformFrame(Matrix4 F, Matrix4* p) override { DeformFrameOrigin(F, p); }
  double AmountFromDrag(double d, double g, double, double) override { return TaperAmount(d, g); }
};

// Taper (Two sides): A and C scaled by 1 + k q[b].
class CTaperTwoSidesTool : public CDeformTool {
 public:
  explicit CTaperTwoSidesTool(const ToolKey& key) : CDeformTool(key) { Init(); }
  int CommandId() override { return 6003; }
  void ShowStatus() override { ShowAmountStatus(10064); }
  void DeformPoint(Vec3 q, Vec3* p) override;
  void DeformFrame(Matrix4 F, Matrix4* p) override { DeformFrameOrigin(F, p); }
  double AmountFromDrag(double d, double g, double, double) override { return TaperAmount(d, g); }
};

// Scaled Taper: B grows geometrically with base 1 + k, A scaled with it.
class CScaledTaperTool : public CDeformTool {
 public:
  explicit CScaledTaperTool(const ToolKey& key) : CDeformTool(key) { Init(); }
  int CommandId() override { return 6004; }
  void ShowStatus() override { ShowAmountStatus(10065); }
  void DeformPoint(Vec3 q, Vec3* p) override;
  void DeformFrame(Matrix4 F, Matrix4* p) override { DeformFrameOrigin(F, p); }
  double AmountFromDrag(double d, double g, double, double) override { return TaperAmount(d, g); }
  // 1 + k must stay positive: the power of a non-positive base has no shape.
  bool AcceptsAmount(double k) const override;
};

// Scaled Taper (Two sides): as Scaled Taper, C scaled as A.
class CScaledTaperTwoSidesTool : public CDeformTool {
 public:
  explicit CScaledTaperTwoSidesTool(const ToolKey& key) : CDeformTool(key) { Init(); }
  int CommandId() override { return 6005; }
  void ShowStatus() override { ShowAmountStatus(10066); }
  void DeformPoint(Vec3 q, Vec3* p) override;
  void DeformFrame(Matrix4 F, Matrix4* p) override { DeformFrameOrigin(F, p); }
  double AmountFromDrag(double d, double g, double, double) override { return TaperAmount(d, g); }
  // 1 + k must stay positive: the power of a non-positive base has no shape.
  bool AcceptsAmount(double k) const override;
};

// Skew: A shifted by k q[b].
class CSkewTool : public CDeformTool {
 public:
  explicit CSkewTool(const ToolKey& key) : CDeformTool(key) { Init(); }
  int CommandId() override { return 6006; }
  void ShowStatus() override { ShowAmountStatus(10067); }
  void DeformPoint(Vec3 q, Vec3* p) override;
  void DeformFrame(Matrix4 F, Matrix4* p) override { DeformFrameOrigin(F, p); }
  double AmountFromDrag(double d, double g, double, double) override { return SkewAmount(d, g); }
};

// Skew (Two sides): A and C shifted by k q[b].
class CSkewTwoSidesTool : public CDeformTool {
 public:
  explicit CSkewTwoSidesTool(const ToolKey& key) : CDeformTool(key) { Init(); }
  int CommandId() override { return 6007; }
  void ShowStatus() override { ShowAmountStatus(10068); }
  void DeformPoint(Vec3 q, Vec3* p) override;
  void DeformFrame(Matrix4 F, Matrix4* p) override { DeformFrameOrigin(F, p); }
  double AmountFromDrag(double d, double g, double, double) override { return SkewAmount(d, g); }
};

// Twist: turned about B by k q[b].
class CTwistTool : public CDeformTool {
 public:
  explicit CTwistTool(const ToolKey& key) : CDeformTool(key) { Init(); }
  int CommandId() override { return 6008; }
  void ShowStatus() override { ShowAmountStatus(10069); }
  void DeformPoint(Vec3 q, Vec3* p) override;
  void DeformFrame(Matrix4 F, Matrix4* p) override { DeformFrameOrigin(F, p); }
  double AmountFromDrag(double d, double g, double, double) override { return SkewAmount(d, g); }
};

// Skew Twist: A shifted by k q[b] q[c].
class CSkewTwistTool : public CDeformTool {
 public:
  explicit CSkewTwistTool(const ToolKey& key) : CDeformTool(key) { Init(); }
  int CommandId() override { return 6009; }
  void ShowStatus() override { ShowAmountStatus(10070); }
  void DeformPoint(Vec3 q, Vec3* p) override;
  void DeformFrame(Matrix4 F, Matrix4* p) override { DeformFrameOrigin(F, p); }
  double AmountFromDrag(double d, double g, double, double) override { return TaperAmount(d, g); }
};

// Whirl: turned about C by k times the distance from C; frames turn with it.
class CWhirlTool : public CDeformTool {
 public:
  explicit CWhirlTool(const ToolKey& key) : CDeformTool(key) { Init(); }
  int CommandId() override { return 6010; }
  void ShowStatus() override { ShowAmountStatus(10071); }
  void DeformPoint(Vec3 q, Vec3* p) override;
  void DeformFrame(Matrix4 F, Matrix4* p) override;
  double AmountFromDrag(double d, double g, double, double) override { return TaperAmount(d, g); }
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
