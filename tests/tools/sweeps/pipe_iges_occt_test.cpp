// Open CASCADE reads the circular pipe of a straight path through our IGES
// writer: periodic around the path, its knot points at the circle's radius from
// the path.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/iges_writer.h"
#include "pipe_fixture.h"
#include "support/peer_programs.h"
#include "support/test_paths.h"

#ifdef ORVANITE_OCCT_IGES_PEER

namespace {

struct PeerSurface {
  std::vector<double> head;  // poles in u and v, periodic in u and v, the two domains
  std::vector<Vec3> points;
};

std::vector<PeerSurface> PeerSurfaces(const std::string& path, int level) {
  const std::string out = testing_support::RunCommand(std::string(ORVANITE_OCCT_IGES_PEER) + " read " +
                                                      testing_support::ShellQuote(path) + " " + std::to_string(level));
  std::vector<PeerSurface> surfaces;
  std::istringstream lines(out);
  std::string word;
  while (lines >> word) {
    if (word == "root") {
      lines >> word;
      EXPECT_EQ(word, "ok");
    } else if (word == "surface") {
      surfaces.emplace_back();
      for (int i = 0; i < 8; ++i) {
        double v;
        lines >> v;
        surfaces.back().head.push_back(v);
      }
    } else if (word == "p") {
      double x, y, z;
      lines >> x >> y >> z;
      if (!surfaces.empty()) surfaces.back().points.emplace_back(float(x), float(y), float(z));
    } else {
      ADD_FAILURE() << "peer said: " << word;
    }
  }
  return surfaces;
}

using PipeIgesTest = PipeViewTest;

TEST_F(PipeIgesTest, OpenCascadeFindsTheCircularPipeAtRadiusOneFromItsPath) {
  // A straight path along Z through (3, 0), five points.
  std::vector<Vec3> path;
  for (int i = 0; i < 5; ++i) path.emplace_back(3.0f, 0.0f, -4.0f + 2.0f * i);
  AddCurve(path, true);
  RunPipe(3, "2", 0);  // diameter 2: the circle of radius 1
  ASSERT_EQ(Surfaces().size(), 1u);
  const std::string file = testing_support::ScratchDirectory() + "/pipe.igs";
  ASSERT_TRUE(WriteIgesFile(g_objectListHead, file));
  const std::vector<PeerSurface> surfaces = PeerSurfaces(file, 1);
  ASSERT_EQ(surfaces.size(), 1u);
  const PeerSurface& pipe = surfaces[0];
  EXPECT_EQ(pipe.head[2], 0);  // along the open path
  EXPECT_EQ(pipe.head[3], 1);  // around it
  ASSERT_GE(pipe.points.size(), 12u);
  for (size_t i = 0; i < pipe.points.size(); ++i) {
    const Vec3 p = pipe.points[i];
    EXPECT_NEAR(std::hypot(p.x - 3.0f, p.y), 1.0f, 1e-5) << i;
    EXPECT_GE(p.z, -4.0f - 1e-5f);
    EXPECT_LE(p.z, 4.0f + 1e-5f);
  }
}

}  // namespace

#endif
