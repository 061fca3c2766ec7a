// Software renderer speed on the benchmark ring made of design objects: the band minus 12
// cylinders as a Boolean subtraction and 12 stones as jewels, the leaves of BM_SpanScan's ring.
//
//   BM_SpanScan/ring_*            the engine alone on the same ring (as bench/span_csg.cpp scans it),
//                                 so that a render is measured against the scan in the same run
//   BM_ShadingInColour/ring_*     mode 300: scene from the objects, scan, flat colour, rows into the
//                                 view's canvas
//   BM_Rendering/ring_640x480     mode 400: gold with its reflection map, diamonds
//   BM_RenderToFile/ring_640x480  a 640 x 480 picture with anti-aliasing 3 (1920 x 1440 rendered)
//
// ORVANITE_BENCH_SHORT=1 uses small rasters.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/settings.h"
#include "model/facet_object.h"
#include "model/group_object.h"
#include "model/object_list.h"
#include "platform/canvas.h"
#include "platform/device_context.h"
#include "render/csg_scene.h"
#include "render/render_material.h"
#include "app/progress.h"
#include "view/background_image.h"
#include "render/software_renderer.h"
#include "render/span_csg.h"
#include "tools/kit/current_view.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

namespace {

bool Short() {
  const char* value = std::getenv("ORVANITE_BENCH_SHORT");
  return value != nullptr && std::string(value) == "1";
}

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

// The ring's objects in the object list, and a view whose window pixels are the scene's raster.
struct RingDesign {
  CsgScene scene;
  CViewCamera camera;
  Canvas canvas;
  DeviceContext dc{&canvas};

  RingDesign(int width, int height) : scene(MakeRingScene(width, height)), canvas(width, height) {
    ResetObjectList();
    auto* ring = new CGroupObject;
    ring->booleanKind = kBooleanSubtraction;
    ring->AppendChild(FacetOf(scene.nodes[0].triangles, "Gold"));
    for (int k = 0; k < 12; ++k) ring->AppendChild(FacetOf(scene.nodes[static_cast<size_t>(1 + 2 * k)].triangles, "Gold"));
    Link(ring);
    for (int k = 0; k < 12; ++k) {
      CFacetObject* stone = FacetOf(scene.nodes[static_cast<size_t>(2 + 2 * k)].triangles, "Diamond");
      stone->jewelFlag = 1;
      Link(stone);
    }
    camera.viewport[2] = width;
    camera.viewport[3] = height;
    // Window pixels = the scene's raster: the world-to-view matrix undoes the view's own scaling.
    SetViewport(width, height, camera.zoomScale / camera.halfSize, -1.0f);
    camera.worldToView = MultiplyMatrix4(scene.view, InvertMatrix4(g_drawContext.viewportMatrix, 4));
    SetCurrentCamera(&camera);
    SetDrawDevice(&dc);
    g_settings.DirMaterial = ORVANITE_SOURCE_DATA_DIR "/material";
  }
  ~RingDesign() {
    SetDrawDevice(nullptr);
    SetCurrentCamera(nullptr);
    ResetObjectList();
  }
};

int Width(int full) { return Short() ? full / 4 : full; }

void BM_SpanScanRing(benchmark::State& state, int width, int height) {
  const CsgScene scene = MakeRingScene(Width(width), Width(height));
  g_spanShadingMode = 2;
  g_rasterWindow = {scene.height - 1, 0, scene.width - 1, 0};
  for (auto _ : state) {
    state.PauseTiming();
    CCsgNode* root = BuildSceneTree(scene);
    state.ResumeTiming();
    benchmark::DoNotOptimize(ScanTree(root, scene.width, scene.height));
    state.PauseTiming();
    ReleaseRenderScene(root);
    state.ResumeTiming();
  }
  state.counters["pixels"] = static_cast<double>(scene.width) * scene.height;
}

void BM_WindowRender(benchmark::State& state, int width, int height, bool full) {
  RingDesign design(Width(width), Width(height));
  for (auto _ : state) RenderToWindow(full);
  state.counters["pixels"] = static_cast<double>(design.canvas.Width()) * design.canvas.Height();
}

void BM_RenderToFile(benchmark::State& state) {
  RingDesign design(Width(640), Width(480));
  const std::string path = "/tmp/orvanite-bench-render-" + std::to_string(static_cast<long>(getpid())) + ".bmp";
  for (auto _ : state) RenderToFile(path, Width(640), Width(480), 3, false, 10);
  std::remove(path.c_str());
}

void Register() {
  for (auto [w, h] : {std::pair{640, 480}, std::pair{1920, 1440}}) {
    const std::string size = "ring_" + std::to_string(w) + "x" + std::to_string(h);
    benchmark::RegisterBenchmark(("BM_SpanScan/" + size).c_str(), BM_SpanScanRing, w, h)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_ShadingInColour/" + size).c_str(), BM_WindowRender, w, h, false)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_Rendering/ring_640x480", BM_WindowRender, 640, 480, true)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_RenderToFile/ring_640x480", BM_RenderToFile)->Unit(benchmark::kMillisecond);
}

[[maybe_unused]] const int kRegistered = (Register(), 0);

}  // namespace
