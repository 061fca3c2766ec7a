// Slicing speed: the 998,000-facet sphere read from binary STL and sliced at 0.05 mm with 0.0254 mm
// cells (400 layers) against slic3r's slicing of the same file, the ring scene's rows, and slices
// back to a capped mesh. ORVANITE_BENCH_SHORT=1 makes the inputs small.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "exchange/stl_export.h"
#include "exchange/stl_reader.h"
#include "manufacturing/slc_mesh.h"
#include "manufacturing/slicing.h"
#include "model/facet_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "platform/process.h"
#include "render/csg_scene.h"
#include "render/span_csg.h"
#include "tools/kit/current_view.h"
#include "view/view_camera.h"

namespace {

using bench_support::ReadTarget;
using bench_support::ShortRun;

std::string Folder() {
  static const std::string folder = bench_support::ScratchFolder("slicing");
  return folder;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The sphere of radius 10 (998,000 facets, none of zero area), written once as binary STL.
std::string SphereFile() {
  const std::string path = Folder() + "/sphere.stl";
  if (!std::filesystem::exists(path)) {
    std::vector<SceneTriangle> t;
    if (ShortRun()) AddSphere(t, Vec3(0, 0, 0), 10.0f, 100, 50);
    else AddSphere(t, Vec3(0, 0, 0), 10.0f, 1000, 500);
    CFacetObject* mesh = NewFacetObject(t);
    WriteStlBinary(mesh, path);
    mesh->Destroy(1);
  }
  return path;
}

// slic3r's wall time for slicing the file into SVG layers, or a negative value without slic3r.
double Slic3rSeconds(const std::string& stl) {
  static const bool present = std::system("command -v slic3r >/dev/null 2>&1") == 0;
  if (!present) return -1;
  const auto start = std::chrono::steady_clock::now();
  const int status = RunProgram("slic3r", {"--no-gui", "--export-svg", "--layer-height", "0.05", "--first-layer-height",
                                           "0.05", "-o", Folder() + "/slic3r.svg", stl});
  return status == 0 ? Seconds(start) : -1;
}

void BM_SliceSphereAgainstSlic3r(benchmark::State& state) {
  const std::string stl = SphereFile();
  const double slic3r = Slic3rSeconds(stl);
  const std::string slc = Folder() + "/sphere.slc";
  double ours = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ReadTarget target;
    ReadStlFile(stl);
    const int result = SliceToSlcFile(slc, 0, 0.05f, 0.0254f, 1, 1, 1, 1, 1, 0, 0, 0);
    benchmark::DoNotOptimize(result);
    ours += Seconds(start);
    ++runs;
  }
  state.counters["ours_s"] = ours / static_cast<double>(runs);
  state.counters["slic3r_s"] = slic3r;
  if (slic3r > 0) state.counters["ours_over_slic3r"] = ours / static_cast<double>(runs) / slic3r;
}
BENCHMARK(BM_SliceSphereAgainstSlic3r)->Unit(benchmark::kSecond)->Iterations(1);

// The ring scene (band, holes, stones) at 0.0254 mm cells and 0.025 mm layers.
void BM_SliceRingRows(benchmark::State& state) {
  CsgScene ring = MakeRingScene(64, 64);
  Vec3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
  for (const CsgScene::Node& n : ring.nodes)
    for (const SceneTriangle& t : n.triangles)
      for (const Vec3& p : t.p) {
        lo = Vec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
      }
  SliceParameters p;
  p.thickness = ShortRun() ? 0.25f : 0.025f;
  p.resolution = ShortRun() ? 0.254f : 0.0254f;
  const SliceGrid grid = MakeSliceGrid(lo, hi, p);
  ring.view = grid.matrix;
  const std::string slc = Folder() + "/ring.slc";
  int64_t rows = 0;
  for (auto _ : state) {
    std::FILE* file = std::fopen(slc.c_str(), "wb+");
    g_spanShadingMode = 2;
    g_rasterWindow = {grid.rows - 1, 0, grid.columns - 1, 0};
    CCsgNode* scene = BuildSceneTree(ring);
    SliceSceneIntoFile(scene, file, grid, p);
    ReleaseRenderScene(scene);
    FreeContourPointBlocks();
    std::fclose(file);
    rows += grid.rows;
  }
  state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SliceRingRows)->Unit(benchmark::kMillisecond);

// The sphere's slices back to a capped binary STL.
void BM_SlicesToCappedMesh(benchmark::State& state) {
  const std::string slc = Folder() + "/mesh.slc";
  {
    ReadTarget target;
    ReadStlFile(SphereFile());
    SliceToSlcFile(slc, 0, 0.05f, ShortRun() ? 0.1f : 0.0254f, 1, 1, 1, 1, 1, 0, 0, 0);
  }
  int64_t layers = 0;
  for (auto _ : state) {
    ConvertSlcToMesh(slc, Folder() + "/mesh.stl", 1, 1, 0);
    layers += 400;
  }
  state.counters["layers_per_s"] = benchmark::Counter(static_cast<double>(layers), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SlicesToCappedMesh)->Unit(benchmark::kMillisecond);


// One layer of a 16,000-point round ring (a damaged file puts one vertex at +inf, one count away in a
// real file) to a capped mesh: both in time linear in the ring, well under 50 ms.
void BM_LongRingToCappedMesh(benchmark::State& state) {
  const bool damaged = state.range(0) != 0;
  const uint32_t n = 16000;
  std::vector<uint8_t> f;
  auto put = [&f](const void* v) { f.insert(f.end(), static_cast<const uint8_t*>(v), static_cast<const uint8_t*>(v) + 4); };
  auto putF = [&put](float v) { put(&v); };
  auto putU = [&put](uint32_t v) { put(&v); };
  const std::string header = "-SLCVER 2.0 -UNIT MM\r\n\x1a";
  f.assign(header.begin(), header.end());
  f.insert(f.end(), 256, ' ');
  f.push_back(1);
  for (float v : {0.0f, 0.1f, 0.0f, 0.0f}) putF(v);
  putF(0.0f);
  putU(1);
  putU(n + 1);
  putU(0);
  for (uint32_t k = 0; k <= n; ++k) {
    const double a = 2 * M_PI * (k % n) / n;
    putF(damaged && k == n / 2 ? INFINITY : static_cast<float>(10 * std::cos(a)));
    putF(static_cast<float>(10 * std::sin(a)));
  }
  putF(0.1f);
  putU(0xFFFFFFFFu);
  const std::string slc = Folder() + (damaged ? "/ring_inf.slc" : "/ring.slc");
  FILE* out = std::fopen(slc.c_str(), "wb");
  std::fwrite(f.data(), 1, f.size(), out);
  std::fclose(out);
  for (auto _ : state) ConvertSlcToMesh(slc, Folder() + "/ring.stl", 1, 1, 0);
  state.SetLabel(damaged ? "one vertex at +inf" : "all vertices finite");
}
BENCHMARK(BM_LongRingToCappedMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
