// Span-CSG engine speed: scene build and scan measured apart, pixels per second and crossings per
// pixel reported so that cost against scene size shows; the build also against a plain copy of the
// scene's triangles (BM_PlainCopy, and the build's vs_copy counter from the same run).
//
// ORVANITE_BENCH_SHORT=1 uses small scenes and small rasters.
// ORVANITE_WRITE_SCENES=<folder> also writes every scene that runs as <folder>/<name>/ (one binary STL
// per leaf and tree.txt), for drawing the same geometry with another CSG renderer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/csg_scene.h"
#include "render/render_primitives.h"
#include "render/span_csg.h"

namespace {

bool Short() {
  const char* value = std::getenv("ORVANITE_BENCH_SHORT");
  return value != nullptr && std::string(value) == "1";
}

int Leaf(CsgScene& s, std::vector<SceneTriangle> t) { return s.AddLeaf(std::move(t)); }

// nx x ny x nz overlapping spheres in one union, cut by a super-subtractor slab.
CsgScene SpheresScene(int nx, int ny, int nz, int width, int height) {
  CsgScene s;
  std::vector<int> spheres;
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j)
      for (int k = 0; k < nz; ++k) {
        std::vector<SceneTriangle> t;
        AddSphere(t, Vec3(static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)), 0.62f, 16, 8);
        spheres.push_back(Leaf(s, t));
      }
  std::vector<SceneTriangle> cutter;
  AddBox(cutter, Vec3(-1.0f, -1.0f, static_cast<float>(nz) - 1.6f),
         Vec3(static_cast<float>(nx) * 0.6f, static_cast<float>(ny) + 1.0f, static_cast<float>(nz) + 1.0f));
  const int body = s.AddNode(kCsgUnion, spheres);
  const int super = s.AddNode(kCsgUnion, {Leaf(s, cutter)});
  s.root = s.AddNode(kCsgDifference, {body, super});
  TransformScene(s, RotationAboutX(30.0f));
  FitSceneView(s, width, height);
  return s;
}

// One closed mesh of about the given number of triangles.
CsgScene MeshScene(int triangles, int width, int height) {
  CsgScene s;
  const int rings = std::max(4, static_cast<int>(std::sqrt(static_cast<double>(triangles) / 4.0)));
  const int segments = std::max(4, triangles / (2 * rings));
  std::vector<SceneTriangle> t;
  AddSphere(t, Vec3(0, 0, 0), 10.0f, segments, rings);
  s.root = s.AddNode(kCsgUnion, {Leaf(s, t)});
  FitSceneView(s, width, height);
  return s;
}

// Intersection and difference alternating, depth levels deep.
CsgScene AlternatingScene(int depth, int width, int height) {
  CsgScene s;
  std::vector<SceneTriangle> base;
  AddSphere(base, Vec3(0, 0, 0), 10.0f, 32, 16);
  int node = Leaf(s, base);
  for (int level = 0; level < depth; ++level) {
    std::vector<SceneTriangle> t;
    const float a = static_cast<float>(level) * 0.9f;
    if (level % 2 == 0) {
      AddBox(t, Vec3(-9.0f + 0.5f * std::cos(a), -9.0f + 0.4f * std::sin(a), -9.0f),
             Vec3(8.5f - 0.3f * static_cast<float>(level), 9.0f, 8.0f));
      node = s.AddNode(kCsgIntersection, {node, Leaf(s, t)});
    } else {
      AddSphere(t, Vec3(7.0f * std::cos(a), 7.0f * std::sin(a), 6.0f), 4.0f, 24, 12);
      node = s.AddNode(kCsgDifference, {node, Leaf(s, t)});
    }
  }
  s.root = s.AddNode(kCsgUnion, {node});
  TransformScene(s, RotationAboutX(20.0f));
  FitSceneView(s, width, height);
  return s;
}

const CsgScene& Scene(const std::string& name) {
  static std::map<std::string, std::unique_ptr<CsgScene>> cache;
  auto found = cache.find(name);
  if (found != cache.end()) return *found->second;
  const bool small = Short();
  CsgScene scene;
  if (name == "ring_640x480")
    scene = small ? MakeRingScene(160, 120) : MakeRingScene(640, 480);
  else if (name == "ring_1920x1440")
    scene = small ? MakeRingScene(240, 180) : MakeRingScene(1920, 1440);
  else if (name == "spheres_20x20x5")
    scene = small ? SpheresScene(4, 4, 2, 160, 120) : SpheresScene(20, 20, 5, 640, 480);
  else if (name == "mesh_1m")
    scene = small ? MeshScene(20000, 160, 120) : MeshScene(1000000, 640, 480);
  else if (name == "alternating_8")
    scene = small ? AlternatingScene(8, 160, 120) : AlternatingScene(8, 640, 480);
  const char* folder = std::getenv("ORVANITE_WRITE_SCENES");
  if (folder != nullptr && *folder != '\0') WriteSceneFiles(scene, std::string(folder) + "/" + name);
  auto stored = std::make_unique<CsgScene>(std::move(scene));
  const CsgScene& result = *stored;
  cache[name] = std::move(stored);
  return result;
}

void PrepareWindow(const CsgScene& scene) {
  g_spanShadingMode = 2;
  g_rasterWindow = {scene.height - 1, 0, scene.width - 1, 0};
}

// A plain copy of the scene's triangles into arrays that stay allocated: what a build is measured
// against (its "vs_copy" counter), run first.
std::map<std::string, double> g_plainCopySeconds;

void BM_PlainCopy(benchmark::State& state, const char* name) {
  const CsgScene& scene = Scene(name);
  std::vector<std::vector<SceneTriangle>> copies(scene.nodes.size());
  for (auto _ : state) {
    for (size_t k = 0; k < scene.nodes.size(); ++k) copies[k] = scene.nodes[k].triangles;
    benchmark::DoNotOptimize(copies.data());
    benchmark::ClobberMemory();
  }
  state.counters["triangles"] = static_cast<double>(scene.TriangleCount());
}

void BM_Build(benchmark::State& state, const char* name) {
  const CsgScene& scene = Scene(name);
  PrepareWindow(scene);
  {
    // The copy's time per run, taken here so that both sides come from the same run.
    std::vector<std::vector<SceneTriangle>> copies(scene.nodes.size());
    double best = 1e30;
    for (int run = 0; run < 20; ++run) {
      const auto start = std::chrono::steady_clock::now();
      for (size_t k = 0; k < scene.nodes.size(); ++k) copies[k] = scene.nodes[k].triangles;
      benchmark::DoNotOptimize(copies.data());
      benchmark::ClobberMemory();
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    g_plainCopySeconds[name] = best;
  }
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CCsgNode* root = BuildSceneTree(scene);
    benchmark::DoNotOptimize(root);
    ReleaseRenderScene(root);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["triangles"] = static_cast<double>(scene.TriangleCount());
  if (state.iterations() > 0 && g_plainCopySeconds[name] > 0)
    state.counters["vs_copy"] = total / static_cast<double>(state.iterations()) / g_plainCopySeconds[name];
}

void BM_Scan(benchmark::State& state, const char* name) {
  const CsgScene& scene = Scene(name);
  PrepareWindow(scene);
  int64_t pixels = 0;
  int64_t crossings = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CCsgNode* root = BuildSceneTree(scene);
    state.ResumeTiming();
    crossings += ScanTree(root, scene.width, scene.height);
    pixels += static_cast<int64_t>(scene.width) * scene.height;
    state.PauseTiming();
    ReleaseRenderScene(root);
    state.ResumeTiming();
  }
  state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate);
  state.counters["crossings/pixel"] =
      pixels > 0 ? static_cast<double>(crossings) / static_cast<double>(pixels) : 0.0;
  state.counters["triangles"] = static_cast<double>(scene.TriangleCount());
}

void Register() {
  const char* names[] = {"ring_640x480", "ring_1920x1440", "spheres_20x20x5", "mesh_1m", "alternating_8"};
  for (const char* name : names) {
    benchmark::RegisterBenchmark((std::string("BM_PlainCopy/") + name).c_str(), BM_PlainCopy, name)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("BM_SpanBuild/") + name).c_str(), BM_Build, name)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_SpanScan/") + name).c_str(), BM_Scan, name)
        ->Unit(benchmark::kMillisecond);
  }
}

[[maybe_unused]] const int kRegistered = (Register(), 0);

}  // namespace
