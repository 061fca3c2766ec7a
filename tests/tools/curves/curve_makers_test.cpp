// The Line, Circle, Polygon and Helix makers and their dialogs in a top view of the running program
// (X to the right, Y up, Z towards the viewer).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "manufacturing/estimate_commands.h"
#include "platform/canvas.h"
#include "platform/dialog_template.h"
#include "model/curve_object.h"
#include "tools/curves/curve_dialogs.h"
#include "tools/curves/curve_makers.h"
#include "tools/kit/view_frame.h"
#include "tools/input/input_view_fixture.h"
#include "view/current_view.h"

namespace {

// Follows the scene's linked list from its head, so the result is in list order, and skips curves
// whose state is below kStateShown. The pointers still belong to the scene. The tests use the size
// to prove that a maker added a curve or that a refusal added none.
std::vector<CCurveObject*> Curves() {
  std::vector<CCurveObject*> curves;
  for (CSceneObject* o = g_objectListHead; o; o = o->next)
    if (o->TypeCode() == kTypeCurve && o->state >= kStateShown) curves.push_back(static_cast<CCurveObject*>(o));
  return curves;
}

// The index is not checked here against pointCount(), so a test should assert the count before it
// reads points.
Vec3 Point(const CCurveObject* c, int i) { return c->points.begin()[i]; }

// Distance from the Z axis: z is ignored, so it also serves for helix points at any height.
float Radius(Vec3 p) { return std::hypot(p.x, p.y); }

using CurveMakersTest = InputViewTest;

TEST_F(CurveMakersTest, CircleControlPointsLieSoThatTheCurvePassesAtTheRadius) {
  struct Case {
    int count;
    int mode;
    float controlRadius;
  };
  // The expected radius is 3 / (2 + cos(360/count)): 4 points give 3 / 2 = 1.5 and 6 points give 3
  // / 2.5 = 1.2. The mode only turns the points, so both modes share the radius.
  const Case cases[] = {{4, 0, 1.5f}, {6, 0, 1.2f}, {4, 1, 1.5f}, {6, 1, 1.2f}};
  for (const Case& c : cases) {
    CCurveObject* circle = MakeCircle(1.0f, c.count, c.mode, ViewFrame{});
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->closed, 1);
    ASSERT_EQ(circle->pointCount(), c.count);
    for (int i = 0; i < c.count; ++i) {
      EXPECT_NEAR(Radius(Point(circle, i)), c.controlRadius, 1e-5);
      EXPECT_EQ(Point(circle, i).z, 0.0f);
      // The curve point at the control point's parameter, (P[i-1] + 4 P[i] + P[i+1]) / 6, at radius 1.
      Vec3 a = Point(circle, (i + c.count - 1) % c.count), b = Point(circle, i), d = Point(circle, (i + 1) % c.count);
      // With 4 points in vertex mode, b is (1.5, 0) and its neighbours (0, -1.5) and (0, 1.5)
      // cancel, which leaves 4 * 1.5 / 6 = 1. The modulo in the lines above wraps the neighbours
      // round the closed curve.
      EXPECT_NEAR(Radius(Vec3((a.x + 4 * b.x + d.x) / 6, (a.y + 4 * b.y + d.y) / 6, 0)), 1.0f, 1e-5);
    }
    // Vertex mode starts on the horizontal axis; flat mode has the first and last point level.
    if (c.mode == 0) {
      EXPECT_NEAR(Point(circle, 0).y, 0.0f, 1e-6);
    } else {
      EXPECT_NEAR(Point(circle, 0).y, Point(circle, c.count - 1).y, 1e-6);
    }
  }
  EXPECT_EQ(Curves().size(), 4u);
  EXPECT_EQ(Curves()[0]->state, kStatePicked);
}

TEST_F(CurveMakersTest, TheFlatSquareHasEachCornerTwice) {
  CCurveObject* square = MakePolygon(4, 1, ViewFrame{});
  ASSERT_NE(square, nullptr);
  // Anticlockwise from the lower right. The sides lie at distance 1 from the centre, so the
  // corners are at the square root of 2, not at 1.
  const Vec3 corners[] = {Vec3(1, -1, 0), Vec3(1, 1, 0), Vec3(-1, 1, 0), Vec3(-1, -1, 0)};
  ASSERT_EQ(square->pointCount(), 8);
  for (int i = 0; i < 8; ++i) {
    // Integer division pairs the points: 0 and 1 belong to corner 0, 6 and 7 to corner 3.
    EXPECT_NEAR(Point(square, i).x, corners[i / 2].x, 1e-6) << i;
    EXPECT_NEAR(Point(square, i).y, corners[i / 2].y, 1e-6) << i;
  }
  EXPECT_EQ(square->closed, 1);
}

TEST_F(CurveMakersTest, AHelixLiesOnTheAnalyticHelixAndTooFewOrTooManySegmentsMakeNothing) {
  // One turn of 6 segments needs 7 points, both ends included. The radius runs from 2 to 4 while
  // the curve climbs 3.
  CCurveObject* helix = MakeHelix(1.0f, 2.0f, 4.0f, 3.0f, 0, 6.0f);
  ASSERT_NE(helix, nullptr);
  ASSERT_EQ(helix->pointCount(), 7);
  int sz = 1;
  // sz receives the sign of the view's depth axis; the heights below are multiplied by it, as the
  // helix rises along that axis as the view sees it.
  const int depth = ViewAxes(2, &sz);
  ASSERT_EQ(depth, 2);
  for (int i = 0; i <= 6; ++i) {
    // Each step turns 60 degrees and widens the radius by 1/3: point 3 is at 180 degrees with
    // radius 3, so at (-3, 0), and half the height, 1.5.
    const double angle = i * 3.14159265358979 / 3.0, r = 2.0 + i / 3.0;
    EXPECT_NEAR(Point(helix, i).x, r * std::cos(angle), 1e-5) << i;
    EXPECT_NEAR(Point(helix, i).y, r * std::sin(angle), 1e-5) << i;
    EXPECT_NEAR(Point(helix, i).z, sz * i * 0.5, 1e-5) << i;
  }
  EXPECT_EQ(helix->closed, 0);
  // Clockwise turns the other way.
  CCurveObject* clockwise = MakeHelix(1.0f, 2.0f, 2.0f, 0.0f, 1, 6.0f);
  ASSERT_NE(clockwise, nullptr);
  // One step clockwise from the horizontal axis is -60 degrees, below the axis; the other
  // direction would give a positive y.
  EXPECT_LT(Point(clockwise, 1).y, 0.0f);

  const size_t before = Curves().size();
  const float kHuge = std::numeric_limits<float>::max();
  // Turns and segments per turn. 0.05 * 6 is less than one segment and -1 gives a negative count.
  // 1e8 * 6 would still fit a 32-bit int, so it needs a real upper limit, while the last product
  // overflows a float.
  const float nothing[][2] = {{0.05f, 6.0f}, {-1.0f, 6.0f}, {1e30f, 6.0f}, {1e8f, 6.0f}, {kHuge, kHuge}};
  for (const auto& t : nothing) EXPECT_EQ(MakeHelix(t[0], 1.0f, 1.0f, 1.0f, 0, t[1]), nullptr) << t[0];
  EXPECT_EQ(Curves().size(), before);
}

TEST_F(CurveMakersTest, TheCircleDialogInRadiusModeSetsTheSharedDiameter) {
  EXPECT_FLOAT_EQ(g_circleDiameter, 1.0f);
  // The script must be set before the command, since the dialog plays it while Command runs.
  app->dialogs.Expect(kCircleDialogId).Select(kCircleSizeKindId, 1).SetText(kCurveFirstEditId, "2.5").SetText(kCurveListId, "4").Ok();
  Command(7021);
  // The shared value is always a diameter here: the 2.5 typed as a radius is stored doubled.
  EXPECT_FLOAT_EQ(g_circleDiameter, 5.0f);
  ASSERT_EQ(Curves().size(), 1u);
  ASSERT_EQ(Curves()[0]->pointCount(), 4);
  EXPECT_NEAR(Radius(Point(Curves()[0], 0)), 2.5f * 1.5f, 1e-5);

  // Reopened, the size shows in the kind last confirmed (2.5 as a radius); once Diameter is
  // confirmed the dialog opens with the shared diameter, 5.
  std::string shown;
  // Call comes first in the script, so it reads the text as the dialog opened, before Select and
  // SetText change it.
  app->dialogs.Expect(kCircleDialogId).Call([&](Dialog& d) { shown = d.GetItemText(kCurveFirstEditId); }).Select(kCircleSizeKindId, 0).SetText(kCurveFirstEditId, "5").Ok();
  Command(7021);
  EXPECT_EQ(shown, "2.5");
  app->dialogs.Expect(kCircleDialogId).Call([&](Dialog& d) { shown = d.GetItemText(kCurveFirstEditId); }).Cancel();
  Command(7021);
  EXPECT_EQ(shown, "5");
  EXPECT_FLOAT_EQ(g_circleDiameter, 5.0f);  // Cancel keeps it
}

TEST_F(CurveMakersTest, CircleAndPolygonCountsOutsideThreeToTenThousandAreRefusedAndTheDialogStays) {
  struct Case {
    int dialog;
    int command;
    const char* text;
  };
  const Case refused[] = {{kCircleDialogId, 7021, "2"},      {kCircleDialogId, 7021, "abc"},
                          {kCircleDialogId, 7021, "10001"},  {kPolygonDialogId, 7022, "1"},
                          {kPolygonDialogId, 7022, "-4"}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.text);
    app->backend.messageBoxTexts.clear();
    bool stillOpen = false;
    // The steps after Ok can only play if the refusal left the dialog open; Cancel then closes it
    // so that the command can finish.
    app->dialogs.Expect(c.dialog)
        .SetText(kCurveListId, c.text)
        .Ok()
        .Call([&](Dialog& d) { stillOpen = !d.Ended(); })
        .Cancel();
    app->backend.messageBoxAnswers = {kIdOk};
    Command(c.command);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(app->backend.messageBoxTexts.size(), 1u);
    EXPECT_EQ(app->backend.messageBoxTexts[0], "Please enter an integer between 3 and 10000.");
  }
  EXPECT_TRUE(Curves().empty());
  // The list's double-click takes the same road.
  app->backend.messageBoxTexts.clear();
  app->dialogs.Expect(kPolygonDialogId).SetText(kCurveListId, "2").DoubleClick(kCurveListId).Cancel();
  app->backend.messageBoxAnswers = {kIdOk};
  Command(7022);
  EXPECT_EQ(app->backend.messageBoxTexts.size(), 1u);
  // A refused count is not stored: the sides are still 4, not the typed 2.
  EXPECT_EQ(g_polygonSides, 4);
  // A number followed by letters is refused as a whole; the number alone is taken.
  app->backend.messageBoxTexts.clear();
  app->backend.messageBoxAnswers = {kIdOk};
  app->dialogs.Expect(kCircleDialogId).SetText(kCurveListId, "12abc").Ok().SetText(kCurveListId, "12").Ok();
  Command(7021);
  ASSERT_EQ(app->backend.messageBoxTexts.size(), 1u);
  EXPECT_EQ(app->backend.messageBoxTexts[0], "Please enter an integer between 3 and 10000.");
  ASSERT_EQ(Curves().size(), 1u);
  EXPECT_EQ(Curves()[0]->pointCount(), 12);
}

TEST_F(CurveMakersTest, ADoubleClickOnAnAngleOfTheLineListMakesThatLine) {
  app->dialogs.Expect(kLineDialogId).DoubleClick(kCurveListId, 4);  // 22.5
  Command(7020);
  EXPECT_FLOAT_EQ(g_lineAngle, 22.5f);
  ASSERT_EQ(Curves().size(), 1u);
  const double a = 22.5 * 3.14159265358979 / 180.0;
  // The line is centred on the origin, with its ends at distance 1 on either side: point 1 at the
  // angle, about (0.924, 0.383), and point 0 opposite.
  EXPECT_NEAR(Point(Curves()[0], 1).x, std::cos(a), 1e-6);
  EXPECT_NEAR(Point(Curves()[0], 1).y, std::sin(a), 1e-6);
  EXPECT_NEAR(Point(Curves()[0], 0).x, -std::cos(a), 1e-6);
  // The angle is remembered and shown "%g" next time.
  std::string shown;
  app->dialogs.Expect(kLineDialogId).Call([&](Dialog& d) { shown = d.GetItemText(kCurveListId); }).Cancel();
  Command(7020);
  EXPECT_EQ(shown, "22.5");
}

TEST_F(CurveMakersTest, ThePolygonAndHelixDialogsMakeTheirCurves) {
  app->dialogs.Expect(kPolygonDialogId).SetText(kCurveListId, "6").Check(kCurveFirstRadioId, 1).Ok();
  Command(7022);
  EXPECT_EQ(g_polygonSides, 6);
  EXPECT_EQ(g_polygonMode, 0);
  ASSERT_EQ(Curves().size(), 1u);
  // Two control points for each of the 6 corners.
  EXPECT_EQ(Curves()[0]->pointCount(), 12);
  EXPECT_NEAR(Point(Curves()[0], 0).x, 1.0f, 1e-6);

  app->dialogs.Expect(kHelixDialogId).SetText(kCurveFirstEditId + 3, "2").Ok();  // 2 turns, 6 per turn
  Command(7023);
  ASSERT_EQ(Curves().size(), 2u);
  // 2 turns * 6 segments + 1 = 13 points, so index 12 below is the far end.
  EXPECT_EQ(Curves()[1]->pointCount(), 13);
  EXPECT_NEAR(Radius(Point(Curves()[1], 12)), 10.0f, 1e-4);
}

TEST_F(CurveMakersTest, RingSizeOpensTheCircleDialogWithTheRowsDiameter) {
  std::string shown;
  // Two dialogs are scripted in the order they appear: OK in this one leads to the circle dialog.
  app->dialogs.Expect(152).Click(1502).ItemClick(1401, 12).Ok();  // United States 7.0
  app->dialogs.Expect(kCircleDialogId).Call([&](Dialog& d) { shown = d.GetItemText(kCurveFirstEditId); }).Ok();
  Command(9301);
  EXPECT_EQ(shown, "17.22");
  ASSERT_EQ(Curves().size(), 1u);
  // Half of 17.22 is 8.61; the untouched count of 6 gives the factor 3 / 2.5 = 1.2, so the control
  // points lie at about 10.33.
  EXPECT_NEAR(Radius(Point(Curves()[0], 0)), 17.22f / 2 * 3 / (std::cos(3.14159265f / 3) + 2), 1e-4);
}

}  // namespace

namespace {

TEST_F(CurveMakersTest, TheFirstPointRadiosShowTheirPictures) {
  bool bitmaps = false;
  app->dialogs.Expect(kCircleDialogId)
      .Call([&](Dialog& d) {
        // Starts false for an empty template, so the loop cannot pass by having nothing to look
        // at.
        bitmaps = (d.Template().controls.size() > 0);
        for (const ControlTemplate& c : d.Template().controls)
          if (c.id == kCurveFirstRadioId) bitmaps = bitmaps && (c.style & kStyleBitmap) && c.imageId == 164;
      })
      .Cancel();
  Command(7021);
  EXPECT_TRUE(bitmaps);
  for (int id = 164; id <= 167; ++id) {
    const Canvas* picture = FindDialogImage(id);
    ASSERT_NE(picture, nullptr) << id;
    EXPECT_GT(picture->CountPixels(0x0000FF), 0u) << id;  // the first point, marked
  }
  // Vertex and flat differ; so do the circle and the square.
  EXPECT_NE(FindDialogImage(164)->Pixel(27, 15), FindDialogImage(165)->Pixel(27, 15));
  EXPECT_NE(FindDialogImage(164)->CountPixels(0), FindDialogImage(166)->CountPixels(0));
}

}  // namespace
