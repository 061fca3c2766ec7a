// Fast shading on a view of the headless harness, checked pixel by pixel: lit layer colours, picked
// colour, caps of tubes, what the OpenGL pass leaves to the wire frames, dragged objects, the depth
// read-back and the fallback without OpenGL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <numbers>
#include <set>
#include <vector>

#include "model/curve_object.h"
#include "model/document_file.h"
#include "model/facet_object.h"
#include "model/gem_library.h"
#include "model/jewel_object.h"
#include "model/surface_object.h"
#include "model/tline_object.h"
#include "platform/gl_context.h"
#include "support/test_paths.h"
#include "view/background_image.h"
#include "view/bmp_file.h"
#include "view/depth_buffer.h"
#include "view/opengl_shading.h"
#include "view/orva_view.h"
#include "view_window_fixture.h"

namespace {

uint8_t Channel(uint32_t colour, int c) { return static_cast<uint8_t>((colour >> (8 * c)) & 0xFF); }

// The colour OpenGL's default light and material give a face turned to the viewer: the diffuse
// colour plus the default ambient term (0.2 of 0.2).
uint32_t LitColour(uint32_t diffuse) {
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) out |= static_cast<uint32_t>(std::min(255, Channel(diffuse, c) + 10)) << (8 * c);
  return out;
}

bool Near(uint32_t a, uint32_t b, int tolerance = 3) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(Channel(a, c) - Channel(b, c)) > tolerance) return false;
  return true;
}

// A sphere of radius r about the origin: rows from pole to pole (u, anchored), columns around the
// z axis (v, closed). With the normal sign -1 its normals point outwards.
CSurfaceObject* MakeSphere(float r, int normalSign) {
  auto* s = new CSurfaceObject();
  s->rows = 7;
  s->cols = 8;
  s->vClosed = 1;
  s->normalSign = normalSign;
  std::vector<Vec3> net;
  for (int i = 0; i < s->rows; ++i) {
    const double lat = -std::numbers::pi / 2 + std::numbers::pi * i / (s->rows - 1);
    for (int j = 0; j < s->cols; ++j) {
      const double lon = 2 * std::numbers::pi * j / s->cols;
      net.emplace_back(static_cast<float>(r * std::cos(lat) * std::cos(lon)),
                       static_cast<float>(r * std::cos(lat) * std::sin(lon)), static_cast<float>(r * std::sin(lat)));
    }
  }
  s->SetPoints(static_cast<int64_t>(net.size()), net.data());
  return s;
}

// A tube along the y axis (the front view's depth) from y = -3 to 3, radius 4.
CSurfaceObject* MakeTube(int uClosed, int vClosed) {
  auto* s = new CSurfaceObject();
  s->rows = 4;
  s->cols = 8;
  s->uClosed = uClosed;
  s->vClosed = vClosed;
  std::vector<Vec3> net;
  for (int i = 0; i < s->rows; ++i) {
    for (int j = 0; j < s->cols; ++j) {
      const double a = 2 * std::numbers::pi * j / s->cols;
      net.emplace_back(static_cast<float>(4 * std::cos(a)), -3.0f + 2.0f * static_cast<float>(i),
                       static_cast<float>(4 * std::sin(a)));
    }
  }
  s->SetPoints(static_cast<int64_t>(net.size()), net.data());
  return s;
}

// A facet square of two triangles in the plane y = y0 (facing the front view's viewer, who looks
// along +y), from (x0, z0) to (x1, z1), optionally tilted: y grows by `tilt` per unit of z.
CFacetObject* MakeSquare(float x0, float z0, float x1, float z1, float y0 = 0.0f, float tilt = 0.0f) {
  auto* f = new CFacetObject();
  const Vec3 p[4] = {{x0, y0 + tilt * z0, z0}, {x1, y0 + tilt * z0, z0}, {x1, y0 + tilt * z1, z1},
                     {x0, y0 + tilt * z1, z1}};
  f->SetPoints(4, p);
  // Face normal (P2 - P1) x (P0 - P1) points to -y, towards the viewer.
  f->SetFaces(2, new int32_t[2]{3, 3}, new int32_t[6]{0, 1, 2, 0, 2, 3});
  return f;
}

class OpenGLShadingTest : public ViewWindowTest {
 protected:
  void SetUp() override {
    ViewWindowTest::SetUp();
    view->renderMode = 100;
  }
  void TearDown() override {
    g_drawContext.dragList = nullptr;
    ViewWindowTest::TearDown();
    SetOffscreenGLDisabledForTests(false);
    SetOffscreenGLFailureHandler(nullptr);
  }
  uint32_t Centre() { return canvas().Pixel(canvas().Width() / 2, canvas().Height() / 2); }
  // The pixel under a model point (front-view axes).
  std::pair<int, int> PixelOf(Vec3 p) {
    view->ApplyProjection();
    const Vec3 q = TransformPoint(p, GetComposedMatrix());
    return {static_cast<int>(std::floor(q.x + 0.5f)), static_cast<int>(std::floor(q.y + 0.5f))};
  }

};

TEST_F(OpenGLShadingTest, ASphereShowsItsLitLayerColourOnTheBackgroundAndThePickedColourWhenPicked) {
  CSurfaceObject* sphere = MakeSphere(10.0f, -1);
  LinkObject(sphere, 0);
  Paint();
  EXPECT_TRUE(Near(Centre(), LitColour(g_layerColors[0]))) << std::hex << Centre();
  for (auto [x, y] : {std::pair{0, 0}, {319, 0}, {0, 239}, {319, 239}}) EXPECT_EQ(canvas().Pixel(x, y), g_settings.ColorBack);
  // Towards its rim the sphere turns away from the light and darkens, but stays lit.
  const auto [rx, ry] = PixelOf(Vec3(8.5f, 0, 0));
  const uint32_t rim = canvas().Pixel(rx, ry);
  EXPECT_LT(Channel(rim, 0), Channel(Centre(), 0));
  EXPECT_GT(Channel(rim, 0), 40);

  sphere->state = kStatePicked;
  Paint();
  EXPECT_TRUE(Near(Centre(), LitColour(g_settings.ColorPick))) << std::hex << Centre();

  // Normals turned inwards leave the side facing the viewer unlit: only the ambient term.
  sphere->state = kStateShown;
  sphere->normalSign = 1;
  Paint();
  EXPECT_TRUE(Near(Centre(), 0x0A0A0A)) << std::hex << Centre();
}

TEST_F(OpenGLShadingTest, APickedFacetMeshIsLitFromTheViewersSideInThePickedColour) {
  g_settings.ColorPick = 0x2040C0;
  CFacetObject* mesh = MakeSquare(-5, -5, 5, 5);
  LinkObject(mesh, 3, kStatePicked);
  Paint();
  EXPECT_TRUE(Near(Centre(), LitColour(0x2040C0))) << std::hex << Centre();
  // Smooth shading of a flat mesh gives the same colour.
  mesh->flatShaded = 0;
  Paint();
  EXPECT_TRUE(Near(Centre(), LitColour(0x2040C0))) << std::hex << Centre();
}

TEST_F(OpenGLShadingTest, OnlyATubeOpenAtItsEndsGetsTwoCaps) {
  struct Case {
    int uClosed, vClosed;
    bool capped;
  };
  for (const Case& c : {Case{0, 1, true}, Case{1, 1, false}, Case{0, 0, false}}) {
    ResetViewState();
    LinkObject(MakeTube(c.uClosed, c.vClosed), 0);
    Paint();
    // Seen along its axis, the centre shows the near cap or the background through the tube.
    if (c.capped)
      EXPECT_TRUE(Near(Centre(), LitColour(g_layerColors[0]))) << std::hex << Centre();
    else
      EXPECT_EQ(Centre(), g_settings.ColorBack) << c.uClosed << c.vClosed;
  }
}

TEST_F(OpenGLShadingTest, LevelsAreLoweredUntilADirectionHasAtMost256Samples) {
  struct Case {
    int level, count, expected;
  };
  for (const Case& c : {Case{8, 40, 6}, Case{8, 32, 8}, Case{8, 33, 7}, Case{8, 300, 1}, Case{0, 500, 0}, Case{3, 2, 3},
                      Case{INT32_MAX, 4, 64}, Case{INT32_MAX, 0, INT32_MAX}})
    EXPECT_EQ(ShadedSurfaceLevel(c.level, c.count), c.expected) << c.level << " " << c.count;
}

// The lowering seen in the frames themselves: a net of 40 rows at u level 8 is drawn exactly as at
// level 6 (8 x 40 and 7 x 40 samples exceed 256), while level 5 draws another picture, and so does
// level 6 against 8 on a net of 32 rows (8 x 32 is 256, not lowered).
TEST_F(OpenGLShadingTest, AFrameDrawsASurfaceAtItsLoweredLevel) {
  // A wavy sheet facing the viewer, its rows running down the view and beyond, a few to the view's
  // height: the light across it shows where the samples fall.
  auto frameOf = [&](int rows, int uLevel) {
    ResetViewState();
    view->renderMode = 100;
    auto* s = new CSurfaceObject();
    s->rows = rows;
    s->cols = 3;
    std::vector<Vec3> net;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < 3; ++j)
        net.emplace_back(-30.0f + 30.0f * static_cast<float>(j), (i % 2 == 0) ? -4.0f : 4.0f,
                         120.0f - 240.0f * static_cast<float>(i) / static_cast<float>(rows - 1));
    s->SetPoints(static_cast<int64_t>(net.size()), net.data());
    s->uLevel = uLevel;
    s->vLevel = 4;
    LinkObject(s, 0);
    Paint();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) pixels.push_back(canvas().Pixel(x, y));
    return pixels;
  };
  const std::vector<uint32_t> atEight = frameOf(40, 8);
  EXPECT_GT(std::set<uint32_t>(atEight.begin(), atEight.end()).size(), 20u);  // lit shades
  EXPECT_EQ(atEight, frameOf(40, 6));
  EXPECT_EQ(atEight, frameOf(40, 7));
  EXPECT_NE(atEight, frameOf(40, 5));
  EXPECT_NE(frameOf(32, 8), frameOf(32, 6));
}

TEST_F(OpenGLShadingTest, CurvesAndTLinesStayOutOfTheOpenGLPass) {
  auto* curve = new CCurveObject();
  const Vec3 p[3] = {{-20, 0, -20}, {0, 0, 0}, {20, 0, 20}};
  curve->SetPoints(3, p);
  LinkObject(curve, 0);
  // A construction plane of fixed x, which the front view shows edge-on as a vertical line.
  auto* tline = new CTLineObject();
  tline->axis = 0;
  tline->axisFrame[12] = 10.0f;
  LinkObject(tline, 1);
  Canvas frame(320, 240, 0xFF00FF);
  DeviceContext dc(&frame);
  view->ApplyProjection();
  ASSERT_TRUE(RenderOpenGL(&dc));
  EXPECT_EQ(frame.CountPixels(g_settings.ColorBack), 320u * 240u);
  // The view renderer draws both over the frame as wire frames.
  Paint();
  EXPECT_GT(canvas().CountPixels(g_layerColors[0]), 100u);
  const auto [lineX, lineY] = PixelOf(Vec3(10, 0, 0));
  EXPECT_EQ(canvas().Pixel(lineX, 5), g_layerColors[1]);
  EXPECT_EQ(canvas().Pixel(lineX, 234), g_layerColors[1]);
  EXPECT_GE(canvas().CountPixels(g_layerColors[1]), 230u);
}

TEST_F(OpenGLShadingTest, ObjectsDraggedAfterAJewelAppearAtTheirDraggedPlace) {
  SetGemLibraryPath(ORVANITE_SOURCE_DATA_DIR "/gemlib");
  auto jewel = std::make_unique<CJewelObject>();
  jewel->placement = kIdentityMatrix;
  jewel->placement[12] = -15.0f;
  std::unique_ptr<CFacetObject> box(MakeSquare(-2, -2, 2, 2));
  jewel->next = box.get();
  g_drawContext.dragList = jewel.get();
  g_drawContext.dragMatrix = kIdentityMatrix;
  g_drawContext.dragMatrix[12] = 10.0f;
  Paint();
  const auto [oldX, oldY] = PixelOf(Vec3(0, 0, 0));
  const auto [newX, newY] = PixelOf(Vec3(10, 0, 0));
  const auto [jewelX, jewelY] = PixelOf(Vec3(-5, 0, 0));
  EXPECT_TRUE(Near(canvas().Pixel(newX, newY), LitColour(g_settings.ColorPick))) << std::hex << canvas().Pixel(newX, newY);
  EXPECT_EQ(canvas().Pixel(oldX, oldY), g_settings.ColorBack);
  EXPECT_NE(canvas().Pixel(jewelX, jewelY), g_settings.ColorBack);  // the stone, moved with the drag
  g_drawContext.dragList = nullptr;
  jewel->next = nullptr;
  FreeGemLibrary(g_gemLibrary);
  SetGemLibraryPath("");
}

TEST_F(OpenGLShadingTest, TheDepthReadBackGivesTheDrawLayersScreenDepthTopRowFirst) {
  CloseView();
  OpenView(320, 241);  // odd: the middle row stays where it is
  view->renderMode = 100;
  // A plane tilted in depth (it comes nearer the viewer towards the bottom), over the upper part.
  LinkObject(MakeSquare(-30, -4, 30, 30, 0.0f, 0.5f), 0);
  g_depthReadback = 1;
  Paint();
  const DepthBuffer& depth = *view->depthBuffer;
  ASSERT_EQ(depth.height, 241);
  view->ApplyProjection();
  const float h = 241.0f;
  const float z = view->zoomScale / view->halfSize;
  const float s = (h - 1.0f) / 2.0f * z;  // pixels per model unit
  for (int row = 0; row < 241; row += 8) {
    const float cell = depth.data[static_cast<size_t>(row) * depth.width + 160];
    const bool shaded = canvas().Pixel(160, row) != g_settings.ColorBack;
    if (!shaded) {
      EXPECT_EQ(cell, kNoSurfaceDepth) << row;
      continue;
    }
    // Model z under the pixel centre as OpenGL samples it, and the plane's view depth there.
    const float modelZ = (1.0f - (2.0f * row + 1.0f) / h) / z;
    const float expected = TransformPoint(Vec3(0, 0.5f * modelZ, modelZ), GetComposedMatrix()).z;
    EXPECT_NEAR(cell, expected, 0.05f) << row;
    EXPECT_NEAR(cell, -0.5f * modelZ * s, 0.05f) << row;
  }
  EXPECT_NE(depth.data[120 * 320 + 160], kNoSurfaceDepth);  // the middle row is covered
  EXPECT_EQ(depth.data[240 * 320 + 160], kNoSurfaceDepth);  // the bottom row is not
  g_depthReadback = 0;
}

TEST_F(OpenGLShadingTest, EmptyPixelsFallOnTheBackgroundForPointInputAtEveryZoom) {
  g_depthReadback = 1;
  for (float zoom : {0.001f, 1.0f, 1000.0f}) {
    view->zoomScale = zoom;
    Paint();
    const float d = view->depthBuffer->data[5 * 320 + 7];
    ASSERT_EQ(d, kNoSurfaceDepth) << zoom;
    view->ApplyProjection();
    const Vec3 p = TransformPoint(Vec3(7, 5, d), GetInverseComposedMatrix());
    int sign = 1;
    const int axis = ViewAxes(2, &sign);
    const float coords[3] = {p.x, p.y, p.z};
    EXPECT_LT(static_cast<float>(sign) * coords[axis], -10000.0f) << zoom;
    EXPECT_TRUE(std::isfinite(coords[axis] * coords[axis])) << zoom;
  }
  // A drag leaves the buffer as it was.
  view->depthBuffer->data[0] = 7.0f;
  CFacetObject dragged;
  g_drawContext.dragList = &dragged;
  Paint();
  EXPECT_EQ(view->depthBuffer->data[0], 7.0f);
  g_drawContext.dragList = nullptr;
  g_depthReadback = 0;
}

TEST_F(OpenGLShadingTest, WithoutOpenGLTheViewShowsItsWireFrameAndTheUserIsToldOnce) {
  InstallOpenGLFailureMessage();
  SetOffscreenGLDisabledForTests(true);
  LinkObject(MakeSphere(10.0f, -1), 0);
  Paint();
  Paint();
  EXPECT_EQ(view->renderMode, 100);
  // The normal wire frame: iso-curves in the exact layer colour, on the background.
  EXPECT_GT(canvas().CountPixels(g_layerColors[0]), 200u);
  EXPECT_GT(canvas().CountPixels(g_settings.ColorBack), 320u * 240u / 2);
  EXPECT_TRUE(app->backend.messageBoxTexts.empty());  // not from inside the paint
  // The box comes with the next turn of the message loop, once.
  app->backend.messageBoxAnswers.push_back(kIdOk);
  app->RunUntilIdle();
  Paint();
  app->RunUntilIdle();
  ASSERT_EQ(app->backend.messageBoxTexts.size(), 1u);
  EXPECT_FALSE(app->backend.messageBoxTexts[0].empty());
  EXPECT_EQ(app->backend.messageBoxCaptions, std::vector<std::string>{"Error"});
  EXPECT_FALSE(ShowPendingOpenGLFailure());
}

// The sample ring as the program shows it in Fast Shading: the band in lit shades of its layer's
// colour, the stones in theirs.
TEST_F(OpenGLShadingTest, TheSampleRingShowsLitShadesOfItsLayerColours) {
  SetGemLibraryPath(ORVANITE_SOURCE_DATA_DIR "/gemlib");
  ASSERT_TRUE(doc->OnOpenDocument(ORVANITE_SOURCE_DATA_DIR "/samples/ring.ozd"));
  view->renderMode = 100;
  Paint();
  size_t band = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const uint32_t c = canvas().Pixel(x, y);
      // A shade of the band's colour: channels in the same proportion, scaled by the lighting.
      const float r = Channel(c, 0), g = Channel(c, 1), b = Channel(c, 2);
      if (c != g_settings.ColorBack && b > r + 10 && std::abs(r - g) <= 3) ++band;
    }
  EXPECT_GT(band, 1500u);
  FreeGemLibrary(g_gemLibrary);
  SetGemLibraryPath("");
}

// Frames on a kept context start from the state a fresh context is given: after frames that set
// materials, draw a stretched background picture through OpenGL (pixel zoom, row lengths, depth
// function), move dragged objects and read the depth back, the next frame starts where the first
// frame of a fresh context starts, and draws the same pixels.
TEST_F(OpenGLShadingTest, AKeptContextStartsEveryFrameFromTheFixedState) {
  ResetOpenGLShading();
  const std::vector<float> fresh = FrameStartStateForTests(320, 240);
  ASSERT_FALSE(fresh.empty());
  LinkObject(MakeSphere(6.0f, -1), 2);
  LinkObject(MakeSquare(-14, -10, -4, 0), 3, kStatePicked);
  Paint();
  const Canvas first = canvas();

  Image24 picture;
  picture.width = 40;
  picture.height = 30;
  picture.rowBytes = Image24RowBytes(40);
  std::vector<uint8_t> pixels(static_cast<size_t>(Image24RowBytes(40)) * 30, 0x5A);
  picture.pixels = pixels.data();
  const std::string path = testing_support::ScratchDirectory() + "/back.bmp";
  ASSERT_TRUE(WriteBmpFile(path, picture));
  SetBackgroundImage(path.c_str(), kBackgroundFitBoth);
  g_depthReadback = 1;
  Paint();
  g_drawContext.dragList = MakeSquare(2, 2, 8, 8);
  g_drawContext.dragMatrix[12] = 1.0f;
  Paint();
  delete g_drawContext.dragList;
  g_drawContext.dragList = nullptr;
  g_drawContext.dragMatrix = kIdentityMatrix;
  g_depthReadback = 0;
  SetBackgroundImage(nullptr, kBackgroundFitBoth);

  EXPECT_EQ(FrameStartStateForTests(320, 240), fresh);
  Paint();
  EXPECT_EQ(std::memcmp(canvas().Data(), first.Data(), 320 * 240 * sizeof(uint32_t)), 0);
}

// A kept context that is lost is made again: the next frame draws what a first frame draws.
TEST_F(OpenGLShadingTest, ALostContextIsMadeAgain) {
  LinkObject(MakeSphere(6.0f, -1), 2);
  Paint();
  const Canvas first = canvas();
  LoseKeptGLContextsForTests();
  view->GetCanvas()->Fill(0);
  Paint();
  EXPECT_EQ(std::memcmp(canvas().Data(), first.Data(), 320 * 240 * sizeof(uint32_t)), 0);
  EXPECT_TRUE(OffscreenGLAvailable());
}

}  // namespace
