// The view renderer on a view of the headless harness: background, grid and axes of the axis views,
// which objects are drawn in which form, off-screen drawing while the user interacts, and the sample
// ring as the program shows it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "model/document_file.h"
#include "model/gem_library.h"
#include "support/headless_app.h"
#include "render/span_csg.h"
#include "view/depth_buffer.h"
#include "view/orva_view.h"
#include "view/view_renderer.h"
#include "view_test_support.h"

namespace {

constexpr uint32_t kMarker = 0xFF00FF;  // a colour the renderer never paints

class ViewRendererTest : public ViewStateTest {
 protected:
  void SetUp() override {
    ViewStateTest::SetUp();
    app = std::make_unique<HeadlessApp>(800, 600);
    doc = std::make_unique<COrvaDoc>();
    view = std::make_unique<COrvaView>();
    view->Create(app->frame()->GetMdiClient(), Rect{0, 0, 320, 240}, "", true);
    doc->AddView(view.get());
    view->OnActivateView(true, view.get(), nullptr);
  }
  void TearDown() override {
    SetPrimitiveRecorder(nullptr);
    view->Destroy();
    view.reset();
    doc.reset();
    app.reset();
    ViewStateTest::TearDown();
  }

  // A full paint of the view, as the framework asks for one.
  void Paint() {
    view->Invalidate();
    view->Update();
  }
  Canvas& canvas() { return *view->GetCanvas(); }
  // The pixel column where the view shows world coordinate x (front view) on the plane y = 0.
  int ColumnOf(float x) {
    view->ApplyProjection();
    return static_cast<int>(TransformPoint(Vec3(x, 0, 0), GetComposedMatrix()).x + 0.5f);
  }
  // The grid lines drawn: vertical (constant x) ones of the horizontal axis, in drawing order.
  std::vector<float> VerticalGridLines(const std::vector<RecordedPrimitive>& drawn, int axis = 0) {
    std::vector<float> values;
    for (const RecordedPrimitive& p : drawn) {
      if (p.penColour != g_settings.ColorGrid || p.vertices.size() != 2) continue;
      const float a0 = axis == 0 ? p.vertices[0].x : p.vertices[0].y;
      const float a1 = axis == 0 ? p.vertices[1].x : p.vertices[1].y;
      if (a0 == a1) values.push_back(a0);
    }
    return values;
  }

  std::unique_ptr<HeadlessApp> app;
  std::unique_ptr<COrvaDoc> doc;
  std::unique_ptr<COrvaView> view;
};

TEST_F(ViewRendererTest, AFreshViewIsAFrontViewInNormalWireFrameShowingItsDocument) {
  EXPECT_EQ(view->orientation, 1);
  EXPECT_EQ(view->renderMode, 0);
  EXPECT_EQ(view->zoomScale, 1.0f);
  EXPECT_EQ(view->gridStep, 0.5f);
  EXPECT_EQ(g_currentCamera, view.get());
  EXPECT_EQ(GetDrawView(), view.get());
  Paint();
  EXPECT_EQ(view->model, static_cast<CSceneModel*>(doc.get()));
  EXPECT_EQ(view->viewport[2], 320);
  ASSERT_NE(view->depthBuffer, nullptr);
  EXPECT_EQ(view->depthBuffer->width, 320);
  EXPECT_EQ(view->dirtyRectSet, 0);
  // The background fills every pixel; the grid and both axes cross it.
  EXPECT_EQ(canvas().CountPixels(kMarker), 0u);
  EXPECT_GT(canvas().CountPixels(g_settings.ColorBack), 320u * 240u * 9 / 10);
  EXPECT_EQ(canvas().Pixel(ColumnOf(0), 5), g_settings.ColorAxis);
  EXPECT_EQ(canvas().Pixel(ColumnOf(10), 5), g_settings.ColorGrid);

  // The destroyed view leaves no drawing target and no current camera behind.
  view->Destroy();
  view.reset();
  EXPECT_EQ(GetDrawView(), nullptr);
  EXPECT_EQ(g_currentCamera, nullptr);
  view = std::make_unique<COrvaView>();
}

TEST_F(ViewRendererTest, TheDirtyRectangleBoundsTheFillWithItsEdgePixelsAndAnEmptyOneDrawsNothing) {
  g_gridSpacing = 0;  // no line crosses the corner; the axes run through the middle
  Paint();
  canvas().Fill(kMarker);
  view->AddDirtyRect(10, 10, 20, 20);
  view->Redraw();
  EXPECT_EQ(canvas().Pixel(10, 10), g_settings.ColorBack);
  EXPECT_EQ(canvas().Pixel(20, 20), g_settings.ColorBack);  // right and bottom edges included
  EXPECT_EQ(canvas().Pixel(21, 20), kMarker);
  EXPECT_EQ(canvas().Pixel(9, 15), kMarker);
  EXPECT_EQ(canvas().CountPixels(g_settings.ColorBack), 11u * 11u);

  canvas().Fill(kMarker);
  view->AddDirtyRect(1000, 1000, 1100, 1100);  // outside the viewport on a clean camera
  view->Redraw();
  EXPECT_EQ(canvas().CountPixels(kMarker), 320u * 240u);
  EXPECT_EQ(view->dirtyRectSet, 0);
}

TEST_F(ViewRendererTest, WithTheGridOffTheAxesStillCrossTheVisibleExtents) {
  g_gridSpacing = 0;
  std::vector<RecordedPrimitive> drawn;
  SetPrimitiveRecorder(&drawn);
  Paint();
  ASSERT_EQ(drawn.size(), 2u);
  for (const RecordedPrimitive& p : drawn) EXPECT_EQ(p.penColour, g_settings.ColorAxis);
  // x = 0 from the bottom to the top of the view, then z = 0 across it: the corners of the window
  // are 119.5 and 120.5 pixels above and below its centre, 159.5 and 160.5 left and right of it, at
  // 4.78 pixels a unit.
  EXPECT_EQ(drawn[0].vertices[0].x, 0);
  EXPECT_NEAR(drawn[0].vertices[0].z, -120.5 / 4.78, 1e-3);
  EXPECT_NEAR(drawn[0].vertices[1].z, 119.5 / 4.78, 1e-3);
  EXPECT_EQ(drawn[1].vertices[0].z, 0);
  EXPECT_NEAR(drawn[1].vertices[0].x, -159.5 / 4.78, 1e-3);
  EXPECT_NEAR(drawn[1].vertices[1].x, 160.5 / 4.78, 1e-3);
  EXPECT_EQ(canvas().Pixel(ColumnOf(0), 5), g_settings.ColorAxis);
  EXPECT_EQ(canvas().Pixel(ColumnOf(10), 5), g_settings.ColorBack);
}

TEST_F(ViewRendererTest, AFarOutTopViewDrawsLinesEveryTenFromAMultipleOfAHundred) {
  view->SetStandardView(3);
  view->orientation = 3;
  view->ScaleZoom(0.01f);  // 5000 units high, 6667 wide
  std::vector<RecordedPrimitive> drawn;
  SetPrimitiveRecorder(&drawn);
  Paint();
  for (int axis : {0, 1}) {
    const std::vector<float> lines = VerticalGridLines(drawn, axis);
    ASSERT_GT(lines.size(), 2u);
    const float visible = axis == 0 ? 3346.0f : 2510.0f;
    EXPECT_EQ(std::fmod(lines.front(), 100.0f), 0) << axis;
    EXPECT_LE(lines.front(), -visible - 10) << axis;
    EXPECT_GT(lines.front(), -visible - 200) << axis;
    EXPECT_EQ(lines.back(), -lines.front()) << axis;
    for (size_t i = 1; i < lines.size(); ++i) ASSERT_EQ(lines[i] - lines[i - 1], 10) << axis << " " << i;
  }
}

TEST_F(ViewRendererTest, GridLinesStayOnTheirMultiplesFarFromTheOriginAndTheLoopEnds) {
  // A fine grid 3000 units from the origin: a running sum of 0.1 in single precision drifts off the
  // multiples of 0.1 within a few hundred lines.
  g_gridSpacing = 0.1f;
  view->Pan(-3000, 0, 0);
  std::vector<RecordedPrimitive> drawn;
  SetPrimitiveRecorder(&drawn);
  Paint();
  std::vector<float> lines = VerticalGridLines(drawn);
  ASSERT_GT(lines.size(), 600u);
  for (float t : lines) {
    const double k = std::round(t / 0.1);
    ASSERT_NEAR(t, k * 0.1, 3e-4) << t;
  }
  EXPECT_NEAR(lines.back() - lines.front(), 0.1 * (lines.size() - 1), 1e-3);

  // So far out that adding the spacing no longer moves a float: the lines are counted, not summed.
  g_gridSpacing = 1;
  view->Pan(-3e7f, 0, 0);
  drawn.clear();
  Paint();
  lines = VerticalGridLines(drawn);
  EXPECT_GT(lines.size(), 60u);
  EXPECT_LT(lines.size(), 120u);
}

TEST_F(ViewRendererTest, EachModeDrawsItsObjectsInTheirForms) {
  auto* curve = static_cast<ProbeObject*>(LinkObject(new ProbeObject(kTypeCurve, Vec3(-1, 0, -1), Vec3(1, 0, 1))));
  auto* surface = static_cast<ProbeObject*>(LinkObject(new ProbeObject(kTypeSurface, Vec3(2, 0, 2), Vec3(3, 0, 3))));
  auto* hidden = static_cast<ProbeObject*>(LinkObject(new ProbeObject(kTypeCurve, Vec3(0, 0, 0), Vec3(1, 0, 1)), 5));
  auto* farAway =
      static_cast<ProbeObject*>(LinkObject(new ProbeObject(kTypeSurface, Vec3(900, 0, 0), Vec3(901, 0, 1))));
  auto* deleted = static_cast<ProbeObject*>(LinkObject(new ProbeObject(kTypeCurve, Vec3(0, 0, 0), Vec3(1, 0, 1)), 0, -1));
  auto* picked = static_cast<ProbeObject*>(LinkObject(new ProbeObject(kTypeCurve, Vec3(0, 0, 0), Vec3(1, 0, 1)), 2, 1));
  g_layerTable[5].visible = 0;
  const struct {
    int mode;
    int curveMode, surfaceMode, farMode;  // -1: not drawn
  } cases[] = {
      {0, 0, 0, -1}, {10, 10, 10, 10}, {20, 20, 20, -1}, {300, 20, -1, -1}, {400, 20, -1, -1}, {100, 20, -1, -1},
  };
  for (const auto& c : cases) {
    for (ProbeObject* p : {curve, surface, hidden, farAway, deleted, picked}) p->draws = 0, p->lastMode = -1;
    view->renderMode = c.mode;
    Paint();
    EXPECT_EQ(curve->lastMode, c.curveMode) << c.mode;
    EXPECT_EQ(surface->lastMode, c.surfaceMode) << c.mode;
    EXPECT_EQ(farAway->lastMode, c.farMode) << c.mode;
    EXPECT_EQ(hidden->draws, 0) << c.mode;
    EXPECT_EQ(deleted->draws, 0) << c.mode;
    EXPECT_EQ(curve->penAtDraw, g_layerColors[0]) << c.mode;
    EXPECT_EQ(picked->penAtDraw, g_settings.ColorPick) << c.mode;
  }
  // Fast shading shows the grid too, the software-rendered modes do not.
  EXPECT_EQ(canvas().Pixel(ColumnOf(10), 5), g_settings.ColorGrid);
  view->renderMode = 400;
  Paint();
  EXPECT_EQ(canvas().Pixel(ColumnOf(10), 5), g_settings.ColorBack);
}

TEST_F(ViewRendererTest, TheDragListIsDrawnMovedInThePickedColourExceptInFastShading) {
  ProbeObject dragged(kTypeCurve, Vec3(0, 0, 0), Vec3(1, 0, 1));
  g_drawContext.dragList = &dragged;
  g_drawContext.dragMatrix[12] = 5;
  std::vector<RecordedPrimitive> drawn;
  SetPrimitiveRecorder(&drawn);
  for (int mode : {0, 20, 100}) {
    dragged.draws = 0;
    view->renderMode = mode;
    Paint();
    EXPECT_EQ(dragged.draws, mode == 100 ? 0 : 1) << mode;
  }
  view->renderMode = 0;
  drawn.clear();
  Paint();
  EXPECT_EQ(dragged.lastMode, 0);
  EXPECT_EQ(dragged.penAtDraw, g_settings.ColorPick);
  // Drawn through the drag matrix: the line from (0, 0, 0) lands where (5, 0, 0) would.
  EXPECT_EQ(canvas().Pixel(ColumnOf(5), 120), g_settings.ColorPick);
  EXPECT_EQ(GetModelMatrix()[12], view->worldToView[12]);  // the model matrix is put back
  g_drawContext.dragList = nullptr;
  dragged.next = nullptr;
}

TEST_F(ViewRendererTest, WhileTheUserInteractsTheWindowIsUntouchedUntilTheOffScreenCopy) {
  Paint();
  auto* probe = static_cast<ProbeObject*>(LinkObject(new ProbeObject(kTypeCurve, Vec3(-1, 0, -1), Vec3(1, 0, 1))));
  bool windowUntouched = false;
  bool drawnOffScreen = false;
  probe->onDraw = [&] {
    windowUntouched = canvas().CountPixels(kMarker) == 320u * 240u;
    drawnOffScreen = g_drawContext.dc && g_drawContext.dc->GetCanvas() == view->offscreen.get();
  };
  const struct {
    const char* name;
    bool buttonWaits;
    int dragging;
    int mode;
    bool offScreen;
  } cases[] = {
      {"a button press waits", true, 0, 0, true},
      {"a drag runs", false, 1, 20, true},
      {"nothing waits", false, 0, 0, false},
      {"fast shading is never drawn off screen", true, 0, 100, false},
      {"rendering falls back to fast shading", true, 0, 400, false},
  };
  for (const auto& c : cases) {
    // The press waits in the queue, as the toolkit delivers it, until the drawing is done.
    if (c.buttonWaits) app->PostMouse(view.get(), kMsgLButtonDown, 10, 10, kMkLButton);
    g_drawContext.dragging = c.dragging;
    view->renderMode = c.mode;
    canvas().Fill(kMarker);
    view->AddDirtyRect(0, 0, 320, 240);
    view->Redraw();
    EXPECT_EQ(windowUntouched, c.offScreen) << c.name;
    EXPECT_EQ(drawnOffScreen, c.offScreen) << c.name;
    EXPECT_EQ(canvas().CountPixels(kMarker), 0u) << c.name;  // the copy covers the whole window
    EXPECT_EQ(g_drawContext.dc->GetCanvas(), view->GetCanvas()) << c.name;
    app->app->Queue().Clear();
  }
  g_drawContext.dragging = 0;
}

TEST_F(ViewRendererTest, TheSampleRingShowsItsBandGridAndAxesInAFrontView) {
  SetGemLibraryPath(ORVANITE_SOURCE_DATA_DIR "/gemlib");
  ASSERT_TRUE(doc->OnOpenDocument(ORVANITE_SOURCE_DATA_DIR "/samples/ring.ozd"));
  Paint();
  const Canvas& c = canvas();
  EXPECT_GT(c.CountPixels(g_settings.ColorBack), 320u * 240u * 3 / 4);
  EXPECT_GT(c.CountPixels(g_layerColors[0]), 800u);  // the band
  EXPECT_GT(c.CountPixels(g_layerColors[1]), 100u);  // the stones
  for (int layer : {2, 3, 4}) EXPECT_GT(c.CountPixels(g_layerColors[layer]), 40u) << layer;
  // Grid columns where the camera maps multiples of 10, the axis at 0, above the design.
  for (float x : {-30.0f, -20.0f, -10.0f, 10.0f, 20.0f, 30.0f}) EXPECT_EQ(c.Pixel(ColumnOf(x), 3), g_settings.ColorGrid) << x;
  EXPECT_EQ(c.Pixel(ColumnOf(0), 3), g_settings.ColorAxis);
  EXPECT_EQ(c.Pixel(ColumnOf(5), 3), g_settings.ColorBack);
  // Both sides of the band cross the z axis' row.
  const int middle = 119;
  int bandColumns = 0;
  for (int x = 0; x < 320; ++x) bandColumns += c.Pixel(x, middle) == g_layerColors[0];
  EXPECT_GE(bandColumns, 4);
  FreeGemLibrary(g_gemLibrary);
  SetGemLibraryPath("");
}

// The software-rendered modes paint the sample ring as a solid: in colour, and in its materials, the
// gold band gold; the depth buffer keeps the band's depths.
TEST_F(ViewRendererTest, TheSampleRingRendersShadedAndInGold) {
  SetGemLibraryPath(ORVANITE_SOURCE_DATA_DIR "/gemlib");
  g_settings.DirMaterial = ORVANITE_SOURCE_DATA_DIR "/material";
  ASSERT_TRUE(doc->OnOpenDocument(ORVANITE_SOURCE_DATA_DIR "/samples/ring.ozd"));
  Paint();
  const std::vector<uint32_t> wireFrame(canvas().Data(), canvas().Data() + 320 * 240);
  int bandX = -1, bandY = -1;  // a pixel the last render covered
  for (int mode : {300, 400}) {
    view->renderMode = mode;
    *DepthAt(2, 2) = 5.0f;  // a surface an earlier frame drew in the corner
    Paint();
    EXPECT_EQ(*DepthAt(2, 2), kNoSurfaceDepth) << mode << ": the corner shows no surface now";
    const Canvas& c = canvas();
    size_t changed = 0, covered = 0, golden = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) {
        const uint32_t p = c.Pixel(x, y) & 0xFFFFFF;
        if (p != (wireFrame[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)] & 0xFFFFFF)) ++changed;
        if (p == g_settings.ColorBack) continue;
        ++covered;
        bandX = x;
        bandY = y;
        const int r = static_cast<int>(p & 0xFF), g = static_cast<int>((p >> 8) & 0xFF), b = static_cast<int>(p >> 16);
        if (r > g && g > b) ++golden;
      }
    EXPECT_GT(changed, 800u) << mode;
    EXPECT_GT(covered, 1500u) << mode;
    if (mode == 400) {
      EXPECT_GT(golden, covered * 3 / 4) << "the band is gold";
    }
  }
  // A pixel of the ring holds a depth; the corner holds none.
  ASSERT_GE(bandX, 0);
  EXPECT_GT(*DepthAt(bandX, bandY), kNoSurfaceDepth);
  EXPECT_EQ(g_renderSceneCount, 0);
  FreeGemLibrary(g_gemLibrary);
  SetGemLibraryPath("");
}

}  // namespace
