// The current-view services the renderers use: the view's axes on screen, the pen of an object and
// the test that skips objects outside the view.
#include <gtest/gtest.h>

#include "model/curve_object.h"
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

namespace {

using DrawTargetTest = ViewStateTest;

TEST_F(DrawTargetTest, TheTargetKeepsItsDeviceContextAndImagesGoOntoItsCanvas) {
  COrvaView first, second;
  first.GetCanvas()->Resize(8, 6);
  second.GetCanvas()->Resize(8, 6);
  EXPECT_EQ(SetDrawView(&first), nullptr);
  DeviceContext* dc = g_drawContext.dc;
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->GetCanvas(), first.GetCanvas());
  SetPenColor(0x0000FF);
  EXPECT_EQ(SetDrawView(&first), &first);  // the current target: the same context, the same pen
  EXPECT_EQ(g_drawContext.dc, dc);
  EXPECT_EQ(SetDrawView(&second), &first);
  EXPECT_EQ(g_drawContext.dc->GetCanvas(), second.GetCanvas());
  EXPECT_EQ(g_drawContext.dc->CurrentPen().colour, 0x0000FFu);

  // A 2 x 2 image (rows bottom-up, padded to 4 bytes, blue-green-red): green and blue above red and white.
  const DibHeader& header = GetDibInfo(2, 2);
  EXPECT_EQ(header.size, 40u);
  EXPECT_EQ(header.bitCount, 24);
  EXPECT_EQ(header.planes, 1);
  EXPECT_EQ(header.height, 2);
  const uint8_t pixels[16] = {0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 0};
  DrawDibRows(1, 1, 2, 2, pixels);
  const Canvas& c = *second.GetCanvas();
  EXPECT_EQ(c.Pixel(1, 1), MakeColour(0, 255, 0));
  EXPECT_EQ(c.Pixel(2, 1), MakeColour(0, 0, 255));
  EXPECT_EQ(c.Pixel(1, 2), MakeColour(255, 0, 0));
  EXPECT_EQ(c.Pixel(2, 2), MakeColour(255, 255, 255));
  StretchDib(4, 0, 4, 4, 0, 0, 2, 2, 2, 2, pixels);  // each pixel doubled
  EXPECT_EQ(c.Pixel(4, 0), MakeColour(0, 255, 0));
  EXPECT_EQ(c.Pixel(7, 3), MakeColour(255, 255, 255));
  EXPECT_EQ(SetDrawView(nullptr), &second);
  EXPECT_EQ(g_drawContext.dc, nullptr);
}

}  // namespace

namespace {

TEST_F(DrawTargetTest, PickedControlPointsTakeThePickedColourOfTheSettings) {
  g_settings.ColorPick = 0x123456;
  CCurveObject curve;
  curve.SetPoints(4, nullptr, nullptr);
  for (int i = 0; i < 4; ++i) curve.points[i] = Vec3(static_cast<float>(i), 0, 0);
  curve.pickFlags[2] = 1;
  std::vector<RecordedPrimitive> drawn;
  SetPrimitiveRecorder(&drawn);
  SetPenColor(0x00AA00);
  curve.Draw(0);
  SetPrimitiveRecorder(nullptr);
  ASSERT_FALSE(drawn.empty());
  const RecordedPrimitive& last = drawn.back();
  EXPECT_EQ(last.mode, 0);
  ASSERT_EQ(last.vertices.size(), 1u);
  EXPECT_EQ(last.vertices[0].x, 2);
  EXPECT_EQ(last.penColour, 0x123456u);
  EXPECT_EQ(g_drawContext.pen.colour, 0x00AA00u);  // the object's pen again
}

}  // namespace
