// The eleven deformations on a few points and one frame, against this test's own geometry: the bend
// as a circle, the turns as plane rotations, the tapers and skews as scalings and shifts. The amount
// and the axes are set on the tool as a drag in the front view would leave them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "deform_view_fixture.h"
#include "tools/deform/deform_tools.h"

namespace {

// The tool's axes: A the drag axis, B the other in-view axis, C the depth axis.
struct Axes {
  int a, b, c, sign;
};
// A vertical drag in the front view, and a horizontal one.
constexpr Axes kVertical{2, 0, 1, 1};
constexpr Axes kHorizontal{0, 2, 1, -1};

double Get(Vec3 p, int axis) { return PointAxis(p, axis); }
void Put(Vec3& p, int axis, double v) { PointAxis(p, axis) = static_cast<float>(v); }

// v turned by `angle` in the plane of the axes from and to (from turns towards to).
Vec3 TurnInPlane(Vec3 v, int from, int to, double angle) {
  const double f = Get(v, from), t = Get(v, to);
  Put(v, from, f * std::cos(angle) - t * std::sin(angle));
  Put(v, to, f * std::sin(angle) + t * std::cos(angle));
  return v;
}

// The right-handed turn about an axis: (axis + 1) towards (axis + 2).
Vec3 TurnAbout(Vec3 v, int axis, double angle) { return TurnInPlane(v, (axis + 1) % 3, (axis + 2) % 3, angle); }

// The bend: B wraps around the circle of radius 1/k about the point 1/k on A, in the plane of A and
// the radial direction u (B for the one-sided bend, the direction from A in the plane of B and C for
// the two-sided one). Points at distance a from B sit on the circle of radius 1/k - a.
Vec3 BendAround(Vec3 q, const Axes& x, double k, bool twoSides) {
  const double qa = Get(q, x.a), qb = Get(q, x.b), qc = twoSides ? Get(q, x.c) : 0.0;
  const double d = std::hypot(qb, qc);
  const double theta = k * (twoSides ? d : qb);
  const double radius = 1.0 / k - qa;
  Vec3 p = q;
  Put(p, x.a, 1.0 / k - radius * std::cos(theta));
  if (!twoSides) {
    Put(p, x.b, radius * std::sin(theta));
  } else if (d > 0) {
    Put(p, x.b, qb / d * radius * std::sin(theta));
    Put(p, x.c, qc / d * radius * std::sin(theta));
  }
  return p;
}

// A direction v of a frame at the bent material: the radial direction u turns towards A by theta.
Vec3 BendDirection(Vec3 v, const Axes& x, Vec3 u, double theta) {
  Vec3 ea;
  Put(ea, x.a, 1.0);
  const double vu = DotVec3(v, u), va = DotVec3(v, ea);
  Vec3 rest = SubtractVec3(SubtractVec3(v, Vec3TimesScalar(u, static_cast<float>(vu))),
                           Vec3TimesScalar(ea, static_cast<float>(va)));
  const double nu = vu * std::cos(theta) - va * std::sin(theta);
  const double na = vu * std::sin(theta) + va * std::cos(theta);
  return AddVec3(rest, AddVec3(Vec3TimesScalar(u, static_cast<float>(nu)), Vec3TimesScalar(ea, static_cast<float>(na))));
}

using PointRule = std::function<Vec3(Vec3, const Axes&, double)>;
// The frame's three directions and its origin; the origin always follows the point rule.
using DirectionRule = std::function<Vec3(Vec3 direction, Vec3 origin, const Axes&, double)>;

struct Member {
  int command;
  const char* name;
  PointRule point;
  DirectionRule direction;  // null: the directions stay
};

const std::vector<Member>& Members() {
  static const std::vector<Member> members = {
      {6000, "Bend", [](Vec3 q, const Axes& x, double k) { return BendAround(q, x, k, false); },
       [](Vec3 v, Vec3 o, const Axes& x, double k) {
         Vec3 u;
         Put(u, x.b, 1.0);
         return BendDirection(v, x, u, k * Get(o, x.b));
       }},
      {6001, "BendTwoSides", [](Vec3 q, const Axes& x, double k) { return BendAround(q, x, k, true); },
       [](Vec3 v, Vec3 o, const Axes& x, double k) {
         const double ob = Get(o, x.b), oc = Get(o, x.c), d = std::hypot(ob, oc);
         Vec3 u;
         Put(u, x.b, ob / d);
         Put(u, x.c, oc / d);
         return BendDirection(v, x, u, k * d);
       }},
      {6002, "Taper",
       [](Vec3 q, const Axes& x, double k) {
         Put(q, x.a, Get(q, x.a) * (1 + k * Get(q, x.b)));
         return q;
       },
       nullptr},
      {6003, "TaperTwoSides",
       [](Vec3 q, const Axes& x, double k) {
         const double f = 1 + k * Get(q, x.b);
         Put(q, x.a, Get(q, x.a) * f);
         Put(q, x.c, Get(q, x.c) * f);
         return q;
       },
       nullptr},
      {6004, "ScaledTaper",
       [](Vec3 q, const Axes& x, double k) {
         const double s = std::exp(Get(q, x.b) * std::log1p(k));
         Put(q, x.b, (s - 1) / k);
         Put(q, x.a, Get(q, x.a) * s);
         return q;
       },
       nullptr},
      {6005, "ScaledTaperTwoSides",
       [](Vec3 q, const Axes& x, double k) {
         const double s = std::exp(Get(q, x.b) * std::log1p(k));
         Put(q, x.b, (s - 1) / k);
         Put(q, x.a, Get(q, x.a) * s);
         Put(q, x.c, Get(q, x.c) * s);
         return q;
       },
       nullptr},
      {6006, "Skew",
       [](Vec3 q, const Axes& x, double k) {
         Put(q, x.a, Get(q, x.a) + k * Get(q, x.b));
         return q;
       },
       nullptr},
      {6007, "SkewTwoSides",
       [](Vec3 q, const Axes& x, double k) {
         Put(q, x.a, Get(q, x.a) + k * Get(q, x.b));
         Put(q, x.c, Get(q, x.c) + k * Get(q, x.b));
         return q;
       },
       nullptr},
      {6008, "Twist", [](Vec3 q, const Axes& x, double k) { return TurnAbout(q, x.b, k * Get(q, x.b)); }, nullptr},
      {6009, "SkewTwist",
       [](Vec3 q, const Axes& x, double k) {
         Put(q, x.a, Get(q, x.a) + k * Get(q, x.b) * Get(q, x.c));
         return q;
       },
       nullptr},
      {6010, "Whirl",
       [](Vec3 q, const Axes& x, double k) { return TurnAbout(q, x.c, k * std::hypot(Get(q, x.a), Get(q, x.b))); },
       [](Vec3 v, Vec3 o, const Axes& x, double k) {
         return TurnAbout(v, x.c, k * std::hypot(Get(o, x.a), Get(o, x.b)));
       }},
  };
  return members;
}

struct RuleCase {
  int member;  // index into Members()
  Axes axes;
  double k;
};

std::string CaseName(const testing::TestParamInfo<RuleCase>& info) {
  const RuleCase& c = info.param;
  return std::string(Members()[c.member].name) + (c.axes.sign > 0 ? "Vertical" : "Horizontal") +
         (c.k < 0 ? "Negative" : "Positive");
}

std::vector<RuleCase> AllCases() {
  std::vector<RuleCase> cases;
  for (int m = 0; m < static_cast<int>(Members().size()); ++m)
    for (const Axes& axes : {kVertical, kHorizontal})
      for (double k : {0.3, -0.25}) cases.push_back({m, axes, k});
  return cases;
}

const std::vector<Vec3> kPoints = {Vec3(0, 0, 0),       Vec3(0.5f, 0.3f, -0.2f), Vec3(-1.2f, 0.7f, 0.9f),
                                   Vec3(2.0f, -0.5f, 1.5f), Vec3(0, 1.1f, 0),      Vec3(-0.4f, -0.6f, -1.3f)};

// A turned frame away from the origin: rows x, y, z, then the origin.
Matrix4 TurnedFrame() {
  const double a = 20.0 * std::numbers::pi / 180, b = 30.0 * std::numbers::pi / 180;
  const float rows[4][3] = {
      {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.0f},
      {static_cast<float>(-std::sin(a) * std::cos(b)), static_cast<float>(std::cos(a) * std::cos(b)),
       static_cast<float>(std::sin(b))},
      {static_cast<float>(std::sin(a) * std::sin(b)), static_cast<float>(-std::cos(a) * std::sin(b)),
       static_cast<float>(std::cos(b))},
      {0.8f, -0.4f, 0.6f},
  };
  Matrix4 f = kIdentityMatrix;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) f[4 * r + c] = rows[r][c];
  return f;
}

Vec3 FrameRow(const Matrix4& f, int r) { return Vec3(f[4 * r], f[4 * r + 1], f[4 * r + 2]); }

class DeformRuleTest : public DeformViewTest, public testing::WithParamInterface<RuleCase> {};

TEST_P(DeformRuleTest, PointsAndFrameFollowTheMembersGeometry) {
  const RuleCase& c = GetParam();
  const Member& member = Members()[c.member];
  CCurveObject* curve = AddCurve(kPoints);
  const Matrix4 frame = TurnedFrame();
  curve->axisFrame = frame;
  Command(member.command);
  CDeformTool* tool = Tool();
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(tool->CommandId(), member.command);
  tool->axisA = c.axes.a;
  tool->axisB = c.axes.b;
  tool->axisC = c.axes.c;
  tool->sign = c.axes.sign;
  tool->amount = static_cast<float>(c.k);
  tool->Apply();
  const double k = tool->amount;

  std::vector<Vec3> want;
  for (const Vec3& q : kPoints) want.push_back(member.point(q, c.axes, k));
  EXPECT_TRUE(SamePoints(PointsOf(*curve), want, 2e-5f));

  const Vec3 origin = CDeformTool::FrameOrigin(frame);
  EXPECT_TRUE(Near(CDeformTool::FrameOrigin(curve->axisFrame), member.point(origin, c.axes, k), 2e-5f));
  for (int r = 0; r < 3; ++r) {
    const Vec3 direction = FrameRow(frame, r);
    const Vec3 expected = member.direction ? member.direction(direction, origin, c.axes, k) : direction;
    EXPECT_TRUE(Near(FrameRow(curve->axisFrame, r), expected, 2e-5f)) << "row " << r;
  }

  // Amount 0 gives the copies back exactly.
  tool->amount = 0.0f;
  tool->Apply();
  EXPECT_TRUE(SamePoints(PointsOf(*curve), kPoints, 0.0f));
  for (int e = 0; e < 16; ++e) EXPECT_EQ(curve->axisFrame[e], frame[e]) << e;
}

INSTANTIATE_TEST_SUITE_P(Members, DeformRuleTest, testing::ValuesIn(AllCases()), CaseName);

class DeformGeometryTest : public DeformViewTest {
 protected:
  // The command's tool with the axes of a vertical drag in the front view and the amount.
  CDeformTool* Deform(int command, double k) {
    Command(command);
    CDeformTool* tool = Tool();
    if (!tool) return nullptr;
    tool->axisA = 2;
    tool->axisB = 0;
    tool->axisC = 1;
    tool->sign = 1;
    tool->amount = static_cast<float>(k);
    tool->Apply();
    return tool;
  }
};

TEST_F(DeformGeometryTest, TheStatusLineNamesTheMemberAndItsAmount) {
  const char* names[] = {"Bending",  "Bending (Two sides)", "Tapering", "Tapering (Two sides)", "Scaled Tapering",
                         "Scaled Tapering (Two sides)", "Skewing", "Skewing (Two sides)", "Twisting",
                         "Skew Twisting", "Whirling"};
  for (int i = 0; i < 11; ++i) {
    Command(6000 + i);
    EXPECT_EQ(LastStatus(), std::string(names[i]) + "...          0");
    EXPECT_EQ(ActiveToolCommandId(), 6000 + i);
  }
}

TEST_F(DeformGeometryTest, PointsOnThePlaneAcrossBStayForBendTaperSkewAndTwist) {
  const std::vector<Vec3> across = {Vec3(0, 0.7f, 1.3f), Vec3(0, -2, -0.5f), Vec3(0, 0, 3)};
  for (int command : {6000, 6002, 6006, 6008}) {
    SCOPED_TRACE(command);
    CCurveObject* curve = AddCurve(across);
    ASSERT_NE(Deform(command, 0.4), nullptr);
    EXPECT_TRUE(SamePoints(PointsOf(*curve), across, 1e-6f));
    curve->state = kStateHidden;  // out of the next tool's reach
  }
}

// A straight line along B through the origin bends onto the circle of radius 1/k about the point
// 1/k on A, each point at the arc length of its distance along B.
TEST_F(DeformGeometryTest, BendLaysALineAlongBOntoACircleByArcLength) {
  const double k = 0.25;
  const std::vector<Vec3> line = Row(25, -6.0f, 0.5f);
  CCurveObject* curve = AddCurve(line);
  ASSERT_NE(Deform(6000, k), nullptr);
  const Vec3 centre(0, 0, static_cast<float>(1 / k));
  for (size_t i = 0; i < line.size(); ++i) {
    const Vec3 p = curve->points[static_cast<int64_t>(i)];
    const Vec3 fromCentre = SubtractVec3(p, centre), toOrigin = NegateVec3(centre);
    EXPECT_NEAR(std::sqrt(DotVec3(fromCentre, fromCentre)), 1 / k, 1e-5) << i;
    const double turned = std::atan2(std::fabs(CrossVec3(toOrigin, fromCentre).y), DotVec3(toOrigin, fromCentre));
    EXPECT_NEAR(turned / k, std::fabs(line[i].x), 1e-4) << i;
    EXPECT_EQ(p.x < 0, line[i].x < 0) << i;
  }
}

// Twist keeps each point's distance from B and turns it about B by k q[b].
TEST_F(DeformGeometryTest, TwistTurnsEachPointAboutBByItsDistanceAlongB) {
  const double k = 0.35;
  const std::vector<Vec3> points = {Vec3(1, 0.5f, 0), Vec3(-2, 0, 1), Vec3(3, -0.7f, 0.4f), Vec3(0.5f, 1, 1)};
  CCurveObject* curve = AddCurve(points);
  ASSERT_NE(Deform(6008, k), nullptr);
  for (size_t i = 0; i < points.size(); ++i) {
    const Vec3 q = points[i], p = curve->points[static_cast<int64_t>(i)];
    EXPECT_NEAR(p.x, q.x, 1e-6) << i;
    EXPECT_NEAR(std::hypot(p.y, p.z), std::hypot(q.y, q.z), 1e-5) << i;
    double turned = std::atan2(p.z, p.y) - std::atan2(q.z, q.y);
    turned = std::remainder(turned, 2 * std::numbers::pi);
    EXPECT_NEAR(turned, std::remainder(k * q.x, 2 * std::numbers::pi), 1e-5) << i;
  }
}

// Scaled Taper grows geometrically along B: each unit step is 1 + k times the one before, and 0 and
// 1 stay where they are, for every k.
TEST_F(DeformGeometryTest, ScaledTaperGrowsEachUnitStepByOnePlusK) {
  for (double k : {-0.5, 0.3, 2.0}) {
    SCOPED_TRACE(k);
    CCurveObject* curve = AddCurve(Row(5, 0.0f, 1.0f, 0.5f));
    ASSERT_NE(Deform(6004, k), nullptr);
    EXPECT_NEAR(curve->points[0].x, 0.0, 1e-6);
    EXPECT_NEAR(curve->points[1].x, 1.0, 1e-5);
    for (int i = 2; i < 5; ++i) {
      const double step = curve->points[i].x - curve->points[i - 1].x;
      const double before = curve->points[i - 1].x - curve->points[i - 2].x;
      EXPECT_NEAR(step / before, 1 + k, 1e-4) << i;
      // The height across B scales with the step it stands at.
      EXPECT_NEAR(curve->points[i].z / 0.5, std::pow(1 + k, i), 1e-3 * std::pow(1 + k, i)) << i;
    }
    curve->state = kStateHidden;
  }
}

}  // namespace
