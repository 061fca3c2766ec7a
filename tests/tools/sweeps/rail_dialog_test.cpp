// The Rail Surface dialog through Surface > Rail: its defaults and texts, the pictures the mode radios
// allow, what OK hands to the rail tool, and the twelve pictures of the rail order and the anchor.
#include <gtest/gtest.h>

#include <string>

#include "platform/dialog_template.h"
#include "rail_fixture.h"
#include "tools/sweeps/rail_pictures.h"

namespace {

int CheckedPicture(const Dialog& d) {
  int checked = -1;
  for (int p = 0; p < 12; ++p)
    if (d.IsChecked(kRailPictureFirstId + p)) checked = p;
  return checked;
}

TEST_F(RailViewTest, TheDialogOpensWithScaleSinglePictureZeroAndItsTexts) {
  std::string caption, rail, vertical, circular;
  int scale = 0, single = 0, picture = -1;
  app->dialogs.Expect(kRailSurfaceDialogId)
      .Call([&](Dialog& d) {
        caption = d.Caption();
        rail = d.GetItemText(1801);
        vertical = d.GetItemText(1501);
        circular = d.GetItemText(1516);
        scale = d.IsChecked(1505);
        single = d.IsChecked(1512);
        picture = CheckedPicture(d);
      })
      .Cancel();
  Command(8006);
  EXPECT_EQ(caption, "Rail Surface");
  EXPECT_EQ(rail, "Rail");
  EXPECT_EQ(vertical, "Vertical");
  EXPECT_EQ(circular, "Circular");
  EXPECT_EQ(scale, 1);
  EXPECT_EQ(single, 1);
  EXPECT_EQ(picture, 0);
  EXPECT_EQ(dynamic_cast<CRailTool*>(g_baseTool.get()), nullptr);  // Cancel starts nothing
}

// Each mode radio holds the picture to what the mode can use.
TEST_F(RailViewTest, ModeRadiosHoldThePictureToWhatTheModeAllows) {
  struct Case {
    int before;    // picture chosen first
    int clicked;   // radio clicked after it
    int expected;  // picture then checked
  };
  const Case cases[] = {
      {0, 1501, 4},  {10, 1501, 10}, {5, 1502, 4},  {3, 1503, 0}, {7, 1504, 7},
      {9, 1505, 0},  {8, 1505, 8},   {11, 1506, 0}, {4, 1507, 0}, {2, 1508, 0},
      {11, 1508, 6}, {6, 1516, 1},   {7, 1516, 7},  {1, 1516, 1}, {0, 1513, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "picture " << c.before << " then " << c.clicked);
    int after = -1;
    app->dialogs.Expect(kRailSurfaceDialogId)
        .Click(1505)
        .Click(kRailPictureFirstId + c.before)
        .Click(c.clicked)
        .Call([&](Dialog& d) { after = CheckedPicture(d); })
        .Cancel();
    Command(8006);
    EXPECT_EQ(after, c.expected);
  }
  // With 4 Rails chosen, Circular keeps any picture.
  int after = -1;
  app->dialogs.Expect(kRailSurfaceDialogId)
      .Click(1508)
      .Click(kRailPictureFirstId + 9)
      .Click(1516)
      .Call([&](Dialog& d) { after = CheckedPicture(d); })
      .Cancel();
  Command(8006);
  EXPECT_EQ(after, 9);
}

// OK: the rail tool with the rails, variant, order and anchors the choices stand for; the dialog opens
// again with them.
TEST_F(RailViewTest, OkStartsTheRailToolForTheChosenModesAndPicture) {
  struct Case {
    int railMode, sectionMode, picture;
    int rails, variant, order, xAnchor, yAnchor;
    const char* prompt;
  };
  const Case cases[] = {
      {kRailVertical, kSectionSingle, 10, 1, 1, 1, 1, 1, "Pick a curve for rail..."},
      {kRailHorizontal, kSectionDual, 4, 1, 0, 0, 1, 1, "Pick a curve for rail..."},
      {kRailLoopWorldOrigin, kSectionMirror, 2, 1, 2, 0, 0, 2, "Pick a curve for rail..."},
      {kRailLoopCentre, kSectionMultiple, 6, 1, 3, 1, 0, 0, "Pick a curve for rail..."},
      {kRailScale, kSectionSingle, 5, 2, 1, 0, 1, 2, "Pick a curve for Left rail..."},
      {kRailSemiScale, kSectionCircular, 11, 2, 0, 1, 1, 2, "Pick a curve for Top rail..."},
      {kRailThree, kSectionSingle, 7, 3, 1, 1, 0, 1, "Pick a curve for Top rail..."},
      {kRailFour, kSectionSingle, 8, 4, 1, 1, 0, 0, "Pick a curve for Top rail..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rail mode " << c.railMode << " picture " << c.picture);
    CRailTool* tool = StartRail(c.railMode, c.sectionMode, c.picture);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->rails, c.rails);
    EXPECT_EQ(tool->variant, c.variant);
    EXPECT_EQ(tool->railOrder, c.order);
    EXPECT_EQ(tool->xAnchor, c.xAnchor);
    EXPECT_EQ(tool->yAnchor, c.yAnchor);
    EXPECT_EQ(tool->sectionMode, c.sectionMode);
    EXPECT_EQ(tool->CommandId(), 8006);
    EXPECT_EQ(Status(), c.prompt);
    int railChecked = 0, sectionChecked = 0, picture = -1;
    app->dialogs.Expect(kRailSurfaceDialogId)
        .Call([&](Dialog& d) {
          railChecked = d.IsChecked(kRailModeFirstId + c.railMode);
          sectionChecked = d.IsChecked(kSectionModeFirstId + c.sectionMode);
          picture = CheckedPicture(d);
        })
        .Cancel();
    Command(8006);
    EXPECT_EQ(railChecked, 1);
    EXPECT_EQ(sectionChecked, 1);
    EXPECT_EQ(picture, c.picture);
  }
}

// The twelve picture buttons show images 168 to 179: the first rail (red) sits at the section's
// minimum across or its centre, at its bottom, middle or top, left of the second rail or above it.
TEST_F(RailViewTest, ThePicturesShowTheRailOrderAndTheAnchor) {
  app->dialogs.Expect(kRailSurfaceDialogId).Cancel();
  Command(8006);
  const CRailSurfaceDialog& d = RailSurfaceDialog();
  for (int p = 0; p < 12; ++p) {
    const ControlTemplate* button = d.Template().Find(kRailPictureFirstId + p);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->kind, ControlKind::kRadioButton);
    EXPECT_TRUE(button->style & kStyleBitmap);
    EXPECT_EQ(button->imageId, 168 + p);
  }
  for (int p = 0; p < 12; ++p) {
    SCOPED_TRACE(p);
    const Canvas* picture = FindDialogImage(168 + p);
    ASSERT_NE(picture, nullptr);
    // The centre of the red square: across runs left to right (order 0) or top to bottom (order 1),
    // the height upwards (order 0) or to the left (order 1).
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < picture->Height(); ++y)
      for (int x = 0; x < picture->Width(); ++x)
        if (picture->Pixel(x, y) == 0x0000FF) {
          sx += x;
          sy += y;
          ++n;
        }
    ASSERT_GT(n, 0);
    const bool transposed = p / 6 == 1;
    const double across = (transposed ? sy : sx) / n, height = (transposed ? sx : sy) / n;
    const int xAnchor = (p % 6) / 3, yAnchor = p % 3;
    if (xAnchor == 0)
      EXPECT_LT(across, 9);
    else
      EXPECT_NEAR(across, 15.5, 2);
    if (yAnchor == 0)
      EXPECT_GT(height, 20);
    else if (yAnchor == 1)
      EXPECT_NEAR(height, 16, 2);
    else
      EXPECT_LT(height, 12);
    for (int q = 0; q < p; ++q) {
      const Canvas* other = FindDialogImage(168 + q);
      bool same = other->Width() == picture->Width() && other->Height() == picture->Height();
      for (int y = 0; same && y < picture->Height(); ++y)
        for (int x = 0; same && x < picture->Width(); ++x) same = other->Pixel(x, y) == picture->Pixel(x, y);
      EXPECT_FALSE(same) << "like picture " << q;
    }
  }
}

}  // namespace
