// The estimates and the NC samplers: the volume of a 998,000-facet sphere against numpy-stl's exact
// volume of the same mesh, the cutter offset of a 20 x 20 mm box, a ball cutter's whole program, and
// rotary sampling at 1 degree.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "exchange/facet_writer.h"
#include "manufacturing/estimates.h"
#include "manufacturing/height_sampling.h"
#include "manufacturing/nc_generator.h"
#include "model/facet_object.h"
#include "model/object_list.h"
#include "platform/program_state.h"
#include "render/csg_scene.h"

namespace {

void Link(CSceneObject* object) {
  object->next = nullptr;
  *g_appendCell = object;
  g_appendCell = &object->next;
}

std::vector<SceneTriangle> Sphere(int triangles) {
  const int rings = std::max(4, static_cast<int>(std::sqrt(static_cast<double>(triangles) / 4.0)));
  const int segments = std::max(4, triangles / (2 * rings));
  std::vector<SceneTriangle> t;
  AddSphere(t, Vec3(0, 0, 0), 10.0f, segments, rings);
  return t;
}

// numpy-stl's volume of the mesh, written as binary STL; NaN when it cannot be had.
double NumpyVolume(const std::vector<SceneTriangle>& mesh) {
  const std::string path = bench_support::ScratchFolder("estimates") + "/sphere.stl";
  g_currentFacetWriter = FacetWriterForFormat(1);
  if (!OpenFacetFile(path)) return NAN;
  g_currentFacetWriter->WriteHeader();
  for (const SceneTriangle& t : mesh)
    g_currentFacetWriter->WriteFacet(t.p[0].x, t.p[0].y, t.p[0].z, t.p[1].x, t.p[1].y, t.p[1].z, t.p[2].x, t.p[2].y,
                                     t.p[2].z);
  g_currentFacetWriter->WriteTrailer();
  if (!CloseFacetFile()) return NAN;
  const std::string out = bench_support::RunProgram(
      "/usr/bin/python3 -W ignore -c 'import sys; from stl import mesh; "
      "print(mesh.Mesh.from_file(sys.argv[1]).get_mass_properties()[0])' '" + path + "' 2>/dev/null");
  return out.empty() ? NAN : std::atof(out.c_str());
}

void BM_SolidsVolumeOfASphere(benchmark::State& state) {
  ResetProgramState();
  const std::vector<SceneTriangle> mesh = Sphere(bench_support::ShortRun() ? 20000 : 998000);
  const double exact = NumpyVolume(mesh);
  Link(NewFacetObject(mesh));
  float v = 0;
  for (auto _ : state) {
    v = SolidsVolume(0.05f, kEstimateVolume);
    benchmark::DoNotOptimize(v);
  }
  state.counters["facets"] = static_cast<double>(mesh.size());
  state.counters["relative_error"] = std::fabs(v - exact) / exact;
  ResetProgramState();
}
BENCHMARK(BM_SolidsVolumeOfASphere)->Unit(benchmark::kMillisecond);

void BM_BallCutterOffset(benchmark::State& state) {
  const float side = bench_support::ShortRun() ? 2.0f : 20.0f, step = 0.02f;
  const int32_t n = static_cast<int32_t>(side / step + 1.5f);
  for (auto _ : state) {
    state.PauseTiming();
    ZMap& z = g_zMap;
    z = ZMap();
    z.cols = z.rowStride = z.rows = z.rowsSampled = n;
    z.xStep = z.yStep = step;
    z.heights.assign(static_cast<size_t>(n) * static_cast<size_t>(n), -2.0f);
    for (int32_t r = n / 4; r < 3 * n / 4; ++r)
      for (int32_t c = n / 4; c < 3 * n / 4; ++c) z.heights[static_cast<size_t>(r) * n + c] = 0.0f;
    state.ResumeTiming();
    OffsetZMapForTool(kCutterBallPoint, 0.5f, 0.0f, 0.0f, 0.0f);
    benchmark::DoNotOptimize(z.heights.data());
  }
  state.counters["cells_per_second"] =
      benchmark::Counter(static_cast<double>(n) * n, benchmark::Counter::kIsIterationInvariantRate);
  g_zMap = ZMap();
}
BENCHMARK(BM_BallCutterOffset)->Unit(benchmark::kMillisecond);

// A whole fine pass of a ball of radius 0.5 over a 10 x 10 x 3 block, the box 2 mm wider,
// at the step of the argument in micrometres: the offset takes the heights under the whole ball at a
// finer sampling and keeps the straight moves clear of the part.
void BM_BallCutterProgram(benchmark::State& state) {
  ResetProgramState();
  std::vector<SceneTriangle> block;
  AddBox(block, Vec3(0, 0, 0), Vec3(10, 10, 3));
  Link(NewFacetObject(block));
  NcParameters p;
  p.x1 = p.y1 = -1, p.x2 = p.y2 = bench_support::ShortRun() ? 2 : 11, p.z1 = -0.5f, p.z2 = 3.5f;
  p.xStep = p.yStep = static_cast<float>(state.range(0)) * 1e-3f;
  p.rough = false;
  p.cutter = kCutterBallPoint;
  p.cutterRadius = 0.5f;
  for (auto _ : state) {
    std::FILE* f = std::tmpfile();
    benchmark::DoNotOptimize(GenerateNcProgram(p, f));
    std::fclose(f);
  }
  int32_t cols = 0, rows = 0;
  NcGridCounts(p, cols, rows);
  state.counters["points"] = static_cast<double>(cols) * rows;
  ResetProgramState();
}
BENCHMARK(BM_BallCutterProgram)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_RotarySamplingAtOneDegree(benchmark::State& state) {
  ResetProgramState();
  std::vector<SceneTriangle> band;
  AddRingBand(band, 8.0f, 9.5f, -1.0f, 1.0f, 96);
  for (SceneTriangle& t : band)
    for (Vec3& p : t.p) p = Vec3(p.x, p.z, -p.y);
  Link(NewFacetObject(band));
  const std::string path = bench_support::ScratchFolder("estimates") + "/rotary.stl";
  const float r = bench_support::ShortRun() ? 0.2f : 0.05f;
  for (auto _ : state) benchmark::DoNotOptimize(OneSideStlRotary(path, r, 1.0f, 1));
  ResetProgramState();
}
BENCHMARK(BM_RotarySamplingAtOneDegree)->Unit(benchmark::kMillisecond);

}  // namespace
