// Surface > Cylinder, Cone and Sphere from the command path of the running program: their control points, the
// sphere's tessellation against the unit sphere, picking and Undo.
#include "tools/surfaces/surface_primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "exchange/mesh_walk.h"
#include "model/object_list.h"
#include "model/surface_nets.h"
#include "model/surface_object.h"
#include "tools/input/input_view_fixture.h"

namespace {

constexpr int kUndo = 57643;

class SurfacePrimitivesTest : public InputViewTest {
 protected:
  CSurfaceObject* Last() {
    CSurfaceObject* last = nullptr;
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (o->TypeCode() == kTypeSurface && o->state >= kStateShown && o->state <= kStatePicked)
        last = static_cast<CSurfaceObject*>(o);
    return last;
  }
};

void ExpectNear(Vec3 got, double x, double y, double z) {
  EXPECT_NEAR(got.x, x, 1e-6);
  EXPECT_NEAR(got.y, y, 1e-6);
  EXPECT_NEAR(got.z, z, 1e-6);
}

TEST_F(SurfacePrimitivesTest, EachIsANewPickedNetClosedAroundZThatUndoRemoves) {
  struct Case {
    int command, rows, cols, vLevel, vFree;
  };
  for (const Case& c : {Case{8010, 6, 2, 1, 0}, Case{8011, 6, 2, 1, 0}, Case{8012, 6, 6, 8, 1}}) {
    SCOPED_TRACE(c.command);
    Command(c.command);
    CSurfaceObject* s = Last();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->state, kStatePicked);
    EXPECT_EQ(s->rows, c.rows);
    EXPECT_EQ(s->cols, c.cols);
    EXPECT_EQ(s->uClosed, 1);
    EXPECT_EQ(s->vClosed, 0);
    EXPECT_EQ(s->uLevel, 8);
    EXPECT_EQ(s->vLevel, c.vLevel);
    EXPECT_EQ(s->uStartFree + s->uEndFree, 0);
    EXPECT_EQ(s->vStartFree, c.vFree);
    EXPECT_EQ(s->vEndFree, c.vFree);
    EXPECT_EQ(s->normalSign, 1);
    // Outward by the rule too, though the rule is not applied to them.
    EXPECT_GT(NetSignedVolume(s->points.data(), s->rows, s->cols, s->uClosed, s->vClosed), 0.0);
    Command(kUndo);
    EXPECT_EQ(Last(), nullptr);
  }
}

TEST_F(SurfacePrimitivesTest, TheCylinderAndConePoints) {
  EXPECT_DOUBLE_EQ(PrimitiveRingRadius(), 3.0 / (std::cos(1.0471975511965976) + 2.0));
  Command(8010);
  CSurfaceObject* cylinder = Last();
  ASSERT_NE(cylinder, nullptr);
  ExpectNear(cylinder->NetPoint(0, 0), 1.2, 0, -1);
  ExpectNear(cylinder->NetPoint(3, 1), -1.2, 0, 1);
  ExpectNear(cylinder->NetPoint(1, 0), 1.2 * std::cos(std::numbers::pi / 3), 1.2 * std::sin(std::numbers::pi / 3), -1);
  cylinder->state = kStateShown;
  Command(8011);
  CSurfaceObject* cone = Last();
  ASSERT_NE(cone, nullptr);
  ASSERT_NE(cone, cylinder);
  ExpectNear(cone->NetPoint(0, 0), 1.2, 0, -1);
  for (int k = 0; k < 6; ++k) ExpectNear(cone->NetPoint(k, 1), 0, 0, 1);
}

// The meridian runs from pole to pole once: its free-ended curve spans the second to the fifth control point,
// so the points stand at 60-degree steps from one before the south pole.
TEST_F(SurfacePrimitivesTest, TheSphereLiesOnTheUnitSphereFromPoleToPole) {
  Command(8012);
  CSurfaceObject* s = Last();
  ASSERT_NE(s, nullptr);
  const double root3 = std::sqrt(3.0) / 2;
  ExpectNear(s->NetPoint(0, 1), 0, 0, -1.2);
  ExpectNear(s->NetPoint(0, 4), 0, 0, 1.2);
  ExpectNear(s->NetPoint(0, 2), 1.44 * root3, 0, -0.6);
  ExpectNear(s->NetPoint(1, 2), 1.44 * root3 * 0.5, 1.44 * root3 * root3, -0.6);
  ExpectNear(s->NetPoint(0, 0), -1.44 * root3, 0, -0.6);

  SurfaceRows lattice = TessellateRows(*s);
  ASSERT_GT(lattice.rows, 1);
  ASSERT_GT(lattice.cols, 1);
  double low = 2, high = -2;
  for (int i = 0; i < lattice.rows; ++i)
    for (int j = 0; j < lattice.cols; ++j) {
      const Vec3 p = lattice.At(i, j);
      EXPECT_NEAR(std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z), 1.0, 0.01) << i << " " << j;
      low = std::fmin(low, p.z);
      high = std::fmax(high, p.z);
    }
  EXPECT_NEAR(low, -1.0, 1e-5);
  EXPECT_NEAR(high, 1.0, 1e-5);
}

}  // namespace
