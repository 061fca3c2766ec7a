/*
 * Checks that repeated calls share one closed six-point curve, spaced 60 degrees apart in the z =
 * 0 plane, between two resets of program state.
 */
#include "tools/sweeps/default_section.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/vector_math.h"
#include "model/curve_object.h"
#include "platform/program_state.h"

TEST(DefaultSection, SixClosedPointsAtRadiusOnePointTwo) {
  ResetProgramState();
  CCurveObject* section = DefaultSection();
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section, DefaultSection());
  ASSERT_EQ(section->pointCount(), 6);
  EXPECT_EQ(section->closed, 1);
  for (int k = 0; k < 6; ++k) {
    Vec3 p = section->points[k];
    EXPECT_NEAR(std::hypot(p.x, p.y), 1.2, 1e-6);
    // remainder folds the angle into atan2's range: k = 4 gives 4π/3, which becomes -2π/3.
    EXPECT_NEAR(std::atan2(p.y, p.x), std::remainder(k * M_PI / 3.0, 2 * M_PI), 1e-6);
    EXPECT_EQ(p.z, 0.0f);
  }
  // The knot points of the closed uniform cubic B-spline lie on the unit circle.
  Vec3 a = section->points[5], b = section->points[0], c = section->points[1];
  // Both neighbours have x = 0.6, so x is (0.6 + 4.8 + 0.6) / 6 = 1, and their y terms cancel.
  Vec3 knot((a.x + 4 * b.x + c.x) / 6, (a.y + 4 * b.y + c.y) / 6, 0);
  EXPECT_NEAR(std::hypot(knot.x, knot.y), 1.0, 1e-6);
  ResetProgramState();
}
