// The background picture: its placement in each fit mode, the same pixels through the wire-frame
// and the OpenGL path, the renderer's sampling, placements that fall off the view, and the Background
// Image dialog driven by control id.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bmp_test_files.h"
#include "support/test_paths.h"
#include "platform/gl_context.h"
#include "app/background_image_dialog.h"
#include "view/background_image.h"
#include "view/orva_view.h"
#include "view_window_fixture.h"

namespace {

struct PixelBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive-exclusive once filled
  bool operator==(const PixelBox&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PixelBox& b) {
  return out << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}

constexpr uint32_t kPictureRgb = 0x3080C0;
constexpr uint32_t kPictureOnCanvas = 0xC08030;  // the same colour as the canvas holds it

class BackgroundImageTest : public ViewWindowTest {
 protected:
  // A BMP file of w x h pixels, 0x00RRGGBB per pixel from `colour` (x, y with y counted from the top).
  template <typename Colour>
  std::string WriteBmp(const std::string& name, int w, int h, Colour&& colour) {
    bmp_test::BmpLayout layout;
    layout.width = w;
    layout.height = h;
    for (int row = 0; row < h; ++row)
      for (int x = 0; x < w; ++x) layout.pixels.push_back(colour(x, h - 1 - row));
    const std::vector<uint8_t> bytes = bmp_test::BuildBmp(layout);
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  void SetUp() override {
    ViewWindowTest::SetUp();
    // A folder of the test's own: ctest runs the tests side by side.
    folder = testing_support::ScratchDirectory();
    plain = WriteBmp("background_plain.bmp", 200, 100, [](int, int) { return kPictureRgb; });
  }
  // The smallest box around the pixels of the colour.
  PixelBox BoxOf(uint32_t colour) {
    PixelBox b;
    for (int y = 0; y < canvas().Height(); ++y)
      for (int x = 0; x < canvas().Width(); ++x)
        if (canvas().Pixel(x, y) == colour) {
          b.left = std::min(b.left, x);
          b.top = std::min(b.top, y);
          b.right = std::max(b.right, x + 1);
          b.bottom = std::max(b.bottom, y + 1);
        }
    return b;
  }

  std::string folder;
  std::string plain;
};

TEST_F(BackgroundImageTest, EachFitModePlacesThePictureAndBothPathsPutItOnTheSamePixels) {
  struct Case {
    int mode;
    PixelBox box;
  };
  const Case cases[] = {
      {kBackgroundActualSize, {60, 70, 260, 170}},  // 1:1, centred
      {kBackgroundFitWidth, {0, 40, 320, 200}},     // 320 x 200
      {kBackgroundFitHeight, {0, 0, 320, 240}},     // 480 x 240, cut left and right
      {kBackgroundFitBoth, {0, 0, 320, 240}},
      {kBackgroundAutoFit, {0, 0, 320, 240}},       // fills the view, proportions kept
      {kBackgroundLocked, {0, 0, 320, 239}},        // 50 model units high: 239 pixels at zoom 1
  };
  for (const Case& c : cases) {
    SetBackgroundImage(plain.c_str(), c.mode);
    view->renderMode = 0;
    Paint();
    const PixelBox wire = BoxOf(kPictureOnCanvas);
    EXPECT_EQ(wire, c.box) << "mode " << c.mode;
    const size_t area = static_cast<size_t>(c.box.right - c.box.left) * (c.box.bottom - c.box.top);
    EXPECT_EQ(canvas().CountPixels(kPictureOnCanvas), area) << "mode " << c.mode;
    const Canvas wireFrame = canvas();
    view->renderMode = 100;
    Paint();
    EXPECT_EQ(BoxOf(kPictureOnCanvas), c.box) << "mode " << c.mode << " through OpenGL";
    EXPECT_EQ(canvas().CountPixels(kPictureOnCanvas), area) << "mode " << c.mode << " through OpenGL";
  }
}

TEST_F(BackgroundImageTest, ThePicturesOwnPixelsLandAlikeThroughBothPaths) {
  // A picture of distinct pixels, at actual size and stretched.
  const std::string pattern = WriteBmp("background_pattern.bmp", 200, 100, [](int x, int y) {
    return static_cast<uint32_t>((x * 7 % 256) << 16 | (y * 5 % 256) << 8 | ((x + y) % 256));
  });
  for (int mode : {kBackgroundActualSize, kBackgroundFitWidth, kBackgroundFitBoth}) {
    SetBackgroundImage(pattern.c_str(), mode);
    view->renderMode = 0;
    Paint();
    const Canvas wireFrame = canvas();
    view->renderMode = 100;
    Paint();
    int differing = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) differing += wireFrame.Pixel(x, y) != canvas().Pixel(x, y);
    EXPECT_EQ(differing, 0) << "mode " << mode;
    // At actual size the picture's top-left pixel (black) is the view's pixel (60, 70).
    if (mode == kBackgroundActualSize) {
      EXPECT_EQ(canvas().Pixel(60, 70), 0u);
      EXPECT_EQ(canvas().Pixel(61, 70), 0x010007u);  // red 7, blue 1
    }
  }
}

TEST_F(BackgroundImageTest, APictureOffTheViewOrOnAViewOneRowHighDrawsNothing) {
  SetBackgroundImage(plain.c_str(), kBackgroundLocked);
  for (const Vec3& centre : {Vec3(-1000, 0, 0), Vec3(1000, 0, 0), Vec3(0, 0, 1e9f)}) {
    SetBackgroundPlacement(centre.x, centre.y, centre.z, 25.0f);
    for (int mode : {0, 100}) {
      view->renderMode = mode;
      Paint();
      EXPECT_EQ(canvas().CountPixels(kPictureOnCanvas), 0u) << centre.x << " " << centre.z << " mode " << mode;
    }
  }
  // Scales far beyond any view: the picture covers the whole view, or shrinks to nothing.
  SetBackgroundPlacement(0, 0, 0, 1e-30f);
  Paint();
  SetBackgroundPlacement(0, 0, 0, 1e30f);
  Paint();
  EXPECT_EQ(canvas().CountPixels(kPictureOnCanvas), 0u);

  CloseView();
  OpenView(320, 1);
  SetBackgroundPlacement(0, 0, 0, 25.0f);
  float x0, y0, sx, sy;
  view->ApplyProjection();
  EXPECT_FALSE(ComputeBackgroundPlacement(x0, y0, sx, sy));
  for (int mode : {0, 100}) {
    view->renderMode = mode;
    Paint();
    EXPECT_EQ(canvas().CountPixels(kPictureOnCanvas), 0u);
  }
}

TEST_F(BackgroundImageTest, SamplingBlendsInsideThePictureAndGivesTheBackgroundColourAtItsLastColumn) {
  // 2 x 2: bottom row (y = 1 from the top) black and white, top row red and blue.
  const std::string tiny = WriteBmp("background_tiny.bmp", 2, 2, [](int x, int y) {
    if (y == 0) return x == 0 ? 0xFF0000u : 0x0000FFu;
    return x == 0 ? 0x000000u : 0xFFFFFFu;
  });
  SetBackgroundImage(tiny.c_str(), kBackgroundActualSize);
  SetRenderBackgroundColour(1, 2, 3);
  // Renderer pixels one to one with picture pixels, rows top down.
  g_backgroundSampling[0] = 0;
  g_backgroundSampling[1] = 1;
  g_backgroundSampling[2] = 1;
  g_backgroundSampling[3] = -1;
  struct Case {
    float x, y;
    uint8_t bgr[3];
  };
  const Case cases[] = {
      {0.0f, 1.0f, {0, 0, 0}},          // bottom-left: black
      {0.5f, 1.0f, {127, 127, 127}},    // half way to white, truncated
      {0.5f, 0.5f, {127, 63, 127}},     // the middle of all four
      {1.0f, 1.0f, {3, 2, 1}},          // the last column: the background colour
      {0.0f, 0.0f, {3, 2, 1}},          // the last row
      {-0.1f, 1.0f, {3, 2, 1}},
  };
  for (const Case& c : cases) {
    uint8_t out[3];
    SampleBackgroundColour(c.x, c.y, out);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(out[k], c.bgr[k]) << c.x << " " << c.y << " channel " << k;
  }
  // Switched off (the material preview) only the colour is seen.
  SetBackgroundDrawing(0);
  uint8_t out[3];
  SampleBackgroundColour(0.5f, 0.5f, out);
  EXPECT_EQ(out[0], 3);
  SetBackgroundDrawing(1);
}

TEST_F(BackgroundImageTest, TheRendererMappingFollowsThePlacementWithRowsTurnedUpsideDown) {
  SetBackgroundImage(plain.c_str(), kBackgroundActualSize);
  view->ApplyProjection();
  PrepareBackgroundSampling(0.5f, 0.25f, 2.0f, 4.0f);
  EXPECT_FLOAT_EQ(g_backgroundSampling[0], -60.0f + 0.5f);
  EXPECT_FLOAT_EQ(g_backgroundSampling[2], 2.0f);
  EXPECT_FLOAT_EQ(g_backgroundSampling[1], 99.0f - (-70.0f + 0.25f));
  EXPECT_FLOAT_EQ(g_backgroundSampling[3], -4.0f);
}

TEST_F(BackgroundImageTest, BlankBackgroundAndUnreadableFilesShowNothing) {
  SetBackgroundImage(plain.c_str(), kBackgroundFitBoth);
  SetBackgroundImage(nullptr, kBackgroundFitBoth);
  EXPECT_FALSE(HasBackgroundImage());
  EXPECT_NE(g_backgroundImage.image.pixels, nullptr);  // kept for the next file
  Paint();
  EXPECT_EQ(canvas().CountPixels(kPictureOnCanvas), 0u);

  const std::string missing = std::string(ORVANITE_TEST_BINARY_DIR) + "/no_such_picture.bmp";
  SetBackgroundImage(missing.c_str(), kBackgroundFitBoth);
  EXPECT_TRUE(HasBackgroundImage());
  EXPECT_EQ(g_backgroundImage.image.pixels, nullptr);
  for (int mode : {0, 100}) {
    view->renderMode = mode;
    Paint();
    EXPECT_EQ(canvas().CountPixels(g_settings.ColorBack), 320u * 240u);
  }
  EXPECT_TRUE(app->backend.messageBoxTexts.empty());
}

TEST_F(BackgroundImageTest, TheRenderBackgroundColourComesFromTheDisplayBackground) {
  uint8_t bgr[3];
  GetRenderBackgroundColour(bgr);
  EXPECT_EQ(bgr[0], 228);
  g_settings.ColorBack = 0x112233;  // red 0x33
  ResetRenderBackgroundColour();
  GetRenderBackgroundColour(bgr);
  EXPECT_EQ(bgr[0], 0x11);
  EXPECT_EQ(bgr[2], 0x33);
  SetRenderBackgroundColour(0x445566u);
  GetRenderBackgroundColour(bgr);
  EXPECT_EQ(bgr[0], 0x66);
  EXPECT_EQ(bgr[2], 0x44);
}

TEST_F(BackgroundImageTest, TheDialogBrowsesAndPlacesThePictureOnTheViewsSignedAxes) {
  view->SetStandardView(4);  // back view: horizontal -X, vertical +Z, depth +Y
  app->backend.fileDialogAnswers.push_back(plain);
  app->dialogs.Expect(kBackgroundImageDialogId)
      .Click(kBgBrowse)
      .Call([&](Dialog& d) {
        EXPECT_EQ(d.GetItemText(kBgFileEdit), plain);
        EXPECT_EQ(d.IsChecked(kBgUseImage), 1);
        EXPECT_EQ(d.GetItemText(kBgScaleEdit).substr(0, 2), "25");
      })
      .Focus(kBgCentreX)
      .SetText(kBgCentreX, "2")
      .SetText(kBgCentreY, "4")
      .Focus(kBgScaleEdit)
      .SetText(kBgScaleEdit, "50")
      .Call([&](Dialog& d) {
        EXPECT_EQ(std::stof(d.GetItemText(kBgCentreX)), 4.0f);
        EXPECT_EQ(std::stof(d.GetItemText(kBgCentreY)), 8.0f);
        EXPECT_EQ(d.IsChecked(kBgFitFirst + 5), 1);  // the centre edits lock the picture
      })
      .Ok();
  view->OnCmdMsg(kCmdBackgroundImage);
  ASSERT_TRUE(HasBackgroundImage());
  EXPECT_EQ(*g_backgroundImage.fileName, plain);
  EXPECT_EQ(g_backgroundImage.fitMode, kBackgroundLocked);
  EXPECT_EQ(g_backgroundImage.image.width, 200);
  EXPECT_EQ(g_backgroundCentre.x, -4.0f);
  EXPECT_EQ(g_backgroundCentre.z, 8.0f);
  EXPECT_EQ(g_backgroundCentre.y, 0.0f);
  EXPECT_EQ(g_backgroundScale, 50.0f);

  // Reset puts the centre and the scale back; a name without an extension gets ".bmp".
  app->dialogs.Expect(kBackgroundImageDialogId)
      .Click(kBgReset)
      .Call([&](Dialog& d) { EXPECT_EQ(std::stof(d.GetItemText(kBgScaleEdit)), 25.0f); })
      .SetText(kBgFileEdit, plain.substr(0, plain.size() - 4))
      .Click(kBgFitFirst + 3)
      .Ok();
  view->OnCmdMsg(kCmdBackgroundImage);
  EXPECT_EQ(*g_backgroundImage.fileName, plain);
  EXPECT_EQ(g_backgroundImage.fitMode, kBackgroundFitBoth);
  EXPECT_EQ(g_backgroundCentre.x, 0.0f);
  EXPECT_EQ(g_backgroundScale, 25.0f);

  // Blank background: no picture.
  app->dialogs.Expect(kBackgroundImageDialogId).Click(kBgBlank).Ok();
  view->OnCmdMsg(kCmdBackgroundImage);
  EXPECT_FALSE(HasBackgroundImage());
}

TEST_F(BackgroundImageTest, ImageCentreLocksThePictureAndTheClickedPointMovesItsCentre) {
  app->dialogs.Expect(kBackgroundImageDialogId).Click(kBgCentreButton);
  view->OnCmdMsg(kCmdBackgroundImage);
  CBackgroundImageDialog& dialog = BackgroundImageDialog();
  EXPECT_EQ(dialog.EndCode(), kBgCentreButton);
  EXPECT_EQ(dialog.fitMode, kBackgroundLocked);
  EXPECT_EQ(dialog.useImage, 1);
  EXPECT_FALSE(HasBackgroundImage());  // nothing applied yet
  // The cross-hair tool writes the clicked point and posts the command again.
  dialog.pickedPoint = Vec3(3, 5, 0);
  app->dialogs.Expect(kBackgroundImageDialogId)
      .Call([&](Dialog& d) { EXPECT_EQ(std::stof(d.GetItemText(kBgCentreX)), -3.0f); })
      .Ok();
  view->OnCmdMsg(kCmdBackgroundImage);
  EXPECT_EQ(g_backgroundCentre.x, -3.0f);  // front view: +X across, +Z up
  EXPECT_EQ(g_backgroundCentre.z, -5.0f);
  EXPECT_EQ(dialog.pickedPoint.x, 0.0f);
}

}  // namespace
