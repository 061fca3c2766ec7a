// Open CASCADE reads the circles of the Circle maker through our IGES writer and finds them at the
// asked radius at every knot.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/iges_writer.h"
#include "model/curve_object.h"
#include "support/peer_programs.h"
#include "support/test_paths.h"
#include "tools/curves/curve_makers.h"
#include "tools/kit/view_frame.h"
#include "occt_curves.h"
#include "tools/input/input_view_fixture.h"

#ifdef ORVANITE_OCCT_IGES_PEER

namespace {

using CircleIgesTest = InputViewTest;

// The circles are made into the design's list, written to a scratch file and read back as sampled
// points, matched to the cases by position.
TEST_F(CircleIgesTest, OpenCascadeFindsTheCircleAtItsRadiusAtEveryKnot) {
  constexpr int kLevel = 20;
  struct Case {
    float radius;
    int count;
    int mode;
  };
  const Case cases[] = {{1.0f, 4, 0}, {2.5f, 6, 1}, {8.61f, 12, 0}};
  for (const Case& c : cases) ASSERT_NE(MakeCircle(c.radius, c.count, c.mode, ViewFrame{}), nullptr);
  const std::string path = testing_support::ScratchDirectory() + "/circles.igs";
  ASSERT_TRUE(WriteIgesFile(g_objectListHead, path));
  const std::vector<std::vector<Vec3>> curves = PeerCurves(path, kLevel);
  ASSERT_EQ(curves.size(), std::size(cases));
  for (size_t k = 0; k < curves.size(); ++k) {
    SCOPED_TRACE(k);
    // With kLevel samples to a span, the 4-point circle needs at least 80. The loop then steps by
    // kLevel and lands on samples 0, 20, 40 and so on, one at each knot.
    ASSERT_GE(curves[k].size(), static_cast<size_t>(cases[k].count * kLevel));
    for (size_t i = 0; i < curves[k].size(); i += kLevel) {
      // The default frame centres the circles on the origin in the plane z = 0, so the distance
      // from the origin is the radius.
      const Vec3 p = curves[k][i];
      EXPECT_NEAR(std::hypot(p.x, p.y), cases[k].radius, 1e-5) << i;
      EXPECT_NEAR(p.z, 0.0f, 1e-6);
    }
  }
}

}  // namespace

#endif
