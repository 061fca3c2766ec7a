// Open CASCADE reads a curve before and after Divide through our IGES writer: the points of each
// lie on the other, and Curve Length of a circle stays at or just below the length of the peer's
// finely drawn circle.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/iges_writer.h"
#include "model/curve_object.h"
#include "model/object_list.h"
#include "support/peer_programs.h"
#include "support/test_paths.h"
#include "tools/curves/curve_edit_commands.h"
#include "tools/curves/curve_makers.h"
#include "tools/kit/view_frame.h"
#include "occt_curves.h"
#include "tools/input/input_view_fixture.h"

#ifdef ORVANITE_OCCT_IGES_PEER

namespace {

// The peer's distance of each point to the nearest curve of the file.
std::vector<double> PeerDistances(const std::string& path, const std::vector<Vec3>& points) {
  const std::string pointsPath = path + ".points";
  {
    std::ofstream out(pointsPath);
    out.precision(9);
    for (const Vec3& p : points) out << p.x << ' ' << p.y << ' ' << p.z << '\n';
  }
  const std::string out =
      testing_support::RunCommand(std::string(ORVANITE_OCCT_IGES_PEER) + " distance " +
                                  testing_support::ShellQuote(path) + " " + testing_support::ShellQuote(pointsPath));
  std::vector<double> distances;
  std::istringstream lines(out);
  std::string word;
  while (lines >> word) {
    if (word != "d") {
      ADD_FAILURE() << "peer said: " << word;
      break;
    }
    double d;
    lines >> d;
    distances.push_back(d);
  }
  return distances;
}

// The length of the chord polygon through the points the peer prints of the one curve of the file,
// `level` points a span, summed from the printed digits.
double PeerLength(const std::string& path, int level) {
  const std::string out = testing_support::RunCommand(std::string(ORVANITE_OCCT_IGES_PEER) + " read " +
                                                      testing_support::ShellQuote(path) + " " + std::to_string(level));
  std::istringstream lines(out);
  std::string word;
  double length = 0.0, x0 = 0, y0 = 0, z0 = 0;
  int points = 0, curves = 0;
  while (lines >> word) {
    if (word == "curve") {
      ++curves;
      double v;
      for (int i = 0; i < 4; ++i) lines >> v;
    } else if (word == "p") {
      double x, y, z;
      lines >> x >> y >> z;
      if (points++ > 0) length += std::sqrt((x - x0) * (x - x0) + (y - y0) * (y - y0) + (z - z0) * (z - z0));
      x0 = x, y0 = y, z0 = z;
    } else if (word == "root") {
      lines >> word;
    }
  }
  EXPECT_EQ(curves, 1);
  EXPECT_GT(points, 64);
  return length;
}

class DivideIgesTest : public InputViewTest {
 protected:
  CCurveObject* AddCurve(const std::vector<Vec3>& points, int closed, int startFree, int endFree) {
    auto curve = std::make_unique<CCurveObject>();
    curve->SetPoints(static_cast<int64_t>(points.size()), points.data());
    curve->closed = closed;
    curve->startFree = startFree;
    curve->endFree = endFree;
    return AddNewObject(std::move(curve));
  }
  // The one shown or picked curve of the design.
  CCurveObject* OnlyCurve() {
    CCurveObject* found = nullptr;
    int count = 0;
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (o->TypeCode() == 2 && o->state >= 0 && o->state <= kStatePicked) {
        found = static_cast<CCurveObject*>(o);
        ++count;
      }
    EXPECT_EQ(count, 1);
    return found;
  }
};

// Each curve is written, divided and written again; the peer finds the points it draws of either
// file on the curve of the other.
TEST_F(DivideIgesTest, TheCurveBeforeAndAfterDivideLieOnEachOther) {
  constexpr int kLevel = 16;
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    int closed, startFree, endFree, number;
  };
  const Case cases[] = {
      {"open wave", {{-6, 0, 0}, {-3, 4, 1}, {0, -2, 0}, {3, 5, -1}, {6, 0, 0}}, 0, 0, 0, 2},
      {"closed", {{0, 0, 0}, {5, 1, 0}, {6, 6, 2}, {1, 5, 0}}, 1, 0, 0, 3},
      {"free ends", {{0, 0, 0}, {2, 3, 0}, {4, -1, 1}, {7, 2, 0}, {9, 0, 0}, {11, 4, 0}}, 0, 1, 1, 2},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (o->state >= 0) o->state = -1;
    CCurveObject* curve = AddCurve(c.points, c.closed, c.startFree, c.endFree);
    curve->state = kStatePicked;
    const std::string before = testing_support::ScratchDirectory() + "/before" + std::to_string(run) + ".igs";
    const std::string after = testing_support::ScratchDirectory() + "/after" + std::to_string(run) + ".igs";
    ++run;
    ASSERT_TRUE(WriteIgesFile(g_objectListHead, before));
    DivideCurves(c.number);
    app->RunUntilIdle();
    CCurveObject* divided = OnlyCurve();
    ASSERT_NE(divided, nullptr);
    ASSERT_NE(divided, curve);
    ASSERT_TRUE(WriteIgesFile(g_objectListHead, after));
    const auto beforeCurves = PeerCurves(before, kLevel);
    const auto afterCurves = PeerCurves(after, kLevel);
    ASSERT_EQ(beforeCurves.size(), 1u);
    ASSERT_EQ(afterCurves.size(), 1u);
    for (const auto& [points, other] : {std::pair{beforeCurves[0], after}, std::pair{afterCurves[0], before}}) {
      ASSERT_GT(points.size(), 10u);
      const std::vector<double> d = PeerDistances(other, points);
      ASSERT_EQ(d.size(), points.size());
      for (size_t i = 0; i < d.size(); ++i) {
        EXPECT_GE(d[i], 0.0) << i;
        EXPECT_LE(d[i], 1e-5) << other << " point " << i;
      }
    }
  }
}

// The circle the length is measured on, drawn by the peer at level 64: Curve Length, a chord
// polygon at the curve's own level, is never longer, and within 1e-3 of it.
TEST_F(DivideIgesTest, CurveLengthOfASixPointCircleAgreesWithThePeer) {
  for (float radius : {1.0f, 4.5f, 12.0f}) {
    SCOPED_TRACE(radius);
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (o->state >= 0) o->state = -1;
    CCurveObject* circle = MakeCircle(radius, 6, 0, ViewFrame{});
    ASSERT_NE(circle, nullptr);
    ASSERT_EQ(circle->pointCount(), 6);
    const std::string path = testing_support::ScratchDirectory() + "/length.igs";
    ASSERT_TRUE(WriteIgesFile(g_objectListHead, path));
    const double peer = PeerLength(path, 64);
    const double ours = CurveLength(circle);
    EXPECT_LE(ours, peer);
    EXPECT_NEAR(ours / peer, 1.0, 1e-3);
    EXPECT_GT(ours, 0.0);
  }
}

}  // namespace

#endif
