// UV-Map in a top view of the running program (X to the right, Y up, Z towards the viewer): flat
// sources wrapped onto surfaces and curves, frames that keep their rotation in the target's local
// frame, explicit extents, the uniform spacing along a curve, the copies of UV-Map onto all, and
// targets that have no patch to map onto.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mapping_fixture.h"
#include "model/jewel_object.h"
#include "tools/mapping/mapping_commands.h"
#include "tools/mapping/uv_map.h"

namespace {

constexpr float kPi = 3.14159265f;

// The plane z = 0 over x in [-6, 6] and y in [-3, 3]: rows along x, columns along y.
CSurfaceObject* AddFlatTarget(int state = kStateShown) {
  return AddSurface(
      4, 4,
      [](int i, int j) { return Vec3(-6.0f + 4.0f * static_cast<float>(i), -3.0f + 2.0f * static_cast<float>(j), 0); },
      state);
}

// A half-cylinder of radius 3 about the x axis: 7 rows along x, 4 columns round the arc.
CSurfaceObject* AddCylinder() {
  return AddSurface(7, 4, [](int i, int j) {
    const float a = (-60.0f + 40.0f * static_cast<float>(j)) * kPi / 180.0f;
    return Vec3(-6.0f + 2.0f * static_cast<float>(i), 3.0f * std::sin(a), 3.0f * std::cos(a));
  });
}

class UvMapTest : public MappingViewTest {
 protected:
  void SetUp() override {
    MappingViewTest::SetUp();
    Turn(3);
  }
  void Map(CSceneObject* target, int direction = -1, int uniform = 1, std::vector<float> extent = {0, 10, 0, 10}) {
    g_uvDirection = direction;
    g_uvUniform = uniform;
    for (int k = 0; k < 4; ++k) g_uvExtent[k] = extent[static_cast<size_t>(k)];
    UvMapPicked(target);
    EXPECT_EQ(WaitCursorCount(), 0);
  }
};

}  // namespace

// A flat curve longer across than up, wrapped onto the half-cylinder with the automatic direction:
// its x span covers the cylinder's length, every point lies on the surface (within the arc's
// approximation), and a point at height 1 stands one unit further out.
TEST_F(UvMapTest, AFlatCurveWrapsOntoACylinderAlongItsLongerDirection) {
  AddCylinder();
  CSceneObject* target = g_objectListHead;
  CCurveObject* text = AddCurve({Vec3(-3, -0.5f, 0), Vec3(-1, 0.5f, 0), Vec3(1, -0.5f, 0), Vec3(3, 0.5f, 1)}, kStatePicked);
  Map(target);
  EXPECT_NEAR(text->points[0].x, -6.0f, 1e-3);
  EXPECT_NEAR(text->points[3].x, 6.0f, 1e-3);
  for (int k = 0; k < 3; ++k) {
    const float r = std::hypot(text->points[k].y, text->points[k].z);
    EXPECT_GT(r, 2.7f) << k;
    EXPECT_LT(r, 3.01f) << k;
  }
  EXPECT_NEAR(std::hypot(text->points[3].y, text->points[3].z) - std::hypot(text->points[1].y, text->points[1].z),
              1.0f, 0.05f);
  EXPECT_LT(text->points[0].x, text->points[1].x);
}

// The same curve turned upright (longer along y): its long direction still runs along the
// cylinder's x, the direction with more control points.
TEST_F(UvMapTest, AnUprightSourceRunsAlongTheDirectionWithMoreControlPoints) {
  AddCylinder();
  CSceneObject* target = g_objectListHead;
  CCurveObject* text = AddCurve({Vec3(-0.5f, -3, 0), Vec3(0.5f, -1, 0), Vec3(-0.5f, 1, 0), Vec3(0.5f, 3, 0)}, kStatePicked);
  Map(target);
  EXPECT_NEAR(std::fabs(text->points[3].x - text->points[0].x), 12.0f, 1e-3);
}

// On the flat target the map is affine: the gathered range fills the plane, an explicit extent
// smaller than the source sends the points beyond it past the ends.
TEST_F(UvMapTest, AnExtentSmallerThanTheSourcesMapsPastTheEnds) {
  struct Case {
    int direction;
    std::vector<float> extent;
    float x0, x1;  // where source x = -2 and 2 land
  };
  for (const Case& c : {Case{-1, {0, 10, 0, 10}, -6, 6}, Case{0, {-1, 1, -1, 1}, -12, 12}}) {
    SCOPED_TRACE(c.direction);
    ResetObjectList();
    CSceneObject* target = AddFlatTarget();
    CCurveObject* source = AddCurve({Vec3(-2, -1, 0), Vec3(0, 0, 0), Vec3(2, 1, 0)}, kStatePicked);
    Map(target, c.direction, 1, c.extent);
    EXPECT_NEAR(source->points[0].x, c.x0, 1e-3);
    EXPECT_NEAR(source->points[2].x, c.x1, 1e-3);
    EXPECT_NEAR(source->points[1].z, 0.0f, 1e-4);
  }
}

// A jewel turned 30 degrees about z keeps that turn on the flat target, whose local frame is the
// world's.
TEST_F(UvMapTest, AJewelKeepsItsRotationInTheLocalFrame) {
  CSceneObject* target = AddFlatTarget();
  AddCurve({Vec3(-2, -1, 0), Vec3(2, 1, 0)}, kStatePicked);
  auto* jewel = new CJewelObject();
  const float c = std::cos(kPi / 6), s = std::sin(kPi / 6);
  jewel->placement = kIdentityMatrix;
  jewel->placement[0] = c;
  jewel->placement[1] = s;
  jewel->placement[4] = -s;
  jewel->placement[5] = c;
  jewel->placement[12] = 1;
  LinkObject(jewel, 0, kStatePicked);
  const Matrix4 before = jewel->placement;
  Map(target);
  for (int k = 0; k < 11; ++k) EXPECT_NEAR(jewel->placement[k], before[k], 1e-4) << k;
  EXPECT_NEAR(jewel->placement[12], 3.0f, 1e-3);  // x 1 of the range [-2, 2] onto [-6, 6]
}

// Onto a straight curve whose control points crowd at its start: with uniform the source spreads
// evenly by length, without it by the curve's own parameter.
TEST_F(UvMapTest, UniformSpreadsTheSourceEvenlyAlongACurve) {
  for (int uniform : {1, 0}) {
    ResetObjectList();
    CSceneObject* target = AddCurve({Vec3(-6, 0, 0), Vec3(-5, 0, 0), Vec3(6, 0, 0)});
    CCurveObject* source = AddCurve({Vec3(-2, 0, 0), Vec3(0, 0, 0), Vec3(2, 0, 0)}, kStatePicked);
    Map(target, -1, uniform);
    EXPECT_NEAR(source->points[0].x, -6.0f, 1e-3);
    EXPECT_NEAR(source->points[2].x, 6.0f, 1e-3);
    EXPECT_NEAR(source->points[1].y, 0.0f, 1e-3);
    if (uniform)
      EXPECT_NEAR(source->points[1].x, 0.0f, 1e-2);
    else
      EXPECT_LT(source->points[1].x, -1.0f);
  }
}

// The closed uniform cubic B-spline of the control points at parameter t (t = k at the point under
// control point k).
Vec3 ClosedSplineAt(const std::vector<Vec3>& p, double t) {
  const int n = static_cast<int>(p.size());
  const double f = std::floor(t), s = t - f;
  const int i = ((static_cast<int>(f) % n) + n) % n;
  const double b[4] = {(1 - s) * (1 - s) * (1 - s) / 6, (3 * s * s * s - 6 * s * s + 4) / 6,
                       (-3 * s * s * s + 3 * s * s + 3 * s + 1) / 6, s * s * s / 6};
  double x = 0, y = 0, z = 0;
  for (int k = 0; k < 4; ++k) {
    const Vec3& q = p[static_cast<size_t>((i - 1 + k + n) % n)];
    x += b[k] * q.x;
    y += b[k] * q.y;
    z += b[k] * q.z;
  }
  return Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

// Onto the closed circle of Circle (radius 4, six control points), a straight row of 21 points
// x = -5..5: each mapped point lies on the exact closed B-spline, the steps are even, and the
// uniform and the plain mode both start (and end) halfway between the last and the first control
// point, where the range of a closed curve starts.
TEST_F(UvMapTest, OntoAClosedCurveEveryPointLiesOnItAndBothModesStartAlike) {
  std::vector<Vec3> circle;
  for (int i = 0; i < 6; ++i) {  // the Circle maker's points for radius 4, a flat at the bottom
    const double step = 2 * 3.14159265358979 / 6, t = (i + 0.5) * step, r = 3.0 * 4 / (std::cos(step) + 2.0);
    circle.emplace_back(static_cast<float>(r * std::sin(t)), static_cast<float>(-r * std::cos(t)), 0.0f);
  }
  std::vector<Vec3> exact;
  for (int k = 0; k < 60000; ++k) exact.push_back(ClosedSplineAt(circle, 6.0 * k / 60000));
  const Vec3 start = ClosedSplineAt(circle, -0.5);
  std::vector<Vec3> row;
  for (int i = 0; i <= 20; ++i) row.emplace_back(-5.0f + 0.5f * static_cast<float>(i), 0.0f, 0.0f);
  for (int uniform : {1, 0}) {
    SCOPED_TRACE(uniform);
    ResetObjectList();
    CCurveObject* target = AddCurve(circle);
    target->closed = 1;
    CCurveObject* source = AddCurve(row, kStatePicked);
    Map(target, -1, uniform);
    std::vector<Vec3> got(source->points.begin(), source->points.end());
    ASSERT_EQ(got.size(), 21u);
    EXPECT_LT(Distance(got.front(), start), 2e-3);
    EXPECT_LT(Distance(got.back(), start), 2e-3);
    if (!uniform) continue;
    double off = 0, shortest = 1e9, longest = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      double nearest = 1e9;
      for (const Vec3& e : exact) nearest = std::min(nearest, double(Distance(got[i], e)));
      off = std::max(off, nearest);
      if (i == 0) continue;
      shortest = std::min(shortest, double(Distance(got[i - 1], got[i])));
      longest = std::max(longest, double(Distance(got[i - 1], got[i])));
    }
    // The curve is sampled at its level (8 per span) and resampled along those chords: they lie
    // inside the circle by up to 0.0022.
    EXPECT_LT(off, 3e-3);
    EXPECT_LT(longest - shortest, 0.02) << shortest << " to " << longest;
  }
}

// Targets with no patch: a one-point curve, an open one-row net. Nothing moves (none to the origin).
TEST_F(UvMapTest, TargetsWithoutAPatchMapNothing) {
  for (int kind = 0; kind < 2; ++kind) {
    ResetObjectList();
    CSceneObject* target = kind == 0 ? static_cast<CSceneObject*>(AddCurve({Vec3(1, 1, 0)}))
                                     : AddSurface(1, 5, [](int, int j) { return Vec3(static_cast<float>(j), 0, 0); });
    const std::vector<Vec3> before = {Vec3(-2, -1, 0), Vec3(2, 1, 0)};
    CCurveObject* source = AddCurve(before, kStatePicked);
    Map(target);
    for (int k = 0; k < 2; ++k) EXPECT_FALSE(PointsDiffer(source->points[k], before[k])) << kind << " " << k;
  }
}

// UV-Map onto all: each unpicked curve and surface takes a picked mapped copy, the source is
// deleted; with nothing picked, or no target (a target without a patch counts as none), nothing
// changes.
TEST_F(UvMapTest, UvMapAllMakesOnePickedCopyPerTarget) {
  CSceneObject* flat = AddFlatTarget();
  CSceneObject* line = AddCurve({Vec3(-6, 5, 0), Vec3(0, 5, 0), Vec3(6, 5, 0)});
  CCurveObject* source = AddCurve({Vec3(-2, -1, 0), Vec3(2, 1, 0)}, kStatePicked);
  UvMapAll();
  EXPECT_EQ(WaitCursorCount(), 0);
  EXPECT_LT(source->state, 0);
  EXPECT_EQ(flat->state, kStateShown);
  EXPECT_EQ(line->state, kStateShown);
  std::vector<CSceneObject*> copies = PickedObjects(kTypeCurve);
  ASSERT_EQ(copies.size(), 2u);
  auto* onFlat = static_cast<CCurveObject*>(copies[0]);
  auto* onLine = static_cast<CCurveObject*>(copies[1]);
  EXPECT_NEAR(onFlat->points[0].x, -6.0f, 1e-3);
  EXPECT_NEAR(onLine->points[0].y, 4.0f, 1e-2);  // one unit below the line, as the source stood below its range
  // Undelete brings the source back.
  UndeleteLast();
  EXPECT_EQ(source->state, kStatePicked);
}

TEST_F(UvMapTest, UvMapAllWithNothingToMapChangesNothing) {
  struct Case {
    bool picked;
    bool target;
  };
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    ResetObjectList();
    if (c.target) AddFlatTarget();
    else AddCurve({Vec3(3, 3, 0)});  // a one-point curve is no target
    CCurveObject* source = AddCurve({Vec3(-2, -1, 0), Vec3(2, 1, 0)}, c.picked ? kStatePicked : kStateHidden);
    const int count = static_cast<int>(PickedObjects(0).size());
    UvMapAll();
    EXPECT_EQ(WaitCursorCount(), 0);
    EXPECT_EQ(static_cast<int>(PickedObjects(0).size()), count);
    EXPECT_EQ(source->state, c.picked ? kStatePicked : kStateHidden);
    EXPECT_EQ(source->points[0].x, -2.0f);
  }
}
