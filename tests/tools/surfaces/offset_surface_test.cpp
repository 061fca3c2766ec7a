// Surface > Offset Surface: copies moved along the normal the control net gives, on flat nets, on a
// cylinder built here point by point, on doubled points and on nets whose points all coincide.
#include "tools/surfaces/offset_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/bspline.h"
#include "kernel/surface.h"
#include "model/object_list.h"
#include "model/surface_object.h"
#include "tools/curves/curve_edit_dialogs.h"
#include "tools/input/input_view_fixture.h"
#include "tools/surfaces/surface_dialogs.h"
#include "tools/surfaces/surface_primitives.h"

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

// A surface as the kernel evaluates it, at net parameters (patch index plus fraction).
class EvaluatedSurface {
 public:
  explicit EvaluatedSurface(const CSurfaceObject& s) : uClosed(s.uClosed), vClosed(s.vClosed) {
    std::unique_ptr<Vec3[]> grid;
    int32_t nR = 0, nC = 0;
    BuildSurfaceGrid(s.points.data(), s.rows, s.cols, s.uStartFree, s.uEndFree, s.uClosed, s.vStartFree,
                     s.vEndFree, s.vClosed, grid, nR, nC);
    ComputePatchCoefficients(BsplineBasis, BsplineBasis, coefficients, grid.get(), nR, nC);
    nU = nR - 3;
    nV = nC - 3;
  }
  Vec3 At(double u, double v) const { return EvalPatchOffsetPoint(coefficients, nU, nV, u, v, 0.0, uClosed, vClosed); }
  Vec3 Normal(double u, double v) const {
    const Matrix4 frame = EvalPatchFrame(coefficients, nU, nV, u, v, 0, uClosed, vClosed);
    return Vec3(frame[8], frame[9], frame[10]);
  }
  // Parameters kept on the surface: wrapped where closed, held to the ends where open.
  double HoldU(double u) const { return uClosed ? u - nU * std::floor(u / nU) : std::clamp(u, 0.0, double(nU)); }
  double HoldV(double v) const { return vClosed ? v - nV * std::floor(v / nV) : std::clamp(v, 0.0, double(nV)); }

  PatchCoefficients coefficients;
  int32_t nU = 0, nV = 0;
  int32_t uClosed, vClosed;
};

double Distance(Vec3 a, Vec3 b) { return std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) + double(a.z - b.z) * (a.z - b.z)); }

// How far a copy lies from its source: for every point of the copy at 10 samples to a span, the
// distance to the nearest point of the source surface (a search at 8 samples to a span, refined on
// the surface itself), and whether it lies on the side the normal (times `side`) points to.
struct OffsetFigures {
  double least = 1e30, most = 0;
  int samples = 0, wrongSide = 0;
};

OffsetFigures MeasureOffset(const CSurfaceObject& sourceObject, const CSurfaceObject& copyObject, double side) {
  const EvaluatedSurface source(sourceObject), copy(copyObject);
  constexpr int kPerSpan = 10, kSearchPerSpan = 8;
  std::vector<Vec3> coarse;
  for (int a = 0; a <= source.nU * kSearchPerSpan; ++a)
    for (int b = 0; b <= source.nV * kSearchPerSpan; ++b)
      coarse.push_back(source.At(double(a) / kSearchPerSpan, double(b) / kSearchPerSpan));
  OffsetFigures figures;
  for (int a = 0; a <= copy.nU * kPerSpan; ++a)
    for (int b = 0; b <= copy.nV * kPerSpan; ++b) {
      const Vec3 p = copy.At(double(a) / kPerSpan, double(b) / kPerSpan);
      size_t best = 0;
      for (size_t k = 1; k < coarse.size(); ++k)
        if (Distance(coarse[k], p) < Distance(coarse[best], p)) best = k;
      const int columns = source.nV * kSearchPerSpan + 1;
      double u = double(int(best) / columns) / kSearchPerSpan, v = double(int(best) % columns) / kSearchPerSpan;
      double nearest = Distance(source.At(u, v), p);
      for (double step = 1.0 / kSearchPerSpan; step > 1e-6;) {
        bool moved = false;
        for (int du = -1; du <= 1; ++du)
          for (int dv = -1; dv <= 1; ++dv) {
            const double tu = source.HoldU(u + du * step), tv = source.HoldV(v + dv * step);
            const double d = Distance(source.At(tu, tv), p);
            if (d < nearest) nearest = d, u = tu, v = tv, moved = true;
          }
        if (!moved) step /= 2;
      }
      const Vec3 from = source.At(u, v), n = source.Normal(u, v);
      const double along = ((p.x - from.x) * n.x + (p.y - from.y) * n.y + (p.z - from.z) * n.z) * side;
      // Where the source has no normal (a pole) the side is not judged.
      if (along < -1e-4) ++figures.wrongSide;
      figures.least = std::min(figures.least, nearest);
      figures.most = std::max(figures.most, nearest);
      ++figures.samples;
    }
  return figures;
}

// A ring band: `rows` sections around the z axis at radius 9 (closed in u), each the closed profile of
// `cols` points (closed in v) on an ellipse 2.4 wide and 2 thick.
std::vector<Vec3> BandNet(int rows, int cols) {
  std::vector<Vec3> net;
  for (int i = 0; i < rows; ++i) {
    const double a = 2 * M_PI * i / rows;
    for (int j = 0; j < cols; ++j) {
      const double b = 2 * M_PI * j / cols;
      const double radius = 9 + 1.2 * std::cos(b), z = 1.0 * std::sin(b);
      net.emplace_back(float(radius * std::cos(a)), float(radius * std::sin(a)), float(z));
    }
  }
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
// radially and keeps its angle and height, and the copy of the unit cylinder lies 0.5 outside or
// inside it (radius 1.5 or 0.5 at the knots) as the net's orientation and the side say.
TEST_F(OffsetSurfaceTest, TheCylinderOutsideAndInsideByAHalf) {
  struct Case {
    bool transposed;
    int side;
    float outward;  // how far the copy lies outside the source
  };
  const Case cases[] = {{false, 1, 0.5f}, {false, -1, -0.5f}, {true, 1, -0.5f}, {true, -1, 0.5f}};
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
      made->uLevel = 1;
    } else {
      made = NetSurface(6, 2, net);
      made->uClosed = 1;
      made->vLevel = 1;
    }
    CSurfaceObject* source = Add(std::move(made));
    OffsetSurfaces(0.5f, c.side);
    const std::vector<CSurfaceObject*> copies = CopiesAfter(source);
    ASSERT_EQ(copies.size(), 1u);
    for (int p = 0; p < 12; ++p) {
      const Vec3 q = copies[0]->points[p], s = source->points[p];
      EXPECT_NEAR(std::remainder(std::atan2(q.y, q.x) - std::atan2(s.y, s.x), 2 * M_PI), 0.0, 1e-5) << p;
      EXPECT_NEAR(q.z, s.z, 1e-5) << p;
    }
    const EvaluatedSurface copy(*copies[0]), from(*source);
    for (int a = 0; a <= 48; ++a) {
      const double t = a / 8.0;
      const Vec3 q = c.transposed ? copy.At(0.5, t) : copy.At(t, 0.5);
      const Vec3 p = c.transposed ? from.At(0.5, t) : from.At(t, 0.5);
      EXPECT_NEAR(std::hypot(q.x, q.y) - std::hypot(p.x, p.y), c.outward, 0.005) << t;
    }
  }
}

// The designs a jeweller offsets for a shell: the Sphere scaled to radius 5, a ring band of
// 8-point profile, a cylinder of radius 9 and a plane, offset by 0.5 outside and inside. Every point
// of the copy lies 0.5 from its source within 1 % (0.005 mm) and on the asked side; the copy keeps
// the net's size, flags and levels, and the sphere's poles stay single points on its axis.
TEST_F(OffsetSurfaceTest, TheCopyLiesAtTheDistanceAndNeverCrossesItsSource) {
  struct Case {
    const char* name;
    int rows, cols;
    std::vector<Vec3> points;
    int uClosed, vClosed, vFree, vLevel;
  };
  std::vector<Vec3> cylinder = CylinderNet();
  for (Vec3& p : cylinder) p = Vec3(p.x * 9, p.y * 9, p.z * 2);
  std::vector<Vec3> plane;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) plane.emplace_back(float(i), float(j), 0.0f);
  const Case cases[] = {
      {"the Sphere at radius 5", 6, 6, {}, 1, 0, 1, 8},
      {"a band of 8-point profile", 12, 8, BandNet(12, 8), 1, 1, 0, 8},
      {"a cylinder of radius 9", 6, 2, cylinder, 1, 0, 0, 1},
      {"a plane", 4, 4, plane, 0, 0, 0, 8},
  };
  for (const Case& c : cases) {
    for (int side : {1, -1}) {
      SCOPED_TRACE(testing::Message() << c.name << " side " << side);
      ClearDesign();
      CSurfaceObject* source = nullptr;
      if (c.points.empty()) {
        CreateSphere();
        for (CSceneObject* o = g_objectListHead; o; o = o->next)
          if (o->state >= 0) source = static_cast<CSurfaceObject*>(o);
        for (Vec3& p : source->points) p = Vec3(p.x * 5, p.y * 5, p.z * 5);
      } else {
        auto made = NetSurface(c.rows, c.cols, c.points);
        made->uClosed = c.uClosed;
        made->vClosed = c.vClosed;
        made->vStartFree = made->vEndFree = c.vFree;
        made->vLevel = c.vLevel;
        source = Add(std::move(made));
      }
      ASSERT_EQ(source->rows, c.rows);
      OffsetSurfaces(0.5f, side);
      const std::vector<CSurfaceObject*> copies = CopiesAfter(source);
      ASSERT_EQ(copies.size(), 1u);
      const CSurfaceObject& copy = *copies[0];
      EXPECT_EQ(copy.rows, source->rows);
      EXPECT_EQ(copy.cols, source->cols);
      EXPECT_EQ(copy.uClosed, source->uClosed);
      EXPECT_EQ(copy.vClosed, source->vClosed);
      EXPECT_EQ(copy.vStartFree, source->vStartFree);
      EXPECT_EQ(copy.vEndFree, source->vEndFree);
      EXPECT_EQ(copy.uLevel, source->uLevel);
      EXPECT_EQ(copy.vLevel, source->vLevel);
      const OffsetFigures figures = MeasureOffset(*source, copy, side);
      EXPECT_GE(figures.least, 0.495);
      EXPECT_LE(figures.most, 0.505);
      EXPECT_EQ(figures.wrongSide, 0) << "of " << figures.samples;
      if (c.points.empty()) {
        // The poles: the meridians' second and fifth points, one point on the axis in every row.
        for (int j : {1, 4})
          for (int i = 0; i < copy.rows; ++i) {
            const Vec3 pole = copy.points[i * copy.cols + j];
            EXPECT_EQ(pole.x, copy.points[j].x);
            EXPECT_EQ(pole.y, copy.points[j].y);
            EXPECT_EQ(pole.z, copy.points[j].z);
            EXPECT_NEAR(std::hypot(pole.x, pole.y), 0.0, 1e-4);
          }
      }
    }
  }
}

// A doubled point takes its normal from the next distinct neighbours: both copies of it move as the
// one point of the net without the doubling does; so do the copies of a longer run of one point, at
// either end or inside a row, open or closed.
TEST_F(OffsetSurfaceTest, DoubledPointsTakeTheNormalOfTheNetWithoutThem) {
  const std::vector<Vec3> row = {{0, 0, 0}, {0, 1, 0.5f}, {0, 2, 0.2f}, {0, 3, 1}};
  struct Case {
    int at;      // the repeated point of the row
    int extra;   // its copies beside it
    int closed;  // rows closed
  };
  const Case cases[] = {{1, 1, 0}, {0, 3, 0}, {3, 3, 0}, {2, 5, 0}, {0, 2, 1}, {3, 4, 1}, {1, 6, 1}};
  std::vector<Vec3> single;
  for (const Case& c : cases) {
    single.clear();
    std::vector<Vec3> doubled;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) {
        Vec3 p = row[j];
        p.x = float(i);
        p.z += 0.3f * float(i * i);
        single.push_back(p);
        doubled.push_back(p);
        if (j == c.at) doubled.insert(doubled.end(), static_cast<size_t>(c.extra), p);
      }
    const int cols = 4 + c.extra;
    const std::vector<Vec3> a = OffsetNetPoints(single.data(), 3, 4, 0, c.closed, 0.7f);
    const std::vector<Vec3> b = OffsetNetPoints(doubled.data(), 3, cols, 0, c.closed, 0.7f);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < cols; ++j) {
        const int from = j <= c.at ? j : j <= c.at + c.extra ? c.at : j - c.extra;
        const Vec3 want = a[i * 4 + from], got = b[i * cols + j];
        EXPECT_FLOAT_EQ(got.x, want.x) << c.at << " " << c.extra << " " << c.closed << ": " << i << " " << j;
        EXPECT_FLOAT_EQ(got.y, want.y) << c.at << " " << c.extra << " " << c.closed << ": " << i << " " << j;
        EXPECT_FLOAT_EQ(got.z, want.z) << c.at << " " << c.extra << " " << c.closed << ": " << i << " " << j;
      }
  }
  const std::vector<Vec3> a = OffsetNetPoints(single.data(), 3, 4, 0, 0, 0.7f);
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
