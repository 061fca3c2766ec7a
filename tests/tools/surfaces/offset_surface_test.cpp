// Surface > Offset Surface: copies moved along the normal the control net gives, on flat nets, on a
// cylinder built here point by point, on doubled points and on nets whose points all coincide.
#include "tools/surfaces/offset_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/object_list.h"
#include "model/surface_object.h"
#include "tools/curves/curve_edit_dialogs.h"
#include "tools/input/input_view_fixture.h"
#include "tools/surfaces/surface_dialogs.h"

namespace {

std::unique_ptr<CSurfaceObject> NetSurface(int rows, int cols, const std::vector<Vec3>& points) {
  auto s = std::make_unique<CSurfaceObject>();
  s->rows = rows;
  s->cols = cols;
  s->SetPoints(int64_t{rows} * cols, points.data());
  return s;
}

// The flat 2 x 2 net in z = 0: rows along x, columns along y.
std::vector<Vec3> FlatNet() { return {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}}; }

// The unit cylinder about z: six rows around it (closed), two columns from z = -1 to 1, at the
// hexagon radius 3 / (cos 60 degrees + 2) that puts the closed cubic through radius 1.
std::vector<Vec3> CylinderNet() {
  const double a = 1.0471975511965976;
  const float r = static_cast<float>(3.0 / (std::cos(a) + 2.0));
  std::vector<Vec3> net;
  for (int k = 0; k < 6; ++k)
    for (float z : {-1.0f, 1.0f})
      net.emplace_back(r * static_cast<float>(std::cos(k * a)), r * static_cast<float>(std::sin(k * a)), z);
  return net;
}

class OffsetSurfaceTest : public InputViewTest {
 protected:
  CSurfaceObject* Add(std::unique_ptr<CSurfaceObject> s) { return AddNewObject(std::move(s)); }
  // The copies added after `source`, in list order.
  std::vector<CSurfaceObject*> CopiesAfter(CSceneObject* source) {
    std::vector<CSurfaceObject*> copies;
    for (CSceneObject* o = source->next; o; o = o->next)
      if (o->TypeCode() == kTypeSurface) copies.push_back(static_cast<CSurfaceObject*>(o));
    return copies;
  }
  void ClearDesign() {
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (o->state >= 0) o->state = -1;
  }
};

TEST_F(OffsetSurfaceTest, AFlatNetMovesAlongItsNormalBySideAndNormalSign) {
  struct Case {
    int normalSign, side;
    std::vector<float> heights;  // of the copies, in order
  };
  const Case cases[] = {
      {1, 1, {1}}, {1, -1, {-1}}, {1, 0, {1, -1}}, {-1, 1, {-1}}, {-1, -1, {1}}, {-1, 0, {-1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sign " << c.normalSign << " side " << c.side);
    ClearDesign();
    auto made = NetSurface(2, 2, FlatNet());
    made->normalSign = c.normalSign;
    made->vLevel = 3;
    CSurfaceObject* source = Add(std::move(made));
    OffsetSurfaces(1.0f, c.side);
    const std::vector<CSurfaceObject*> copies = CopiesAfter(source);
    ASSERT_EQ(copies.size(), c.heights.size());
    for (size_t k = 0; k < copies.size(); ++k) {
      EXPECT_EQ(copies[k]->state, kStatePicked);
      EXPECT_EQ(copies[k]->vLevel, 3);
      EXPECT_EQ(copies[k]->normalSign, c.normalSign);
      for (int p = 0; p < 4; ++p) {
        EXPECT_FLOAT_EQ(copies[k]->points[p].z, c.heights[k]) << k << " " << p;
        EXPECT_FLOAT_EQ(copies[k]->points[p].x, FlatNet()[p].x);
        EXPECT_FLOAT_EQ(copies[k]->points[p].y, FlatNet()[p].y);
      }
    }
    EXPECT_EQ(source->points[0].z, 0.0f);  // the source stays
  }
}

// Closed around its axis in u, or (rows and columns exchanged) in v: every control point moves
// radially, by +1 or -1 as the net's orientation and the side say; its height stays.
TEST_F(OffsetSurfaceTest, TheCylinderOutsideAndInsideByOne) {
  struct Case {
    bool transposed;
    int side;
    float radius;
  };
  const Case cases[] = {{false, 1, 2.2f}, {false, -1, 0.2f}, {true, 1, 0.2f}, {true, -1, 2.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.transposed ? "closed in v" : "closed in u") << " side " << c.side);
    ClearDesign();
    std::vector<Vec3> net = CylinderNet();
    std::unique_ptr<CSurfaceObject> made;
    if (c.transposed) {
      std::vector<Vec3> t(12);
      for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 2; ++j) t[j * 6 + k] = net[k * 2 + j];
      made = NetSurface(2, 6, t);
      made->vClosed = 1;
    } else {
      made = NetSurface(6, 2, net);
      made->uClosed = 1;
    }
    made->vLevel = 1;
    CSurfaceObject* source = Add(std::move(made));
    OffsetSurfaces(1.0f, c.side);
    const std::vector<CSurfaceObject*> copies = CopiesAfter(source);
    ASSERT_EQ(copies.size(), 1u);
    for (int p = 0; p < 12; ++p) {
      const Vec3 q = copies[0]->points[p], s = source->points[p];
      EXPECT_NEAR(std::hypot(q.x, q.y), c.radius, 1e-5) << p;
      EXPECT_NEAR(std::atan2(q.y, q.x), std::atan2(s.y, s.x), 1e-5) << p;
      EXPECT_FLOAT_EQ(q.z, s.z) << p;
    }
  }
}

// A doubled point takes its normal from the next distinct neighbours: both copies of it move as the
// one point of the net without the doubling does.
TEST_F(OffsetSurfaceTest, DoubledPointsTakeTheNormalOfTheNetWithoutThem) {
  const std::vector<Vec3> row = {{0, 0, 0}, {0, 1, 0.5f}, {0, 2, 0.2f}, {0, 3, 1}};
  std::vector<Vec3> single, doubled;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      Vec3 p = row[j];
      p.x = float(i);
      p.z += 0.3f * float(i * i);
      single.push_back(p);
      doubled.push_back(p);
      if (j == 1) doubled.push_back(p);
    }
  const std::vector<Vec3> a = OffsetNetPoints(single.data(), 3, 4, 0, 0, 0.7f);
  const std::vector<Vec3> b = OffsetNetPoints(doubled.data(), 3, 5, 0, 0, 0.7f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 5; ++j) {
      const Vec3 want = a[i * 4 + (j <= 1 ? j : j - 1)], got = b[i * 5 + j];
      EXPECT_FLOAT_EQ(got.x, want.x) << i << " " << j;
      EXPECT_FLOAT_EQ(got.y, want.y) << i << " " << j;
      EXPECT_FLOAT_EQ(got.z, want.z) << i << " " << j;
    }
  // The flat net's normal moves each point by the whole distance.
  const Vec3 moved = a[5], from = single[5];
  EXPECT_NEAR(std::sqrt((moved.x - from.x) * (moved.x - from.x) + (moved.y - from.y) * (moved.y - from.y) +
                        (moved.z - from.z) * (moved.z - from.z)),
              0.7, 1e-5);
}

// Radius 0, and nets whose points all coincide (one column: a 1 x 1 net, a 3 x 1 net): the copies
// lie on the source.
TEST_F(OffsetSurfaceTest, CopiesLieOnTheSourceForRadiusZeroAndCoincidentPoints) {
  struct Case {
    const char* name;
    int rows, cols;
    std::vector<Vec3> points;
    float radius;
  };
  const Vec3 p(0.5f, -2, 3);
  const Case cases[] = {
      {"radius 0", 2, 2, FlatNet(), 0.0f},
      {"radius 0 on the cylinder", 6, 2, CylinderNet(), 0.0f},
      {"1 x 1", 1, 1, {p}, 1.0f},
      {"3 x 1 of one point", 3, 1, {p, p, p}, 1.0f},
      {"1 x 3 of one point", 1, 3, {p, p, p}, 1.0f},
      {"2 x 2 of one point", 2, 2, {p, p, p, p}, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDesign();
    CSurfaceObject* source = Add(NetSurface(c.rows, c.cols, c.points));
    OffsetSurfaces(c.radius, 0);
    const std::vector<CSurfaceObject*> copies = CopiesAfter(source);
    ASSERT_EQ(copies.size(), 2u);
    for (CSurfaceObject* copy : copies) {
      ASSERT_EQ(copy->pointCount(), c.rows * c.cols);
      for (int k = 0; k < c.rows * c.cols; ++k) {
        EXPECT_FLOAT_EQ(copy->points[k].x, c.points[k].x) << k;
        EXPECT_FLOAT_EQ(copy->points[k].y, c.points[k].y) << k;
        EXPECT_FLOAT_EQ(copy->points[k].z, c.points[k].z) << k;
      }
    }
  }
}

// Offset Surface has an Offset dialog of its own: OK offsets once, Cancel not at all, and Offset
// Curve's dialog keeps its own values.
TEST_F(OffsetSurfaceTest, ItsDialogRunsTheWorkerOnceAndKeepsItsOwnValues) {
  CSurfaceObject* source = Add(NetSurface(2, 2, FlatNet()));
  app->dialogs.Expect(kOffsetDialogId).Cancel();
  Command(8124);
  EXPECT_TRUE(CopiesAfter(source).empty());
  app->dialogs.Expect(kOffsetDialogId).Check(kOffsetSideRadioId + 2, 1).SetText(kOffsetRadiusEditId, "0.25").Ok();
  Command(8124);
  ASSERT_EQ(CopiesAfter(source).size(), 1u);
  EXPECT_FLOAT_EQ(CopiesAfter(source)[0]->points[0].z, -0.25f);
  EXPECT_EQ(OffsetSurfaceDialog().side, 2);
  EXPECT_FLOAT_EQ(OffsetSurfaceDialog().radius, 0.25f);
  EXPECT_EQ(OffsetCurveDialog().side, 0);
  EXPECT_FLOAT_EQ(OffsetCurveDialog().radius, 1.0f);
}

}  // namespace
