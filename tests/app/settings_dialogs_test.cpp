// The Colors, Grid Setting, Calibrate and Directories dialogs on the headless backend over a real view:
// what OK, Cancel and Reset do to the settings, what the view draws afterwards, the swatch's picture,
// the range checks and the folder browser.
#include "app/settings_dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "app/color_config_dialog.h"
#include "app/settings.h"
#include "app/ui_strings.h"
#include "support/test_paths.h"
#include "view/view_window_fixture.h"

namespace {

// A front view in normal wire frame, with its grid and axes, painted once.
class SettingsDialogsTest : public ViewWindowTest {
 protected:
  // The base set-up has to run first, because the lines after it use the view it makes.
  void SetUp() override {
    ViewWindowTest::SetUp();
    LoadBuiltInUIStrings();
    view->SetStandardView(1);
    view->orientation = 1;
    Paint();
  }
  Canvas& canvas() { return *view->GetCanvas(); }
  HeadlessDialogs& h() { return app->dialogs; }
  // The pixel column where the front view shows world x.
  int ColumnOf(float x) {
    // The projection is applied first so that the composed matrix belongs to the view's present
    // state. Adding 0.5 before the cast rounds to the nearest column, 159.7 giving 160. The cast
    // cuts toward zero, so this holds only for positions of zero or more.
    view->ApplyProjection();
    return static_cast<int>(TransformPoint(Vec3(x, 0, 0), GetComposedMatrix()).x + 0.5f);
  }
};

TEST_F(SettingsDialogsTest, ColorsResetChangesOnlyTheSwatchesUntilOkAndOkRedrawsTheViews) {
  // Four different values, none of them a default, so a swatch that showed another swatch's
  // setting would be noticed.
  const uint32_t odd[4] = {0x010203, 0x040506, 0x070809, 0x0A0B0C};
  g_settings.ColorBack = odd[0];
  g_settings.ColorAxis = odd[1];
  g_settings.ColorGrid = odd[2];
  g_settings.ColorPick = odd[3];
  std::string caption, reset;
  uint32_t shown[4] = {}, afterReset[4] = {};
  // Needs the four swatch ids to be consecutive from kBackSwatchId, in the order background, axis,
  // grid, pick, which is also the order of `odd` and `defaults`.
  const auto swatches = [](Dialog& d, uint32_t* out) {
    for (int i = 0; i < 4; ++i) out[i] = d.GetColour(kBackSwatchId + i);
  };
  // The script is queued before the command that opens the dialog. Its steps run in the order
  // written and store what they see in the locals, which are checked once the command has
  // returned.
  h().Expect(kColorConfigDialogId)
      .Call([&](Dialog& d) {
        caption = d.Caption();
        reset = d.GetItemText(kResetColorsId);
        swatches(d, shown);
      })
      .Click(kResetColorsId)
      .Call([&](Dialog& d) { swatches(d, afterReset); })
      .Cancel();
  ColorConfigurationCommand();
  EXPECT_EQ(caption, "Color Configuration");
  EXPECT_EQ(reset, "Reset");
  const uint32_t defaults[4] = {MakeColour(200, 200, 200), MakeColour(128, 128, 128), MakeColour(160, 160, 160),
                                MakeColour(255, 255, 255)};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(shown[i], odd[i]);
    EXPECT_EQ(afterReset[i], defaults[i]);
  }
  // Reset followed by Cancel must leave the settings alone, although the swatches already showed
  // the defaults.
  EXPECT_EQ(g_settings.ColorBack, odd[0]);
  EXPECT_EQ(g_settings.ColorPick, odd[3]);

  // The earlier picture could already hold the expected grey. With magenta everywhere, pixel (3,
  // 3) can turn grey only through a redraw.
  canvas().Fill(0xFF00FF);
  h().Expect(kColorConfigDialogId).Click(kResetColorsId).Ok();
  ColorConfigurationCommand();
  EXPECT_EQ(g_settings.ColorBack, defaults[0]);
  EXPECT_EQ(g_settings.ColorAxis, defaults[1]);
  EXPECT_EQ(g_settings.ColorGrid, defaults[2]);
  EXPECT_EQ(g_settings.ColorPick, defaults[3]);
  EXPECT_EQ(canvas().Pixel(3, 3), MakeColour(200, 200, 200));  // redrawn with the new background
}

TEST_F(SettingsDialogsTest, ASwatchTakesThePickedColourAndKeepsItsOwnWhenThePickerIsCancelled) {
  g_settings.CustomColors[5] = 0x445566;
  // The answers are used up in the order of the clicks: the first gives the background swatch a
  // colour, the second, being empty, cancels the picker for the axis swatch.
  h().colourAnswers.push_back({0x123456u, std::nullopt});
  h().colourAnswers.push_back({std::nullopt, std::nullopt});
  uint32_t back = 0, axis = 0;
  h().Expect(kColorConfigDialogId)
      .Click(kBackSwatchId)
      .Click(kAxisSwatchId)
      .Call([&](Dialog& d) {
        back = d.GetColour(kBackSwatchId);
        axis = d.GetColour(kAxisSwatchId);
      })
      .Ok();
  // Both values are read before the command runs, because OK overwrites the settings. They are
  // what the picker must have been offered as initial colours.
  const uint32_t axisBefore = g_settings.ColorAxis;
  const uint32_t backBefore = g_settings.ColorBack;
  ColorConfigurationCommand();
  ASSERT_EQ(h().colourRequests.size(), 2u);
  EXPECT_EQ(h().colourRequests[0].initial, backBefore);
  EXPECT_EQ(h().colourRequests[1].initial, axisBefore);
  EXPECT_EQ(h().colourRequests[0].customColours[5], 0x445566u);  // the settings' custom colours
  EXPECT_EQ(back, 0x123456u);
  EXPECT_EQ(axis, axisBefore);
  EXPECT_EQ(g_settings.ColorBack, 0x123456u);
  EXPECT_EQ(g_settings.ColorAxis, axisBefore);
}

TEST(ColorSwatchButton, ReleasedHasAOnePixelBlackOutlinePressedAThreePixelWhiteOneInside) {
  CColorSwatchButton swatch;
  swatch.SetColour(MakeColour(10, 200, 30));
  for (const bool pressed : {false, true}) {
    SCOPED_TRACE(pressed);
    Canvas c(30, 20, 0xFF00FF);
    DeviceContext dc(&c);
    // The rectangle's right and bottom edges are exclusive: the item covers columns 5 to 24 and
    // rows 4 to 15, 20 x 12 pixels.
    swatch.DrawItem(dc, PixelRect{5, 4, 25, 16}, pressed);
    const int w = pressed ? 3 : 1;
    const uint32_t outline = pressed ? 0xFFFFFFu : 0u;
    // 600 pixels less the item's 240 leaves 360 in magenta. The exact count also fails if the
    // button leaves a hole inside its own rectangle.
    EXPECT_EQ(c.CountPixels(0xFF00FF), 30u * 20u - 20u * 12u);  // nothing outside the item
    for (int i = 0; i < w; ++i) {
      EXPECT_EQ(c.Pixel(5 + i, 10), outline);
      EXPECT_EQ(c.Pixel(24 - i, 10), outline);
      EXPECT_EQ(c.Pixel(15, 4 + i), outline);
      EXPECT_EQ(c.Pixel(15, 15 - i), outline);
    }
    // One pixel further in, the swatch's colour must begin, so the outline is no wider than `w`.
    // Pressed, the left outline takes columns 5, 6 and 7 and the colour starts at 8.
    EXPECT_EQ(c.Pixel(5 + w, 10), MakeColour(10, 200, 30));
    EXPECT_EQ(c.Pixel(24 - w, 10), MakeColour(10, 200, 30));
    EXPECT_EQ(c.Pixel(15, 4 + w), MakeColour(10, 200, 30));
    EXPECT_EQ(c.Pixel(15, 15 - w), MakeColour(10, 200, 30));
  }
}

TEST_F(SettingsDialogsTest, NoGridSwitchesTheGridOffAndTheDialogShowsTheLastAcceptedChoice) {
  int focus = -1, checkedNoGrid = -1;
  h().Expect(kGridSettingDialogId)
      .Call([&](Dialog& d) {
        focus = d.FocusId();
        EXPECT_EQ(d.Caption(), "Grid Setting");
        EXPECT_EQ(d.IsChecked(kGridSpacingRadioId), 1);
        EXPECT_EQ(d.GetItemText(kGridSpacingEditId), "10");
      })
      .Check(kNoGridRadioId, 1)
      .Ok();
  GridSettingCommand();
  // Focus in the spacing edit chooses "Grid spacing", as the second run shows. A dialog that
  // opened with its focus there could not show an accepted "No grid".
  EXPECT_NE(focus, kGridSpacingEditId);
  // A grid switched off is stored as spacing 0, so the 10 shown on reopening has to be remembered
  // apart from g_gridSpacing.
  EXPECT_EQ(g_gridSpacing, 0.0f);
  EXPECT_EQ(canvas().CountPixels(g_settings.ColorGrid), 0u);

  // Reopened: "No grid" and 10. A click into the edit chooses "Grid spacing" at once; 5 is accepted.
  int checkedAfterFocus = -1;
  h().Expect(kGridSettingDialogId)
      .Call([&](Dialog& d) {
        checkedNoGrid = d.IsChecked(kNoGridRadioId);
        EXPECT_EQ(d.GetItemText(kGridSpacingEditId), "10");
      })
      .Focus(kGridSpacingEditId)
      .Call([&](Dialog& d) { checkedAfterFocus = d.IsChecked(kGridSpacingRadioId) && !d.IsChecked(kNoGridRadioId); })
      .SetText(kGridSpacingEditId, "5.0")
      .Ok();
  GridSettingCommand();
  EXPECT_EQ(checkedNoGrid, 1);
  EXPECT_EQ(checkedAfterFocus, 1);
  EXPECT_EQ(g_gridSpacing, 5.0f);
  // With spacing 5 there are lines at x = 5 and x = -5, while 2.5 and 7.5 lie midway between
  // lines. A grid left at 2.5 would fail the last two checks.
  EXPECT_EQ(canvas().Pixel(ColumnOf(5), 5), g_settings.ColorGrid);
  EXPECT_EQ(canvas().Pixel(ColumnOf(-5), 5), g_settings.ColorGrid);
  EXPECT_NE(canvas().Pixel(ColumnOf(2.5f), 5), g_settings.ColorGrid);
  EXPECT_NE(canvas().Pixel(ColumnOf(7.5f), 5), g_settings.ColorGrid);

  // Typed values are forgotten on Cancel; a bad spacing is refused whichever button is chosen.
  std::string shown;
  // A refused OK leaves the dialog open, so the later steps still act on the same one. "abc" is no
  // number and 200 is above the limit; 0.5 would be allowed but is dropped by Cancel.
  h().Expect(kGridSettingDialogId)
      .Call([&](Dialog& d) { shown = d.GetItemText(kGridSpacingEditId); })
      .Check(kNoGridRadioId, 1)
      .SetText(kGridSpacingEditId, "abc")
      .Ok()
      .SetText(kGridSpacingEditId, "200")
      .Ok()
      .SetText(kGridSpacingEditId, "0.5")
      .Cancel();
  // One answer for each of the two refusals, put in place before the command because the boxes
  // come up while it runs.
  app->backend.messageBoxAnswers = {kIdOk, kIdOk};
  GridSettingCommand();
  EXPECT_EQ(shown, "5");
  ASSERT_EQ(app->backend.messageBoxTexts.size(), 2u);
  EXPECT_EQ(app->backend.messageBoxTexts[0], "Please enter a number.");
  EXPECT_EQ(app->backend.messageBoxTexts[1], "Please enter a number between 0.01 and 100.");
  EXPECT_EQ(g_gridSpacing, 5.0f);
  // Neither the "No grid" choice nor the 0.5 of the cancelled run may show here; the last accepted
  // state was spacing 5.
  h().Expect(kGridSettingDialogId)
      .Call([&](Dialog& d) {
        EXPECT_EQ(d.GetItemText(kGridSpacingEditId), "5");
        EXPECT_EQ(d.IsChecked(kGridSpacingRadioId), 1);
      })
      .Cancel();
  GridSettingCommand();
}

TEST_F(SettingsDialogsTest, CalibrateTakesTheCurrentViewsZoomAndRefusesFactorsOutOfRange) {
  // Differs from the 0.2 the dialog first shows, so finding 0.35 in the edit proves that the
  // button read the view.
  view->zoomScale = 0.35f;
  std::string fromView, shown;
  // 200 is refused with one message and the dialog stays open. The button then replaces the bad
  // text with the view's zoom, which the second OK accepts.
  h().Expect(kZoomCalibrationDialogId)
      .Call([&](Dialog& d) { shown = d.GetItemText(kZoomFactorEditId); })
      .SetText(kZoomFactorEditId, "200")
      .Ok()
      .Click(kFactorFromViewId)
      .Call([&](Dialog& d) { fromView = d.GetItemText(kZoomFactorEditId); })
      .Ok();
  canvas().Fill(0xFF00FF);
  app->backend.messageBoxAnswers = {kIdOk};
  ZoomCalibrationCommand();
  EXPECT_EQ(shown, "0.2");
  EXPECT_EQ(fromView, "0.35");
  ASSERT_EQ(app->backend.messageBoxTexts.size(), 1u);
  EXPECT_EQ(app->backend.messageBoxTexts[0], "Please enter a number between 0.001 and 100.");
  EXPECT_EQ(g_settings.ZoomFactor, 0.35f);
  // The whole 320 x 240 canvas still has the fill, so accepting a factor only stores it; the view
  // changes when Zoom 1:1 is sent.
  EXPECT_EQ(canvas().CountPixels(0xFF00FF), 320u * 240u);  // nothing is redrawn

  h().Expect(kZoomCalibrationDialogId).SetText(kZoomFactorEditId, "1.5").Cancel();
  ZoomCalibrationCommand();
  EXPECT_EQ(g_settings.ZoomFactor, 0.35f);

  // Zoom 1:1 from another zoom, as the menu sends it: the view takes the calibrated scale and is
  // drawn at it.
  view->ScaleZoom(4.0f);
  // If the zoom were still 0.35 here, the check after the command would pass even if the command
  // did nothing.
  ASSERT_NE(view->zoomScale, 0.35f);
  // The posted message waits in the queue, so the view is checked only after the program has run
  // until idle.
  view->Post(kMsgCommand, 3414);
  app->RunUntilIdle();
  EXPECT_EQ(view->zoomScale, 0.35f);
  // The grid step depends on the zoom, so it must be brought up to date together with the scale.
  EXPECT_EQ(view->gridStep, GridStep(0.35f));
  EXPECT_LT(canvas().CountPixels(0xFF00FF), 320u * 240u);
}

TEST_F(SettingsDialogsTest, DirectoriesShowTheSettingsEachTimeAndTakeBrowsedFolders) {
  g_settings.DirDataBase = "database";
  g_settings.DirMaterial = "/opt/materials";
  const std::string browsed = testing_support::ScratchDirectory();
  // The folder answers follow the order of the Browse clicks: the scratch folder for the database,
  // then a cancelled browser for the material.
  h().folderAnswers.push_back(browsed);
  h().folderAnswers.push_back(std::nullopt);
  std::string caption, database, material;
  h().Expect(kDirectoriesDialogId)
      .Call([&](Dialog& d) { caption = d.Caption(); })
      .Click(kBrowseDatabaseId)
      .Click(kBrowseMaterialId)  // cancelled: the edit keeps its text
      .Call([&](Dialog& d) {
        database = d.GetItemText(kDatabaseEditId);
        material = d.GetItemText(kMaterialEditId);
      })
      .Cancel();
  DirectoriesCommand();
  EXPECT_EQ(caption, "Orvanite Directories");
  EXPECT_EQ(database, browsed);
  EXPECT_EQ(material, "/opt/materials");
  // Browsing changed only the edit; without OK the setting keeps its old folder.
  EXPECT_EQ(g_settings.DirDataBase, "database");

  h().Expect(kDirectoriesDialogId)
      .Call([&](Dialog& d) {
        database = d.GetItemText(kDatabaseEditId);
        material = d.GetItemText(kMaterialEditId);
      })
      .SetText(kDatabaseEditId, "library two")
      .Ok();
  DirectoriesCommand();
  EXPECT_EQ(database, "database");  // the settings again, not what was typed before Cancel
  EXPECT_EQ(material, "/opt/materials");
  // The typed name is stored exactly as entered, blank included, while the untouched material
  // folder passes through OK unchanged.
  EXPECT_EQ(g_settings.DirDataBase, "library two");
  EXPECT_EQ(g_settings.DirMaterial, "/opt/materials");
}

}  // namespace
