// Open CASCADE reads every file our IGES writer makes and finds our own surfaces and curves in it, and
// our reader takes the control net out of a file that Open CASCADE wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui_strings.h"
#include "exchange/iges_reader.h"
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

class IgesOcctTest : public IgesModelTest {
 protected:
  PeerReport WriteAndRead() {
    path = testing_support::ScratchDirectory() + "/design.igs";
    EXPECT_TRUE(WriteIgesFile(g_objectListHead, path));
    PeerReport report = RunPeer("read " + testing_support::ShellQuote(path) + " " + std::to_string(kLevel));
    EXPECT_EQ(report.rootsFailed, 0);
    return report;
  }
  // Reads the surfaces Open CASCADE writes in the file unit `unit` and compares them with its own.
  void ExpectSurfacesOfOpenCascade(const char* unit);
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

// Each open curve, with either end rule at either end, and a polyline curve of level 0: Open CASCADE's
// curve is the one we draw, at 200 points a span (or a segment).
TEST_F(IgesOcctTest, OurCurvesAreTheCurvesOpenCascadeReads) {
  constexpr int kCurveLevel = 200;
  const std::vector<Vec3> two = {{0, 0, 0}, {1, 2, 0}}, three = {{0, 0, 0}, {1, 2, 0}, {3, 1, 1}};
  const std::vector<Vec3> six = {{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, -1, 2}, {6, 0, 0}, {7, 3, -1}};
  struct Open {
    std::vector<Vec3> points;
    int startFree, endFree, level;
  };
  const Open open[] = {{two, 0, 0, 8}, {three, 0, 0, 8}, {six, 0, 0, 8}, {six, 1, 1, 8},
                       {six, 1, 0, 8}, {three, 0, 1, 8}, {six, 0, 0, 0}};
  for (const Open& o : open) {
    CCurveObject* curve = Add(NewCurve(o.points));
    curve->startFree = o.startFree;
    curve->endFree = o.endFree;
    curve->level = o.level;
  }
  const std::vector<Vec3> square = {{0, 0, 0}, {4, 0, 1}, {4, 4, 0}, {0, 4, -1}, {-2, 2, 0.5f}};
  // A closed curve of level 0 is the polygon of its points, back to the first.
  Add(NewCurve(square, 1))->level = 0;
  CCurveObject* closed = Add(NewCurve(square, 1));
  path = testing_support::ScratchDirectory() + "/curves.igs";
  ASSERT_TRUE(WriteIgesFile(g_objectListHead, path));
  const PeerReport report = RunPeer("read " + testing_support::ShellQuote(path) + " " + std::to_string(kCurveLevel));
  EXPECT_EQ(report.rootsFailed, 0);
  EXPECT_EQ(report.rootsOk, static_cast<int>(std::size(open)) + 2);
  // Open CASCADE makes an edge of every segment of a polyline; the other curves are one edge each.
  size_t at = 0;
  for (size_t k = 0; k < std::size(open); ++k) {
    SCOPED_TRACE(testing::Message() << "open curve " << k);
    const Open& o = open[k];
    std::vector<std::vector<Vec3>> ours;
    if (o.level < 2) {
      for (size_t i = 0; i + 1 < o.points.size(); ++i) {
        ours.emplace_back();
        for (int j = 0; j <= kCurveLevel; ++j) {
          const float t = float(j) / kCurveLevel;
          const Vec3 a = o.points[i], b = o.points[i + 1];
          ours.back().emplace_back(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
        }
      }
    } else {
      std::unique_ptr<Vec3[]> polygon, points;
      int32_t polygonCount = 0, count = 0;
      BuildCurveControlPolygon(static_cast<int32_t>(o.points.size()), o.points.data(), o.startFree, o.endFree, 0,
                               polygonCount, polygon);
      ComputeCurvePoints(polygon.get(), polygonCount, points, count, kCurveLevel);
      ours.emplace_back(points.get(), points.get() + count);
    }
    for (const std::vector<Vec3>& edge : ours) {
      ASSERT_LT(at, report.shapes.size());
      const PeerShape& shape = report.shapes[at++];
      ASSERT_EQ(shape.kind, "curve");
      ASSERT_GE(shape.points.size(), 201u);
      ASSERT_EQ(shape.points.size(), edge.size());
      for (size_t i = 0; i < edge.size(); ++i) ExpectNear(shape.points[i], edge[i], 1e-5f, std::to_string(i));
    }
  }
  // The polygon: an edge a side, the last back to the first point.
  for (size_t i = 0; i < square.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "polygon side " << i);
    ASSERT_LT(at, report.shapes.size());
    const PeerShape& side = report.shapes[at++];
    ASSERT_EQ(side.points.size(), size_t{kCurveLevel + 1});
    ExpectNear(side.points.front(), square[i], 1e-5f, "start");
    ExpectNear(side.points.back(), square[(i + 1) % square.size()], 1e-5f, "end");
    const Vec3 middle = side.points[kCurveLevel / 2], a = square[i], b = square[(i + 1) % square.size()];
    ExpectNear(middle, Vec3((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2), 1e-5f, "middle");
  }
  ASSERT_EQ(report.shapes.size(), at + 1);
  // The closed curve is our closed curve, one span further along.
  std::unique_ptr<Vec3[]> polygon, points;
  int32_t polygonCount = 0, count = 0;
  BuildCurveControlPolygon(closed->pointCount(), closed->points.data(), 0, 0, 1, polygonCount, polygon);
  ComputeCurvePoints(polygon.get(), polygonCount, points, count, kCurveLevel);
  const PeerShape& shape = report.shapes.back();
  ASSERT_EQ(static_cast<int>(shape.points.size()), count);
  for (int i = 0; i < count; ++i) {
    ExpectNear(shape.points[i], points[(i + kCurveLevel) % (count - 1)], 1e-5f, std::to_string(i));
  }
}

// Our surface at the fractions (fu, fv) of its two domains: the uniform cubic of its padded net.
Vec3 OurSurfaceAt(const CSurfaceObject& s, double fu, double fv) {
  std::unique_ptr<Vec3[]> grid;
  int32_t rows = 0, cols = 0;
  BuildSurfaceGrid(s.points.data(), s.rows, s.cols, s.uStartFree, s.uEndFree, s.uClosed, s.vStartFree, s.vEndFree,
                   s.vClosed, grid, rows, cols);
  auto basis = [](double t, double* b) {
    b[0] = (1 - t) * (1 - t) * (1 - t) / 6;
    b[1] = (3 * t * t * t - 6 * t * t + 4) / 6;
    b[2] = (-3 * t * t * t + 3 * t * t + 3 * t + 1) / 6;
    b[3] = t * t * t / 6;
  };
  const double u = fu * (rows - 3), v = fv * (cols - 3);
  const int i = std::min(static_cast<int>(u), rows - 4), j = std::min(static_cast<int>(v), cols - 4);
  double bu[4], bv[4];
  basis(u - i, bu);
  basis(v - j, bv);
  double x = 0, y = 0, z = 0;
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) {
      const Vec3& p = grid[(i + a) * cols + (j + b)];
      x += bu[a] * bv[b] * p.x;
      y += bu[a] * bv[b] * p.y;
      z += bu[a] * bv[b] * p.z;
    }
  return Vec3(float(x), float(y), float(z));
}

// Open CASCADE's surfaces come in as their own surfaces: clamped cubics on even knots, or on uneven
// knots an even grid holds, exactly; the others (uneven knots, the rational cylinder) within 0.01 mm;
// the bilinear plane as its four corners. A file written in metres or inches comes in at its size in
// millimetres.
TEST_F(IgesOcctTest, SurfacesOpenCascadeWroteReadAsTheirOwnSurfaces) {
  for (const char* unit : {"MM", "M", "IN"}) {
    SCOPED_TRACE(unit);
    CloseModel();
    ShowModel();
    ExpectSurfacesOfOpenCascade(unit);
  }
}

void IgesOcctTest::ExpectSurfacesOfOpenCascade(const char* unit) {
  constexpr int kFractions = 40;
  const std::string occt = testing_support::ScratchDirectory() + "/occt.igs";
  const PeerReport report =
      RunPeer("write " + testing_support::ShellQuote(occt) + " " + std::to_string(kFractions) + " " + unit);
  const double tolerances[] = {1e-5, 1e-5, 1e-5, 0.01, 0.01, 1e-5};
  ASSERT_EQ(report.shapes.size(), std::size(tolerances));
  RecordingShellHost& host = ResetRecordingShellHost();
  ASSERT_EQ(ReadIgesFile(occt), 1);
  EXPECT_TRUE(host.messages.empty()) << host.messages.front();
  ASSERT_EQ(Surfaces().size(), std::size(tolerances));
  for (size_t k = 0; k < std::size(tolerances); ++k) {
    SCOPED_TRACE(testing::Message() << "surface " << k);
    const PeerShape& shape = report.shapes[k];
    ASSERT_EQ(shape.points.size(), size_t{(kFractions + 1) * (kFractions + 1)});
    double largest = 0;
    for (int i = 0; i <= kFractions; ++i)
      for (int j = 0; j <= kFractions; ++j) {
        const Vec3 ours = OurSurfaceAt(*Surfaces()[k], double(i) / kFractions, double(j) / kFractions);
        const Vec3 theirs = shape.points[i * (kFractions + 1) + j];
        largest = std::max(largest, double(std::hypot(ours.x - theirs.x, ours.y - theirs.y, ours.z - theirs.z)));
      }
    EXPECT_LE(largest, tolerances[k]);
  }
  const CSurfaceObject& plane = *Surfaces().back();
  EXPECT_EQ(plane.rows, 2);
  EXPECT_EQ(plane.cols, 2);
}

// Open CASCADE writes a plane's and a cylinder's faces as planes, surfaces of revolution, trimmed
// surfaces and their curves, none of which this reader takes: the import says so in one message that
// counts every entity of the file's Directory by its type.
TEST_F(IgesOcctTest, FacesOfOtherSurfacesAreCountedByTypeInOneMessage) {
  const std::string occt = testing_support::ScratchDirectory() + "/faces.igs";
  RunPeer("faces " + testing_support::ShellQuote(occt));
  std::map<int, int> types;  // from the Directory section: two lines an entry, the type first
  std::istringstream lines(ReadWholeFile(occt));
  std::string line;
  int directoryLine = 0;
  while (std::getline(lines, line))
    if (line.size() >= 73 && line[72] == 'D' && directoryLine++ % 2 == 0) ++types[std::stoi(line.substr(0, 8))];
  ASSERT_TRUE(types.count(108) && types.count(120)) << "a plane and a surface of revolution";
  RecordingShellHost& host = ResetRecordingShellHost();
  ASSERT_EQ(ReadIgesFile(occt), 1);
  EXPECT_TRUE(Surfaces().empty());
  ASSERT_EQ(host.messages.size(), 1u);
  const std::string& told = host.messages[0];
  EXPECT_EQ(told.rfind(GetUIString(10017) + "\n", 0), 0u) << told;
  for (const auto& [type, count] : types)
    EXPECT_NE(told.find(std::to_string(count) + " type " + std::to_string(type)), std::string::npos) << type << ": " << told;
  EXPECT_NE(told.find("type 108 (plane)"), std::string::npos) << told;
  EXPECT_NE(told.find("type 120 (surface of revolution)"), std::string::npos) << told;
}

}  // namespace
}  // namespace iges_test

#endif
