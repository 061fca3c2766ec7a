// Open CASCADE reads a surface before and after Divide through our IGES writer: the points it
// samples of each lie on the other, and the points it samples of the source are the ones our
// tessellation gives.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/iges_writer.h"
#include "kernel/bspline.h"
#include "kernel/surface.h"
#include "model/object_list.h"
#include "model/surface_object.h"
#include "support/peer_programs.h"
#include "support/test_paths.h"
#include "tools/input/input_view_fixture.h"
#include "tools/surfaces/surface_divide.h"

#ifdef ORVANITE_OCCT_IGES_PEER

namespace {

// Each case builds a wavy net, writes it to an IGES file, divides it and writes the result to a
// second file. An external program, run as a command, then reads both files, and its text output
// is parsed into points and distances. The object list carries the state between steps: earlier
// objects are retired first, so each file should hold one surface. The whole test is compiled only
// when ORVANITE_OCCT_IGES_PEER is defined. This level goes both to the peer and to our
// tessellation, because their points are compared index by index.
constexpr int kLevel = 6;

std::string Peer(const std::string& arguments) {
  return testing_support::RunCommand(std::string(ORVANITE_OCCT_IGES_PEER) + " " + arguments);
}

// The points the peer samples of every surface of the file, in order.
std::vector<Vec3> PeerSurfacePoints(const std::string& path, int& surfaces) {
  std::istringstream lines(Peer("read " + testing_support::ShellQuote(path) + " " + std::to_string(kLevel)));
  std::vector<Vec3> points;
  std::string word;
  // Reset here because the count is only incremented below; empty output gives 0 surfaces and no
  // points, which the caller's count check rejects.
  surfaces = 0;
  while (lines >> word) {
    if (word == "root") {
      lines >> word;
      EXPECT_EQ(word, "ok");
    } else if (word == "surface") {
      ++surfaces;
      double v;
      // The eight numbers after "surface" are read only to move past them, so that the next word
      // read is a tag again.
      for (int i = 0; i < 8; ++i) lines >> v;
    } else if (word == "p") {
      double x, y, z;
      lines >> x >> y >> z;
      // Narrowed to float to match the Vec3 points of our own tessellation.
      points.emplace_back(float(x), float(y), float(z));
    } else {
      ADD_FAILURE() << "peer said: " << word;
    }
  }
  return points;
}

// The peer's distance of each point to the nearest face of the file.
std::vector<double> PeerDistances(const std::string& path, const std::vector<Vec3>& points) {
  const std::string pointsPath = path + ".points";
  {
    // The inner block closes the stream, so the points are flushed to disk before the peer opens
    // the file.
    std::ofstream out(pointsPath);
    // Nine significant digits are enough to bring a float back exactly, so the text adds no error
    // to the measured distances.
    out.precision(9);
    for (const Vec3& p : points) out << p.x << ' ' << p.y << ' ' << p.z << '\n';
  }
  std::istringstream lines(
      Peer("distance " + testing_support::ShellQuote(path) + " " + testing_support::ShellQuote(pointsPath)));
  std::vector<double> distances;
  std::string word;
  while (lines >> word) {
    if (word != "d") {
      ADD_FAILURE() << "peer said: " << word;
      // Stopping leaves the list short, and the caller's size check then ends the test before
      // distances are matched to the wrong points.
      break;
    }
    double d;
    lines >> d;
    distances.push_back(d);
  }
  return distances;
}

// Our tessellation of the surface, kLevel steps a span.
std::vector<Vec3> OurSurfacePoints(const CSurfaceObject& s) {
  std::unique_ptr<Vec3[]> grid, points, su, sv;
  int32_t nR = 0, nC = 0, rows = 0, cols = 0;
  BuildSurfaceGrid(s.points.data(), s.rows, s.cols, s.uStartFree, s.uEndFree, s.uClosed, s.vStartFree, s.vEndFree,
                   s.vClosed, grid, nR, nC);
  TessellateSurface(BsplineBasis, grid.get(), nR, nC, points, su, sv, rows, cols, kLevel, kLevel, false);
  // The product is taken in 64 bits, and the points are copied out because the grid buffers are
  // freed on return.
  return std::vector<Vec3>(points.get(), points.get() + int64_t{rows} * cols);
}

class DivideSurfaceIgesTest : public InputViewTest {
 protected:
  // The one shown or picked surface of the design.
  CSurfaceObject* OnlySurface() {
    // With several matches the last one is returned, and with none null; the count check does not
    // stop the test, so callers check the pointer themselves.
    CSurfaceObject* found = nullptr;
    int count = 0;
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (o->TypeCode() == kTypeSurface && o->state >= 0 && o->state <= kStatePicked) {
        found = static_cast<CSurfaceObject*>(o);
        ++count;
      }
    EXPECT_EQ(count, 1);
    return found;
  }
};

TEST_F(DivideSurfaceIgesTest, TheSurfaceBeforeAndAfterDivideLieOnEachOther) {
  struct Case {
    const char* name;
    int rows, cols, uClosed, vClosed, uStartFree, uEndFree, vStartFree, vEndFree, number, which;
  };
  const Case cases[] = {
      {"open, both by 2", 4, 5, 0, 0, 0, 0, 0, 0, 2, kDivideBoth},
      {"closed in u, V by 3", 6, 4, 1, 0, 0, 0, 0, 0, 3, kDivideV},
      {"free ends, U by 2", 6, 4, 0, 0, 1, 1, 0, 1, 2, kDivideU},
      {"closed in v, free in u, both by 2", 5, 6, 0, 1, 1, 0, 0, 0, 2, kDivideBoth},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Surfaces of earlier cases stay in the list; a negative state keeps OnlySurface from counting
    // them.
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (o->state >= 0) o->state = -1;
    auto made = std::make_unique<CSurfaceObject>();
    made->rows = c.rows;
    made->cols = c.cols;
    made->SetPoints(int64_t{c.rows} * c.cols);
    for (int i = 0; i < c.rows; ++i)
      for (int j = 0; j < c.cols; ++j) {
        // A wavy sheet, or a wavy tube about z in a closed direction.
        const float fi = float(i), fj = float(j);
        Vec3 p(fi, fj, 0.6f * std::sin(1.3f * fi) * std::cos(0.9f * fj));
        // The index serves as the angle in radians: with six rows, row 5 lies at 5 radians,
        // leaving about 1.28 to close the turn. Column 3 has radius 3.9, and row 5 is lifted by
        // 1.0, so the tube is neither round nor level.
        if (c.uClosed) p = Vec3((3 + 0.3f * fj) * std::cos(fi), (3 + 0.3f * fj) * std::sin(fi), fj + 0.2f * fi);
        if (c.vClosed) p = Vec3((3 + 0.3f * fi) * std::cos(fj), (3 + 0.3f * fi) * std::sin(fj), fi + 0.2f * fj);
        made->NetPoint(i, j) = p;
      }
    made->uClosed = c.uClosed;
    made->vClosed = c.vClosed;
    made->uStartFree = c.uStartFree;
    made->uEndFree = c.uEndFree;
    made->vStartFree = c.vStartFree;
    made->vEndFree = c.vEndFree;
    // Ownership passes to the call, so the raw pointer is kept: the source net is still needed
    // after the divide.
    CSurfaceObject* source = AddNewObject(std::move(made));
    const std::string before = testing_support::ScratchDirectory() + "/before" + std::to_string(run) + ".igs";
    const std::string after = testing_support::ScratchDirectory() + "/after" + std::to_string(run) + ".igs";
    ++run;
    ASSERT_TRUE(WriteIgesFile(g_objectListHead, before));
    DivideSurfaces(c.number, c.which);
    app->RunUntilIdle();
    CSurfaceObject* divided = OnlySurface();
    ASSERT_NE(divided, nullptr);
    // A divide that did nothing would leave the source as the only surface, and the distances
    // below would pass trivially.
    ASSERT_NE(divided, source);
    ASSERT_TRUE(WriteIgesFile(g_objectListHead, after));
    int surfacesBefore = 0, surfacesAfter = 0;
    const std::vector<Vec3> beforePoints = PeerSurfacePoints(before, surfacesBefore);
    const std::vector<Vec3> afterPoints = PeerSurfacePoints(after, surfacesAfter);
    ASSERT_EQ(surfacesBefore, 1);
    ASSERT_EQ(surfacesAfter, 1);
    // The source as the peer samples it is the source as we draw it.
    const std::vector<Vec3> ours = OurSurfacePoints(*source);
    // Equal sizes must be certain before both lists are indexed by k.
    ASSERT_EQ(beforePoints.size(), ours.size());
    for (size_t k = 0; k < ours.size(); ++k) {
      EXPECT_NEAR(beforePoints[k].x, ours[k].x, 1e-5) << k;
      EXPECT_NEAR(beforePoints[k].y, ours[k].y, 1e-5) << k;
      EXPECT_NEAR(beforePoints[k].z, ours[k].z, 1e-5) << k;
    }
    // Both directions are measured, since one alone would miss a surface that covers only part of
    // the other.
    for (const auto& [points, other] : {std::pair{beforePoints, after}, std::pair{afterPoints, before}}) {
      // Without a minimum, an empty list would pass the loop below unchecked.
      ASSERT_GT(points.size(), 50u);
      const std::vector<double> d = PeerDistances(other, points);
      ASSERT_EQ(d.size(), points.size());
      for (size_t i = 0; i < d.size(); ++i) {
        // The upper bound alone would accept a negative distance.
        EXPECT_GE(d[i], 0.0) << i;
        EXPECT_LE(d[i], 1e-5) << other << " point " << i;
      }
    }
  }
}

}  // namespace

#endif
