// The current-view services the renderers use: the view's axes on screen, the pen of an object and
// the test that skips objects outside the view.
#include <gtest/gtest.h>

#include "view/orva_view.h"
#include "view/view_camera.h"
#include "view_test_support.h"

namespace {

using CurrentViewTest = ViewStateTest;

TEST_F(CurrentViewTest, ViewAxesNameTheSignedWorldAxesOfEveryStandardOrientation) {
  CViewCamera camera;
  SetCurrentCamera(&camera);
  const char* names[7] = {"3-D", "front", "right", "top", "back", "left", "bottom"};
  for (int o = 0; o < 7; ++o) {
    const int* row = kStandardViewAxes[o];
    camera.SetAxes(row[0], row[1], row[2], row[3], row[4], row[5]);
    for (int which = 0; which < 3; ++which) {
      int sign = 0;
      EXPECT_EQ(ViewAxes(which, &sign), row[which]) << names[o] << " " << which;
      EXPECT_EQ(sign, row[3 + which]) << names[o] << " " << which;
    }
  }
  // Front: world X to the right, Z up, Y into the screen.
  camera.SetAxes(0, 2, 1, 1, 1, -1);
  EXPECT_EQ(ViewAxes(0), 0);
  EXPECT_EQ(ViewAxes(1), 2);
  EXPECT_EQ(ViewAxes(2), 1);
  // A turned view: the axis with the larger share wins, ties go to z before x.
  camera.RotateDegrees(30, 1);
  EXPECT_EQ(ViewAxes(2), 1);
  camera.SetAxes(0, 2, 1, 1, 1, -1);
  camera.RotateDegrees(45, 0);  // y and z share the depth equally
  EXPECT_EQ(ViewAxes(2), 2);
}

TEST_F(CurrentViewTest, ObjectPenIsThePickedColourOrTheLayersColour) {
  g_settings.ColorPick = 0x123456;
  g_layerColors[3] = 0xABCDEF;
  SetObjectPen(1, 3);
  EXPECT_EQ(g_drawContext.pen.colour, 0x123456u);
  SetObjectPen(0, 3);
  EXPECT_EQ(g_drawContext.pen.colour, 0xABCDEFu);
  SetObjectPen(2, 3);
  EXPECT_EQ(g_drawContext.pen.colour, 0xABCDEFu);
}

TEST_F(CurrentViewTest, ObjectsJustOutsideAreInViewOnlyWithTheWideMargins) {
  // One model unit is one pixel: (51 - 1) / 2 x zoom / 25 with zoom 1; the centre is pixel (50, 25).
  CViewCamera camera;
  camera.SetAxes(0, 1, 2, 1, 1, 1);
  camera.Resize(101, 51);
  camera.zoomScale = 1;
  SetCurrentCamera(&camera);
  camera.ApplyProjection();
  ProbeObject left(kTypeCurve, Vec3(-60, -5, 0), Vec3(-55, 5, 0));  // ends 5 pixels left of the view
  ProbeObject above(kTypeCurve, Vec3(-5, 33, 0), Vec3(5, 60, 0));  // ends 8 pixels above it
  ProbeObject tline(kTypeTLine, Vec3(-900, -900, 0), Vec3(-800, -800, 0));
  const struct {
    int mode;
    int left, above, tline;
  } cases[] = {{0, 1, 1, 1}, {100, 1, 1, 1}, {10, 0, 0, 1}, {20, 0, 0, 1}, {300, 0, 0, 1}};
  for (const auto& c : cases) {
    camera.renderMode = c.mode;
    EXPECT_EQ(IsObjectInView(&left), c.left) << c.mode;
    EXPECT_EQ(IsObjectInView(&above), c.above) << c.mode;
    EXPECT_EQ(IsObjectInView(&tline), c.tline) << c.mode;
  }
  // A dirty rectangle takes the viewport's place.
  camera.renderMode = 10;
  camera.AddDirtyRect(-20, 0, 10, 51);
  EXPECT_EQ(IsObjectInView(&left), 1);
}

}  // namespace
