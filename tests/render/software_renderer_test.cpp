// The software renderer: a shaded unit sphere against the lighting model, the anti-aliasing box
// filter, pictures of the view in BMP (read back by ImageMagick, converted to JPEG and compared),
// cancelled and failed renders, sizes past the raster's range, the outline drawing, and the window
// render (its depths with a view are checked by the view renderer's tests).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/shell.h"
#include "model/facet_object.h"
#include "model/object_list.h"
#include "platform/canvas.h"
#include "platform/device_context.h"
#include "platform/process.h"
#include "render/csg_scene.h"
#include "render/render_material.h"
#include "render/render_primitives.h"
#include "render/render_scene.h"
#include "app/progress.h"
#include "view/background_image.h"
#include "view/background_image.h"
#include "render/software_renderer.h"
#include "render/span_csg.h"
#include "support/test_paths.h"
#include "tools/kit/current_view.h"
#include "view/bmp_file.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

namespace {

namespace fs = std::filesystem;

CFacetObject* Facet(const std::vector<SceneTriangle>& triangles, const char* material, bool smooth) {
  CFacetObject* facet = NewFacetObject(triangles);
  facet->materialName = material;
  facet->flatShaded = smooth ? 0 : 1;
  return facet;
}

// Points of a smooth mesh are shared by the faces around them, so that their normals average.
CFacetObject* SmoothSphere(float radius, const char* material) {
  std::vector<SceneTriangle> triangles;
  AddSphere(triangles, Vec3(0, 0, 0), radius, 96, 48);
  std::vector<Vec3> unique;
  std::vector<int32_t> indices;
  for (const SceneTriangle& t : triangles)
    for (const Vec3& p : t.p) {
      int32_t found = -1;
      for (size_t k = unique.size(); k-- > 0 && unique.size() - k < 400;)
        if (!PointsDiffer(unique[k], p)) {
          found = static_cast<int32_t>(k);
          break;
        }
      if (found < 0) {
        found = static_cast<int32_t>(unique.size());
        unique.push_back(p);
      }
      indices.push_back(found);
    }
  CFacetObject* facet = Facet(triangles, material, true);
  facet->SetPoints(static_cast<int64_t>(unique.size()), unique.data());
  std::copy(indices.begin(), indices.end(), facet->faceIndices);
  return facet;
}

void Link(CSceneObject* object) {
  object->next = nullptr;
  *g_appendCell = object;
  g_appendCell = &object->next;
}

// Red, green, blue of picture pixel (x, y), y counted from the top.
struct Picture {
  Image24 image;
  explicit Picture(const std::string& path) { ReadBmpFile(path, image); }
  ~Picture() { FreeImage24(image); }
  void At(int x, int y, int rgb[3]) const {
    const uint8_t* p = image.pixels + static_cast<size_t>(image.height - 1 - y) * static_cast<size_t>(image.rowBytes) +
                       static_cast<size_t>(x) * 3;
    rgb[0] = p[2];
    rgb[1] = p[1];
    rgb[2] = p[0];
  }
};

std::string Output(const std::string& program, const std::vector<std::string>& arguments, int* code = nullptr) {
  std::string out;
  const int result = RunProgram(program, arguments, &out);
  if (code != nullptr) *code = result;
  return out;
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRecordingShellHost();
    folder = testing_support::ScratchDirectory();
    fs::create_directories(folder + "/material");
    g_settings.DirMaterial = folder + "/material";
    MaterialRecord fixture;
    fixture.ambient[0] = fixture.ambient[1] = fixture.ambient[2] = 0;
    fixture.diffuse[0] = 200;
    fixture.diffuse[1] = 100;
    fixture.diffuse[2] = 50;
    fixture.specular[0] = fixture.specular[1] = fixture.specular[2] = 0;
    ASSERT_TRUE(WriteMaterialFile(folder + "/material/Fixture.mtl", fixture));
    MaterialRecord black = fixture;
    black.diffuse[0] = black.diffuse[1] = black.diffuse[2] = 0;
    ASSERT_TRUE(WriteMaterialFile(folder + "/material/Black.mtl", black));
    SetRenderBackgroundColour(255, 255, 255);
  }
  void TearDown() override {
    SetCurrentCamera(nullptr);
    ResetObjectList();
    ResetSpanCsgState();
    ResetRenderPrimitivesState();
    ResetRenderMaterialState();
    ResetBackgroundImage();
    SetProgressCancelAtStep(0);
    ResetDrawContext();
    EXPECT_EQ(g_renderSceneCount, 0);
  }
  // A 3-D view of 200 x 200 pixels looking down -z; 25 model units above and below the centre.
  void UseCamera() {
    camera.viewport[2] = camera.viewport[3] = 200;
    camera.worldToView = kIdentityMatrix;
    SetCurrentCamera(&camera);
  }
  std::string folder;
  CViewCamera camera;
};

TEST_F(RendererTest, UnitSphereShowsTheDiffuseColourFallingOffTowardsTheRim) {
  std::unique_ptr<CFacetObject> sphere(SmoothSphere(1.0f, "Fixture"));
  const std::string path = folder + "/sphere.bmp";
  ASSERT_EQ(RenderMaterialImage(sphere.get(), path, 320, 240, 1), 0);
  Picture picture(path);
  ASSERT_EQ(picture.image.width, 320);
  ASSERT_EQ(picture.image.height, 240);
  int rgb[3];
  // Along the row through the centre: n.z = sqrt(1 - r^2) at r = distance / 120 pixels.
  for (double r : {0.0, 0.3, 0.6, 0.8, 0.9}) {
    picture.At(160 + static_cast<int>(r * 120), 120, rgb);
    const double d = std::sqrt(1 - r * r);
    EXPECT_NEAR(rgb[0], 200 * d, 3) << r;
    EXPECT_NEAR(rgb[1], 100 * d, 3) << r;
    EXPECT_NEAR(rgb[2], 50 * d, 3) << r;
  }
  for (int x : {0, 319})
    for (int y : {0, 239}) {
      picture.At(x, y, rgb);
      EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 3 * 255) << x << "," << y;
    }
  EXPECT_EQ(OutstandingSpanRecords(), 0);
  // The blocks kept for a next scene go once the views have been idle.
  ReleaseIdleSpanPools(SpanPoolClockSeconds() + kSpanPoolsIdleSeconds);
  EXPECT_EQ(SpanPoolBlockCount(), 0);
  EXPECT_EQ(g_renderMaterials, nullptr);
}

TEST_F(RendererTest, AntiAliasingAveragesEachBlockWithIntegerDivision) {
  // A black box that covers exactly the middle pixel of a 3 x 3 raster.
  std::vector<SceneTriangle> box;
  AddBox(box, Vec3(-1.0f / 3, -1.0f / 3, -1), Vec3(1.0f / 3, 1.0f / 3, 1));
  std::unique_ptr<CFacetObject> facet(Facet(box, "Black", false));
  const std::string path = folder + "/block.bmp";
  ASSERT_EQ(RenderMaterialImage(facet.get(), path, 1, 1, 3), 0);
  {
    Picture picture(path);
    ASSERT_EQ(picture.image.width, 1);
    int rgb[3];
    picture.At(0, 0, rgb);
    EXPECT_EQ(rgb[0], 226);  // 8 white and 1 black: 8 x 255 / 9
    EXPECT_EQ(rgb[2], 226);
  }
  // Anti-aliasing 1 writes the pixels as they are.
  ASSERT_EQ(RenderMaterialImage(facet.get(), path, 3, 3, 1), 0);
  Picture direct(path);
  int rgb[3];
  direct.At(1, 1, rgb);
  EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);
  direct.At(0, 1, rgb);
  EXPECT_EQ(rgb[1], 255);
}

TEST_F(RendererTest, RenderToFileWritesTheViewThatImageMagickReadsAndConvertsToJpeg) {
  UseCamera();
  Link(SmoothSphere(10.0f, "Fixture"));
  const std::string bmp = folder + "/view.bmp";
  RenderOutcome outcome = RenderOutcome::kFailed;
  ASSERT_EQ(RenderToFile(bmp, 100, 100, 3, false, 10, &outcome), 0);
  EXPECT_EQ(outcome, RenderOutcome::kDone);
  EXPECT_EQ(fs::file_size(bmp), 54u + 100u * 300u);
  EXPECT_FALSE(fs::exists(bmp + ".part"));
  {
    Picture picture(bmp);
    ASSERT_EQ(picture.image.width, 100);
    ASSERT_EQ(picture.image.height, 100);
    int rgb[3];
    picture.At(50, 50, rgb);
    EXPECT_NEAR(rgb[0], 200, 3);
    EXPECT_NEAR(rgb[2], 50, 3);
    picture.At(2, 2, rgb);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 3 * 255);
  }
  EXPECT_EQ(g_renderSceneCount, 0);
  EXPECT_EQ(OutstandingSpanRecords(), 0);

  int code = 0;
  const std::string identify = Output("identify", {"-format", "%m %w %h", bmp}, &code);
  if (code < 0) GTEST_SKIP() << "no ImageMagick";
  EXPECT_EQ(identify, "BMP3 100 100");
  const std::string jpg = folder + "/view.jpg";
  ASSERT_TRUE(ConvertImageFile(bmp, jpg));
  EXPECT_EQ(Output("identify", {"-format", "%m %w %h", jpg}), "JPEG 100 100");
  // compare prints "absolute (normalised)" on its error stream; both files must be readable to it.
  const std::string report = folder + "/rmse.txt";
  RunProgram("sh", {"-c", "compare -metric RMSE \"$0\" \"$1\" null: 2> \"$2\"", bmp, jpg, report}, nullptr);
  std::ifstream in(report);
  std::stringstream text;
  text << in.rdbuf();
  const size_t open = text.str().find('(');
  ASSERT_NE(open, std::string::npos) << text.str();
  EXPECT_LT(std::stod(text.str().substr(open + 1)), 0.03) << text.str();
}

TEST_F(RendererTest, CancelKeepsTheRowsSoFarFailureKeepsTheEarlierPicture) {
  UseCamera();
  Link(SmoothSphere(10.0f, "Fixture"));
  const std::string path = folder + "/cancel.bmp";
  SetProgressCancelAtStep(10);
  RenderOutcome outcome = RenderOutcome::kDone;
  EXPECT_EQ(RenderToFile(path, 100, 100, 3, false, 10, &outcome), -1);
  EXPECT_EQ(outcome, RenderOutcome::kCancelled);
  EXPECT_EQ(fs::file_size(path), 54u + 10u * 300u);
  SetProgressCancelAtStep(0);

  // The disk fills up halfway through the picture: the earlier picture stays as it was.
  const std::string old = folder + "/old.bmp";
  std::ofstream(old) << "earlier picture";
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 10000;
  std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int full = RenderToFile(old, 100, 100, 3, false, 10, &outcome);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(full, -1);
  EXPECT_EQ(outcome, RenderOutcome::kFailed);
  // Nor can a picture be made in a folder that does not exist.
  EXPECT_EQ(RenderToFile(folder + "/missing/picture.bmp", 10, 10, 1, false, 10, &outcome), -1);
  EXPECT_EQ(outcome, RenderOutcome::kFailed);
  std::ifstream in(old);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "earlier picture");

  // A row that cannot be written ends the render as failed, not as cancelled.
  const std::string readOnly = folder + "/read_only.bmp";
  std::ofstream(readOnly) << "x";
  std::FILE* file = std::fopen(readOnly.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(RenderImage(file, nullptr, 6, 6, 3, &outcome), -1);
  EXPECT_EQ(outcome, RenderOutcome::kFailed);
  std::fclose(file);
  EXPECT_EQ(g_renderSceneCount, 0);
}

TEST_F(RendererTest, OutlineOfAFaceSeenHeadOnIsItsSilhouetteAndHugeRastersAreRefused) {
  UseCamera();
  std::vector<SceneTriangle> box;
  AddBox(box, Vec3(-10, -10, -1), Vec3(10, 10, 1));
  Link(Facet(box, nullptr, false));
  const std::string path = folder + "/outline.bmp";
  ASSERT_EQ(RenderToFile(path, 100, 100, 1, true, 10), 0);
  Picture picture(path);
  ASSERT_EQ(picture.image.width, 100);
  // The box covers raster columns 30 to 69 of the middle row (picture columns one less, the raster
  // having a margin); only its two sides are drawn, each about three pixels wide.
  int dark = 0;
  for (int x = 0; x < 100; ++x) {
    int rgb[3];
    picture.At(x, 50, rgb);
    if (rgb[0] < 128) {
      ++dark;
      EXPECT_TRUE((x >= 26 && x <= 30) || (x >= 66 && x <= 70)) << x;
    }
  }
  EXPECT_GE(dark, 2);
  EXPECT_LE(dark, 8);

  EXPECT_NEAR(SlopeBend(0, 0), 0, 1e-12);
  EXPECT_NEAR(SlopeBend(1, -1), 1, 1e-12);  // a right angle
  EXPECT_NEAR(SlopeBend(-1e20, 1e20), 2, 1e-12);
  // 10000 x 10000 with anti-aliasing 3 would need 3.6 GB of depths.
  std::FILE* file = std::fopen((folder + "/huge.bmp").c_str(), "wb");
  RenderOutcome outcome = RenderOutcome::kDone;
  EXPECT_EQ(OutlineRender(file, nullptr, 30003, 30003, 3, 0.1f, &outcome), -1);
  EXPECT_EQ(outcome, RenderOutcome::kFailed);
  std::fclose(file);
  // A deep zoom cannot carry the pixels-per-metre label past 32 bits.
  EXPECT_EQ(RenderPixelsPerMetre(1e9f, 10000), 2147483647);
  EXPECT_EQ(RenderPixelsPerMetre(1.0f, 480), 9600);
}

// A side over 100000 pixels is refused before any file or raster is made, so that the supersampled
// raster stays well inside the integer range; a side of exactly 100000 at anti-aliasing 3 renders.
TEST_F(RendererTest, FileRendersRefuseSidesOver100000AndTakeTheLargestAtFullAntiAliasing) {
  UseCamera();
  struct Size {
    int w, h, a;
  };
  constexpr int kMost = 2147483647;
  const Size refused[] = {{100001, 1, 1}, {1, 100001, 1}, {100001, 100001, 3}, {kMost, 1, 3},
                          {1, kMost, 3},  {kMost, kMost, 1}, {10, 10, 4}};
  for (const Size& s : refused) {
    const std::string path = folder + "/refused.bmp";
    for (int kind = 0; kind < 3; ++kind) {
      RenderOutcome outcome = RenderOutcome::kDone;
      const int code = kind == 2 ? RenderMaterialImage(nullptr, path, s.w, s.h, s.a, &outcome)
                                 : RenderToFile(path, s.w, s.h, s.a, kind == 1, 10, &outcome);
      EXPECT_EQ(code, -1) << s.w << " x " << s.h << " a " << s.a << " kind " << kind;
      EXPECT_EQ(outcome, RenderOutcome::kFailed);
      EXPECT_FALSE(fs::exists(path)) << s.w << " x " << s.h;
    }
  }
  for (int kind = 0; kind < 3; ++kind) {
    const std::string path = folder + "/widest" + std::to_string(kind) + ".bmp";
    RenderOutcome outcome = RenderOutcome::kFailed;
    const int code = kind == 2 ? RenderMaterialImage(nullptr, path, 100000, 1, 3, &outcome)
                               : RenderToFile(path, 100000, 1, 3, kind == 1, 10, &outcome);
    EXPECT_EQ(code, 0) << kind;
    EXPECT_EQ(outcome, RenderOutcome::kDone);
    EXPECT_EQ(fs::file_size(path), 54u + 300000u) << kind;
  }
  RenderOutcome outcome = RenderOutcome::kFailed;
  EXPECT_EQ(RenderToFile(folder + "/tallest.bmp", 1, 100000, 3, false, 10, &outcome), 0);
  EXPECT_EQ(fs::file_size(folder + "/tallest.bmp"), 54u + 4u * 100000u);
}

TEST_F(RendererTest, WindowRenderDrawsRowsIntoTheViewAndWaitsForALiveScene) {
  camera.viewport[2] = 64;
  camera.viewport[3] = 48;
  camera.worldToView = kIdentityMatrix;
  SetCurrentCamera(&camera);
  Canvas canvas(64, 48, 0x123456);
  DeviceContext dc(&canvas);
  SetDrawDevice(&dc);
  std::vector<SceneTriangle> box;
  AddBox(box, Vec3(-5, -5, -5), Vec3(5, 5, 5));
  Link(Facet(box, "Fixture", false));

  ++g_renderSceneCount;  // a file render is running
  RenderToWindow(false);
  EXPECT_EQ(canvas.CountPixels(0x123456), 64u * 48u);
  --g_renderSceneCount;

  ResetRecordingShellHost().abortRequested = true;
  RenderToWindow(false);
  EXPECT_EQ(canvas.CountPixels(0x123456), 64u * 48u) << "a key waiting stops the render before its first row";
  ResetRecordingShellHost();

  for (bool full : {false, true}) {
    canvas.Fill(0x123456);
    RenderToWindow(full);
    EXPECT_EQ(canvas.CountPixels(0x123456), 0u);
    // The box's front face is lit head-on in its diffuse colour; the rest shows the display background.
    const uint32_t centre = canvas.Pixel(32, 24);
    EXPECT_NEAR(static_cast<int>(centre & 0xFF), 200, 2) << full;
    EXPECT_NEAR(static_cast<int>((centre >> 16) & 0xFF), 50, 2) << full;
    EXPECT_EQ(canvas.Pixel(1, 1) & 0xFFFFFF, 0xC8C8C8u) << full;
  }
  // A dirty rectangle renders only its own pixels; an empty one renders nothing.
  canvas.Fill(0x123456);
  camera.dirtyRectSet = 1;
  camera.dirtyRect[0] = 10;
  camera.dirtyRect[1] = 5;
  camera.dirtyRect[2] = 30;
  camera.dirtyRect[3] = 25;
  RenderToWindow(false);
  EXPECT_EQ(canvas.CountPixels(0x123456), 64u * 48u - 20u * 20u);
  EXPECT_NE(canvas.Pixel(10, 5), 0x123456u);
  EXPECT_EQ(canvas.Pixel(30, 25), 0x123456u);
  canvas.Fill(0x123456);
  camera.dirtyRect[2] = 10;
  RenderToWindow(false);
  EXPECT_EQ(canvas.CountPixels(0x123456), 64u * 48u);
  camera.dirtyRectSet = 0;
  EXPECT_EQ(g_spanShadingMode, 0);
  SetDrawDevice(nullptr);
}

}  // namespace
