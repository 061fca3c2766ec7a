/*
 * Each rule here maps one undeformed point to its deformed place, and the bends and the whirl also
 * turn a frame. A rule reads the amount and the axes from its tool, works in double on its own
 * copy of the point and writes the result last, so input and output may be the same variable. The
 * amount formulas turn a drag into k, and each command installs a tool of its class.
 */
#include "tools/deform/deform_tools.h"

#include <cmath>
#include <cstring>

#include "tools/kit/interactive_tool.h"

namespace {

// A coordinate of a point by axis, read in double.
double Axis(const Vec3& p, int axis) { return static_cast<double>(PointAxis(p, axis)); }
void SetAxis(Vec3& p, int axis, double v) { PointAxis(p, axis) = static_cast<float>(v); }

// The point turned by `angle` about world axis i.
Vec3 Turned(Vec3 q, double angle, int i) { return TransformPoint(q, AxisRotationMatrix(angle, i)); }

template <typename Tool>
void StartDeformTool() {
  InstallBaseTool(MakeTool<Tool>());
}

}  // namespace

// The branches meet at g = 10, where both give d / 20: a drag of 4 yields 0.2.
double BendAmount(double d, double g) { return g <= 10.0 ? g * g * d * 0.0005 : 100.0 * d * 0.0005; }
double SkewAmount(double d, double g) { return g <= 64.0 ? g * g * d * 0.005 : g * d * 0.005; }
double TaperAmount(double d, double g) { return g <= 64.0 ? g * g * d * 0.0005 : g * d * 0.0005; }

// --- Bend

void CBendTool::DeformPoint(Vec3 q, Vec3* p) {
  const double k = amount;
  const double theta = k * Axis(q, axisB);
  // The points of a net come row by row, many of a row at one B: the sine and cosine of the point
  // before are taken again for the same angle (the same bits), and 1 / k for the same amount.
  static thread_local double lastK = 1.0, inverseK = 1.0, lastTheta = 0.0, lastSin = 0.0, lastCos = 1.0;
  // Bits are compared, so 0 and -0 count as different. The starting values belong together (1 / 1
  // = 1, sin 0 = 0, cos 0 = 1), so the first call needs no special case.
  if (std::memcmp(&k, &lastK, sizeof k) != 0) {
    lastK = k;
    inverseK = 1.0 / k;
  }
  // The point's distance from the bend's centre. With k = 0.5, a = 0 and b = pi, theta is pi / 2
  // and r is 2: the point lands at b = 2, a = 2, a quarter of the way round.
  const double r = inverseK - Axis(q, axisA);
  if (std::memcmp(&theta, &lastTheta, sizeof theta) != 0) {
    lastTheta = theta;
    lastSin = std::sin(theta);
    lastCos = std::cos(theta);
  }
  SetAxis(q, axisB, lastSin * r);
  SetAxis(q, axisA, (1.0 - lastCos) * r + Axis(q, axisA));
  *p = q;
}

void CBendTool::DeformFrame(Matrix4 F, Matrix4* p) {
  const double k = amount;
  Matrix4 out = MultiplyMatrix4(F, AxisRotationMatrix(-sign * k * F[12 + axisB], axisC));
  // The product has turned the origin row along with the axes, so the origin is set after it.
  SetDeformedOrigin(F, out);
  *p = out;
}

void CBendTwoSidesTool::DeformPoint(Vec3 q, Vec3* p) {
  const double k = amount;
  const double qb = Axis(q, axisB), qc = Axis(q, axisC);
  // The point is split into direction t and distance from A, and only the distance is bent. With k
  // = 0.5, a = 0, b = 3, c = 4 the distance is 5 and rho 2.5; the new distance, 2 sin 2.5, is
  // shared 0.6 to 0.8 between B and C.
  const double t = std::atan2(qc, qb);
  const double rho = k * std::sqrt(qb * qb + qc * qc);
  const double r = 1.0 / k - Axis(q, axisA);
  SetAxis(q, axisB, std::cos(t) * std::sin(rho) * r);
  SetAxis(q, axisC, std::sin(t) * std::sin(rho) * r);
  SetAxis(q, axisA, (1.0 - std::cos(rho)) * r + Axis(q, axisA));
  *p = q;
}

void CBendTwoSidesTool::DeformFrame(Matrix4 F, Matrix4* p) {
  const double k = amount;
  const double fb = F[12 + axisB], fc = F[12 + axisC];
  const double t = sign * std::atan2(fc, fb);
  const double d = std::sqrt(fb * fb + fc * fc);
  // Takes the direction t out, bends about C as the one-sided bend does, then puts t back. Turns
  // about different axes do not commute, so the order counts.
  Matrix4 out = MultiplyMatrix4(F, AxisRotationMatrix(-t, axisA));
  out = MultiplyMatrix4(out, AxisRotationMatrix(-sign * k * d, axisC));
  out = MultiplyMatrix4(out, AxisRotationMatrix(t, axisA));
  SetDeformedOrigin(F, out);
  *p = out;
}

// --- Taper

void CTaperTool::DeformPoint(Vec3 q, Vec3* p) {
  const double f = Axis(q, axisB) * amount + 1.0;
  SetAxis(q, axisA, f * Axis(q, axisA));
  *p = q;
}

void CTaperTwoSidesTool::DeformPoint(Vec3 q, Vec3* p) {
  const double f = Axis(q, axisB) * amount + 1.0;
  SetAxis(q, axisA, f * Axis(q, axisA));
  SetAxis(q, axisC, f * Axis(q, axisC));
  *p = q;
}

// --- Scaled Taper: s = (1 + k)^q[b], taken in double so that it neither overflows nor loses the
// small amounts.

namespace {
double ScaledTaperFactor(double k, double qb) { return std::pow(1.0 + k, qb); }
bool ScaledTaperAccepts(double k) { return std::isfinite(k) && 1.0 + k > 0.0; }
}  // namespace

void CScaledTaperTool::DeformPoint(Vec3 q, Vec3* p) {
  const double k = amount;
  const double s = ScaledTaperFactor(k, Axis(q, axisB));
  // s comes from the old B, so B can be overwritten first. With k = 1 and b = 3, s is 8 and the
  // new b is 7, the sum 1 + 2 + 4.
  SetAxis(q, axisB, (s - 1.0) / k);
  SetAxis(q, axisA, s * Axis(q, axisA));
  *p = q;
}

bool CScaledTaperTool::AcceptsAmount(double k) const { return ScaledTaperAccepts(k); }

void CScaledTaperTwoSidesTool::DeformPoint(Vec3 q, Vec3* p) {
  const double k = amount;
  const double s = ScaledTaperFactor(k, Axis(q, axisB));
  SetAxis(q, axisB, (s - 1.0) / k);
  SetAxis(q, axisA, s * Axis(q, axisA));
  SetAxis(q, axisC, s * Axis(q, axisC));
  *p = q;
}

bool CScaledTaperTwoSidesTool::AcceptsAmount(double k) const { return ScaledTaperAccepts(k); }

// --- Skew

void CSkewTool::DeformPoint(Vec3 q, Vec3* p) {
  SetAxis(q, axisA, Axis(q, axisB) * amount + Axis(q, axisA));
  *p = q;
}

void CSkewTwoSidesTool::DeformPoint(Vec3 q, Vec3* p) {
  const double shift = Axis(q, axisB) * amount;
  SetAxis(q, axisA, shift + Axis(q, axisA));
  SetAxis(q, axisC, shift + Axis(q, axisC));
  *p = q;
}

// --- Twist, Skew Twist, Whirl

void CTwistTool::DeformPoint(Vec3 q, Vec3* p) { *p = Turned(q, amount * Axis(q, axisB), axisB); }

void CSkewTwistTool::DeformPoint(Vec3 q, Vec3* p) {
  SetAxis(q, axisA, Axis(q, axisC) * Axis(q, axisB) * amount + Axis(q, axisA));
  *p = q;
}

void CWhirlTool::DeformPoint(Vec3 q, Vec3* p) {
  const double qa = Axis(q, axisA), qb = Axis(q, axisB);
  *p = Turned(q, amount * std::sqrt(qa * qa + qb * qb), axisC);
}

void CWhirlTool::DeformFrame(Matrix4 F, Matrix4* p) {
  // The point rule is this same turn about C, so the product carries the origin to its deformed
  // place and no separate origin step is needed.
  const double fa = F[12 + axisA], fb = F[12 + axisB];
  *p = MultiplyMatrix4(F, AxisRotationMatrix(amount * std::sqrt(fa * fa + fb * fb), axisC));
}

// --- The commands

void BendCommand() { StartDeformTool<CBendTool>(); }
void BendTwoSidesCommand() { StartDeformTool<CBendTwoSidesTool>(); }
void TaperCommand() { StartDeformTool<CTaperTool>(); }
void TaperTwoSidesCommand() { StartDeformTool<CTaperTwoSidesTool>(); }
void ScaledTaperCommand() { StartDeformTool<CScaledTaperTool>(); }
void ScaledTaperTwoSidesCommand() { StartDeformTool<CScaledTaperTwoSidesTool>(); }
void SkewCommand() { StartDeformTool<CSkewTool>(); }
void SkewTwoSidesCommand() { StartDeformTool<CSkewTwoSidesTool>(); }
void TwistCommand() { StartDeformTool<CTwistTool>(); }
void SkewTwistCommand() { StartDeformTool<CSkewTwistTool>(); }
void WhirlCommand() { StartDeformTool<CWhirlTool>(); }
