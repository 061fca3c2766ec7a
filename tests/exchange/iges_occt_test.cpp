// Open CASCADE reads every file our IGES writer makes and finds our own surfaces and curves in it, and
// our reader takes the control net out of a file that Open CASCADE wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/iges_writer.h"
#include "iges_test_support.h"
#include "kernel/bspline.h"
#include "kernel/surface.h"
#include "support/peer_programs.h"
#include "support/test_paths.h"

#ifdef ORVANITE_OCCT_IGES_PEER

namespace iges_test {
namespace {

constexpr int kLevel = 8;

struct PeerShape {
  std::string kind;  // "surface" or "curve"
  std::vector<double> head;
  std::vector<Vec3> points;
};

struct PeerReport {
  int rootsOk = 0;
  int rootsFailed = 0;
  std::vector<PeerShape> shapes;
  std::vector<Vec3> poles;
};

PeerReport RunPeer(const std::string& arguments) {
  const std::string out = testing_support::RunCommand(std::string(ORVANITE_OCCT_IGES_PEER) + " " + arguments);
  PeerReport report;
  std::istringstream lines(out);
  std::string word;
  while (lines >> word) {
    if (word == "root") {
      lines >> word;
      ++(word == "ok" ? report.rootsOk : report.rootsFailed);
    } else if (word == "surface" || word == "curve") {
      report.shapes.push_back({word, {}, {}});
      for (int i = 0; i < (word == "surface" ? 8 : 4); ++i) {
        double v;
        lines >> v;
        report.shapes.back().head.push_back(v);
      }
    } else if (word == "p" || word == "pole") {
      double x, y, z;
      lines >> x >> y >> z;
      (word == "p" ? report.shapes.back().points : report.poles).emplace_back(float(x), float(y), float(z));
    } else {
      ADD_FAILURE() << "peer said: " << word;
    }
  }
  return report;
}

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Our tessellation of a surface at its own padded grid, kLevel steps a span.
std::vector<Vec3> OurSurfacePoints(const CSurfaceObject& s, int& outRows, int& outCols) {
  std::unique_ptr<Vec3[]> grid, points, su, sv;
  int32_t nR = 0, nC = 0, rows = 0, cols = 0;
  BuildSurfaceGrid(s.points.data(), s.rows, s.cols, s.uStartFree, s.uEndFree, s.uClosed, s.vStartFree, s.vEndFree,
                   s.vClosed, grid, nR, nC);
  TessellateSurface(BsplineBasis, grid.get(), nR, nC, points, su, sv, rows, cols, kLevel, kLevel, false);
  outRows = rows;
  outCols = cols;
  return std::vector<Vec3>(points.get(), points.get() + int64_t{rows} * cols);
}

// The clamped cubic (or lower) B-spline of the points, by de Boor's rule, at t in [0, n - degree].
Vec3 ClampedSplinePoint(const std::vector<Vec3>& p, double t) {
  const int n = static_cast<int>(p.size());
  const int degree = std::min(3, n - 1);
  std::vector<double> knots;
  for (int i = 0; i <= degree; ++i) knots.push_back(0);
  for (int i = 1; i <= n - degree - 1; ++i) knots.push_back(i);
  for (int i = 0; i <= degree; ++i) knots.push_back(n - degree);
  int span = degree;
  while (span < n - 1 && t >= knots[span + 1]) ++span;
  std::vector<std::array<double, 3>> d;
  for (int j = 0; j <= degree; ++j) {
    const Vec3& q = p[span - degree + j];
    d.push_back({q.x, q.y, q.z});
  }
  for (int r = 1; r <= degree; ++r)
    for (int j = degree; j >= r; --j) {
      const int i = span - degree + j;
      const double alpha = (t - knots[i]) / (knots[i + degree - r + 1] - knots[i]);
      for (int k = 0; k < 3; ++k) d[j][k] = (1 - alpha) * d[j - 1][k] + alpha * d[j][k];
    }
  return Vec3(float(d[degree][0]), float(d[degree][1]), float(d[degree][2]));
}

class IgesOcctTest : public IgesModelTest {
 protected:
  PeerReport WriteAndRead() {
    path = testing_support::ScratchDirectory() + "/design.igs";
    EXPECT_TRUE(WriteIgesFile(g_objectListHead, path));
    PeerReport report = RunPeer("read " + testing_support::ShellQuote(path) + " " + std::to_string(kLevel));
    EXPECT_EQ(report.rootsFailed, 0);
    return report;
  }
  std::string path;
};

TEST_F(IgesOcctTest, OurSurfacesAreTheSurfacesOpenCascadeReads) {
  struct Case {
    int rows, cols, uClosed, vClosed, uStartFree, vEndFree;
  };
  const Case cases[] = {{3, 3, 0, 0, 0, 0}, {6, 4, 1, 0, 0, 0}, {5, 7, 0, 0, 1, 1},
                        {4, 5, 0, 1, 1, 0}, {5, 6, 1, 1, 0, 0}, {3, 9, 0, 0, 0, 1}};
  std::vector<CSurfaceObject*> surfaces;
  for (const Case& c : cases) {
    CSurfaceObject* s = Add(NewSurface(c.rows, c.cols, PlainNet(c.rows, c.cols, 2.0f), c.uClosed, c.vClosed));
    s->uStartFree = c.uStartFree;
    s->vEndFree = c.vEndFree;
    surfaces.push_back(s);
  }
  const PeerReport report = WriteAndRead();
  EXPECT_EQ(report.rootsOk, static_cast<int>(std::size(cases)));
  ASSERT_EQ(report.shapes.size(), std::size(cases));
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(testing::Message() << "surface " << k);
    const PeerShape& shape = report.shapes[k];
    ASSERT_EQ(shape.kind, "surface");
    EXPECT_EQ(shape.head[2], cases[k].uClosed);  // a closed direction comes back periodic
    EXPECT_EQ(shape.head[3], cases[k].vClosed);
    int rows = 0, cols = 0;
    const std::vector<Vec3> ours = OurSurfacePoints(*surfaces[k], rows, cols);
    ASSERT_EQ(shape.points.size(), ours.size()) << rows << " x " << cols;
    for (size_t i = 0; i < ours.size(); ++i) ExpectNear(shape.points[i], ours[i], 1e-5f, std::to_string(i));
  }
}

TEST_F(IgesOcctTest, OurCurvesAreTheCurvesOpenCascadeReads) {
  const std::vector<std::vector<Vec3>> open = {
      {{0, 0, 0}, {1, 2, 0}},
      {{0, 0, 0}, {1, 2, 0}, {3, 1, 1}},
      {{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, -1, 2}, {6, 0, 0}, {7, 3, -1}},
  };
  for (const auto& points : open) Add(NewCurve(points));
  const std::vector<Vec3> square = {{0, 0, 0}, {4, 0, 1}, {4, 4, 0}, {0, 4, -1}, {-2, 2, 0.5f}};
  CCurveObject* closed = Add(NewCurve(square, 1));
  const PeerReport report = WriteAndRead();
  EXPECT_EQ(report.rootsOk, 4);
  ASSERT_EQ(report.shapes.size(), 4u);
  for (size_t k = 0; k < open.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "open curve " << k);
    const PeerShape& shape = report.shapes[k];
    ASSERT_EQ(shape.kind, "curve");
    for (size_t i = 0; i < shape.points.size(); ++i) {
      ExpectNear(shape.points[i], ClampedSplinePoint(open[k], shape.head[2] + double(i) / kLevel), 1e-5f,
                 std::to_string(i));
    }
  }
  // The closed curve is our closed curve, one span further along.
  std::unique_ptr<Vec3[]> polygon, points;
  int32_t polygonCount = 0, count = 0;
  BuildCurveControlPolygon(closed->pointCount(), closed->points.data(), 0, 0, 1, polygonCount, polygon);
  ComputeCurvePoints(polygon.get(), polygonCount, points, count, kLevel);
  const PeerShape& shape = report.shapes[3];
  ASSERT_EQ(static_cast<int>(shape.points.size()), count);
  for (int i = 0; i < count; ++i) {
    ExpectNear(shape.points[i], points[(i + kLevel) % (count - 1)], 1e-5f, std::to_string(i));
  }
}

TEST_F(IgesOcctTest, ASurfaceOpenCascadeWroteReadsWithItsControlNet) {
  const std::string occt = testing_support::ScratchDirectory() + "/occt.igs";
  const PeerReport report = RunPeer("write " + testing_support::ShellQuote(occt));
  ASSERT_EQ(report.poles.size(), 20u);
  ASSERT_EQ(ReadIgesFile(occt), 1);
  ASSERT_EQ(Surfaces().size(), 1u);
  const CSurfaceObject& s = *Surfaces()[0];
  ASSERT_EQ(s.rows, 4);
  ASSERT_EQ(s.cols, 5);
  EXPECT_EQ(s.uClosed + s.vClosed, 0);
  for (int i = 0; i < 20; ++i) ExpectNear(s.points[i], report.poles[i], 1e-6f, std::to_string(i));
}

}  // namespace
}  // namespace iges_test

#endif
