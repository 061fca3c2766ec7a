// Every view mode's picture of the sample ring and of the benchmark design, compared pixel for pixel
// with the pictures stored when the drawing was last changed on purpose: a hash of every picture per
// view orientation and mode in tests/view/golden/view_pictures.txt (rewrite it with
// ORVANITE_WRITE_GOLDEN=1 only after checking a change of picture by eye). Fast Shading pictures come
// from this machine's OpenGL (Mesa's software rasteriser); a different OpenGL may draw other pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/document_file.h"
#include "model/facet_object.h"
#include "model/gem_library.h"
#include "model/scene_model.h"
#include "platform/gl_context.h"
#include "support/test_paths.h"
#include "support/view_designs.h"
#include "tools/kit/current_view.h"
#include "view/depth_buffer.h"
#include "view/draw_context.h"
#include "view/opengl_shading.h"
#include "view/view_renderer.h"
#include "view_test_support.h"

namespace {

uint64_t Fnv1a(const void* data, size_t bytes, uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// What the ring and the benchmark design leave out: a tube with filled ends, a picked surface and a
// smooth facet mesh of many faces (a lattice of triangles over a bump), on two layers.
void BuildKit() {
  ResetObjectList();
  auto* tube = new CSurfaceObject();
  tube->rows = 4;
  tube->cols = 8;
  tube->vClosed = 1;
  std::vector<Vec3> net;
  for (int i = 0; i < tube->rows; ++i)
    for (int j = 0; j < tube->cols; ++j) {
      const double a = 6.283185307179586 * j / tube->cols;
      net.emplace_back(static_cast<float>(8 * std::cos(a)) - 10.0f, -6.0f + 4.0f * static_cast<float>(i),
                       static_cast<float>(8 * std::sin(a)));
    }
  tube->SetPoints(static_cast<int64_t>(net.size()), net.data());
  tube->layer = 2;
  Link(tube);
  auto* picked = new CSurfaceObject();
  Vec3 sheet[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) sheet[r * 4 + c] = Vec3(5.0f + 3.0f * r, 2.0f * (r - c) * 0.3f, 5.0f + 3.0f * c);
  picked->SetPoints(16, sheet);
  picked->rows = picked->cols = 4;
  picked->state = kStatePicked;
  Link(picked);
  auto* mesh = new CFacetObject();
  constexpr int n = 40;
  std::vector<Vec3> points;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const float x = -20.0f + 0.5f * i, z = -20.0f + 0.5f * j;
      points.emplace_back(x, 4.0f * std::exp(-((x + 10) * (x + 10) + (z + 10) * (z + 10)) / 30.0f), z);
    }
  mesh->SetPoints(static_cast<int64_t>(points.size()), points.data());
  auto* sizes = new int32_t[2 * n * n];
  auto* indices = new int32_t[6 * n * n];
  for (int i = 0, f = 0; i < n; ++i)
    for (int j = 0; j < n; ++j, f += 2) {
      const int32_t a = i * (n + 1) + j, b = a + n + 1;
      sizes[f] = sizes[f + 1] = 3;
      const int32_t tri[6] = {a, b, b + 1, a, b + 1, a + 1};
      std::memcpy(indices + 3 * f, tri, sizeof tri);
    }
  mesh->SetFaces(2 * n * n, sizes, indices);
  mesh->layer = 1;
  Link(mesh);
}

uint64_t PictureHash(const Canvas& canvas) {
  return Fnv1a(canvas.Data(), static_cast<size_t>(canvas.Width()) * static_cast<size_t>(canvas.Height()) * 4);
}

// One view drawn as the benchmarks draw it: made the drawing target and current camera, its
// projection applied, the view renderer run.
void DrawOnce(COrvaView& view) {
  SetDrawView(&view);
  view.MakeCurrent();
  view.ApplyProjection();
  DrawView();
}

class ViewPicturesTest : public ViewStateTest {
 protected:
  void TearDown() override {
    SetDrawView(nullptr);
    g_depthReadback = 0;
    model.NewModel();
    FreeGemLibrary(g_gemLibrary);
    SetGemLibraryPath("");
    ViewStateTest::TearDown();
  }
  void OpenRing() {
    SetGemLibraryPath(ORVANITE_SOURCE_DATA_DIR "/gemlib");
    ASSERT_NE(OpenModel(model, ORVANITE_SOURCE_DATA_DIR "/samples/ring.ozd"), 0);
  }

  // "<scene> <orientation> <mode> <hash>" for the four views in every mode, and for the 3-D view's
  // Fast Shading frame with the depth read back the hash of its depth buffer.
  std::string Pictures(const char* scene, int width, int height) {
    std::string text;
    char line[128];
    for (int orientation : {1, 2, 3, 0}) {
      std::unique_ptr<COrvaView> view = MakeView(orientation, width, height);
      ResizeDepthBuffer(view->depthBuffer, width, height);
      for (int mode : {10, 0, 20, 100}) {
        view->renderMode = mode;
        DrawOnce(*view);
        std::snprintf(line, sizeof line, "%s %d %d %016llx\n", scene, orientation, mode,
                      static_cast<unsigned long long>(PictureHash(*view->GetCanvas())));
        text += line;
      }
      if (orientation == 0) {
        g_depthReadback = 1;
        DrawOnce(*view);
        g_depthReadback = 0;
        const DepthBuffer* depth = view->depthBuffer;
        std::snprintf(line, sizeof line, "%s %d depth %016llx\n", scene, orientation,
                      static_cast<unsigned long long>(Fnv1a(
                          depth->data, sizeof(float) * static_cast<size_t>(depth->width) * depth->height)));
        text += line;
      }
      SetDrawView(nullptr);
    }
    return text;
  }

  CSceneModel model;
};

TEST_F(ViewPicturesTest, EveryModeShowsTheRingAndTheBenchmarkDesignAsBefore) {
  ASSERT_TRUE(OffscreenGLAvailable() || OffscreenGLContext::Create(1, 1) != nullptr);
  OpenRing();
  std::string text = Pictures("ring", 320, 240);
  model.NewModel();
  BuildDesign(200, 50);
  text += Pictures("design", 256, 192);
  BuildKit();
  text += Pictures("kit", 256, 192);
  testing_support::ExpectGoldenFile("view/golden/view_pictures.txt", text);
}

}  // namespace
