// The pictures the software renderer makes of two designs, held to digests of their pixels: the
// benchmark ring (a band cut by twelve holes, twelve stones; bench/software_renderer.cpp renders the
// same objects) and the sample ring that ships with the program, each in Shading in Color, in
// Rendering, as a picture file with anti-aliasing 3 and as an outline drawing. A change that is meant
// to make the renderer faster must leave every one of these pixels as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/settings.h"
#include "model/document_file.h"
#include "model/facet_object.h"
#include "model/gem_library.h"
#include "model/group_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/type_registry.h"
#include "platform/canvas.h"
#include "platform/device_context.h"
#include "render/csg_scene.h"
#include "render/software_renderer.h"
#include "render/span_csg.h"
#include "support/test_paths.h"
#include "tools/kit/current_view.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

uint64_t Fnv(uint64_t hash, const void* data, size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t k = 0; k < bytes; ++k) hash = (hash ^ p[k]) * 1099511628211ull;
  return hash;
}
constexpr uint64_t kFnvStart = 14695981039346656037ull;

CFacetObject* FacetOf(const std::vector<SceneTriangle>& triangles, const char* material) {
  CFacetObject* facet = NewFacetObject(triangles);
  facet->materialName = material;
  return facet;
}

void Link(CSceneObject* object) {
  object->next = nullptr;
  *g_appendCell = object;
  g_appendCell = &object->next;
}

class RenderPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_settings.DirMaterial = ORVANITE_SOURCE_DATA_DIR "/material";
    camera.model = &model;
    camera.viewport[2] = kWidth;
    camera.viewport[3] = kHeight;
    SetCurrentCamera(&camera);
    SetDrawDevice(&dc);
  }
  void TearDown() override {
    SetDrawDevice(nullptr);
    SetCurrentCamera(nullptr);
    model.NewModel();
    ResetObjectList();
    FreeGemLibrary(g_gemLibrary);
    SetGemLibraryPath("");
    EXPECT_EQ(g_renderSceneCount, 0);
    EXPECT_EQ(OutstandingSpanRecords(), 0);
  }

  // The benchmark's ring as design objects, the view's pixels the scene's raster.
  void UseBenchmarkRing() {
    const CsgScene scene = MakeRingScene(kWidth, kHeight);
    auto* ring = new CGroupObject;
    ring->booleanKind = kBooleanSubtraction;
    ring->AppendChild(FacetOf(scene.nodes[0].triangles, "Gold"));
    for (size_t k = 0; k < 12; ++k) ring->AppendChild(FacetOf(scene.nodes[1 + 2 * k].triangles, "Gold"));
    Link(ring);
    for (size_t k = 0; k < 12; ++k) {
      CFacetObject* stone = FacetOf(scene.nodes[2 + 2 * k].triangles, "Diamond");
      stone->jewelFlag = 1;
      Link(stone);
    }
    SetViewport(kWidth, kHeight, camera.zoomScale / camera.halfSize, -1.0f);
    camera.worldToView = MultiplyMatrix4(scene.view, InvertMatrix4(g_drawContext.viewportMatrix, 4));
  }

  // The sample ring, tilted so that its band, stones and seats all show.
  void UseSampleRing() {
    SetGemLibraryPath(ORVANITE_SOURCE_DATA_DIR "/gemlib");
    RegisterObjectFactories();
    OpenOutcome outcome = OpenOutcome::kNoFile;
    OpenModel(model, ORVANITE_SOURCE_DATA_DIR "/samples/ring.ozd", &outcome);
    ASSERT_EQ(outcome, OpenOutcome::kRead);
    camera.worldToView = RotationAboutX(-35.0f);
    camera.zoomScale = 2.0f;
  }

  // The window's pixels (the view renderer's tests check the depths a render leaves).
  uint64_t WindowDigest() {
    uint64_t hash = kFnvStart;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t pixel = canvas.Pixel(x, y) & 0xFFFFFFu;
        hash = Fnv(hash, &pixel, sizeof pixel);
      }
    return hash;
  }

  uint64_t FileDigest(bool outline) {
    const std::string path = testing_support::ScratchDirectory() + "/picture.bmp";
    EXPECT_EQ(RenderToFile(path, kWidth / 2, kHeight / 2, 3, outline, 10), 0);
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(bytes.size(), 54u);
    return Fnv(kFnvStart, bytes.data(), bytes.size());
  }

  // Digests of Shading in Color, Rendering, the anti-aliased picture and the outline drawing.
  std::vector<uint64_t> Digests() {
    std::vector<uint64_t> digests;
    for (bool full : {false, true}) {
      canvas.Fill(0x123456);
      RenderToWindow(full);
      digests.push_back(WindowDigest());
    }
    digests.push_back(FileDigest(false));
    digests.push_back(FileDigest(true));
    return digests;
  }

  CSceneModel model;
  CViewCamera camera;
  Canvas canvas{kWidth, kHeight};
  DeviceContext dc{&canvas};
};

std::string Hex(const std::vector<uint64_t>& digests) {
  std::string text;
  char number[24];
  for (uint64_t d : digests) {
    std::snprintf(number, sizeof number, " 0x%016llxull", static_cast<unsigned long long>(d));
    text += number;
  }
  return text;
}

TEST_F(RenderPicturesTest, TheBenchmarkRingKeepsEveryPixelInEveryMode) {
  UseBenchmarkRing();
  const std::vector<uint64_t> digests = Digests();
  const std::vector<uint64_t> expected = {0x7450bd8aa97bc133ull, 0x1b0d6695c8129084ull, 0x5127e82bbd29e313ull,
                                          0x7c2b7413768d148cull};
  EXPECT_EQ(digests, expected) << Hex(digests);
}

TEST_F(RenderPicturesTest, TheSampleRingKeepsEveryPixelInEveryMode) {
  UseSampleRing();
  const std::vector<uint64_t> digests = Digests();
  const std::vector<uint64_t> expected = {0x2c2c216337ed91f4ull, 0xf27f4698449676f7ull, 0x40becfee05ce831dull,
                                          0xcf4c1671b3207a24ull};
  EXPECT_EQ(digests, expected) << Hex(digests);
}

}  // namespace
