// The view frame in each standard view of the running program: its axes and signs, and the steps it
// takes between the view's terms and the world. A step written in the view's terms and taken to the
// world must move a point as taking the point to the view, stepping it there and taking it back
// does; the back, left and bottom views, whose screen axes run against the world's, are where a
// wrong sign shows.
#include <gtest/gtest.h>

#include "tools/input/input_view_fixture.h"
#include "tools/kit/view_frame.h"
#include "view/orva_view.h"

namespace {

class ViewFrameTest : public InputViewTest {};

// A step with no two entries alike, so that an entry moved to the wrong place or sign shows.
Matrix4 UnevenStep() {
  Matrix4 m;
  const float entries[12] = {0.9f, -0.2f, 0.3f, 0.4f, 1.1f, -0.6f, -0.7f, 0.8f, 1.3f, 2.0f, -3.0f, 5.0f};
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 3; ++column) m[4 * row + column] = entries[3 * row + column];
  return m;
}

TEST_F(ViewFrameTest, StepsInTheViewsTermsAreTheWorldStepsConjugatedInEveryStandardView) {
  const Vec3 points[] = {Vec3(1, 2, 3), Vec3(-4, 0.5f, 2), Vec3(0, -1, -7)};
  for (int type = 1; type <= 6; ++type) {
    SCOPED_TRACE(type);
    view->SetStandardView(type);
    view->ApplyProjection();
    const ViewFrame frame = ViewFrame::OfCurrentView();
    const int* axes = kStandardViewAxes[type];
    EXPECT_EQ(frame.horizontal, axes[0]);
    EXPECT_EQ(frame.vertical, axes[1]);
    EXPECT_EQ(frame.depth, axes[2]);
    EXPECT_EQ(frame.horizontalSign, axes[3]);
    EXPECT_EQ(frame.verticalSign, axes[4]);
    EXPECT_EQ(frame.depthSign, axes[5]);

    const Matrix4 viewStep = UnevenStep();
    const Matrix4 worldStep = frame.StepToWorld(viewStep);
    for (const Vec3& p : points) {
      const Vec3 viaView = frame.FromViewSigned(TransformPoint(frame.ToViewSigned(p), viewStep));
      ExpectPoint(TransformPoint(p, worldStep), viaView.x, viaView.y, viaView.z, 1e-5);
      ExpectPoint(frame.ToViewSigned(frame.FromViewSigned(p)), p.x, p.y, p.z, 0.0);
      // A move typed in the view's terms moves the point by as much in those terms.
      const Vec3 moved = frame.ToViewSigned(TransformPoint(p, frame.MoveStep(Vec3(1, -2, 3))));
      const Vec3 before = frame.ToViewSigned(p);
      ExpectPoint(moved, before.x + 1, before.y - 2, before.z + 3, 1e-5);
    }
    const Matrix4 back = frame.StepToView(worldStep);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(back[k], viewStep[k]) << k;

    // A turn about one of the view's axes, taken the way the axis points, is the view's turn about
    // its own axis taken to the world.
    for (int which = 0; which < 3; ++which) {
      const Matrix4 turn = frame.AxisRotation(which, 0.3);
      const Matrix4 conjugated = frame.StepToWorld(AxisRotationMatrix(0.3, which));
      for (int k = 0; k < 16; ++k) EXPECT_NEAR(turn[k], conjugated[k], 1e-6) << which << " " << k;
    }
  }
}

}  // namespace
