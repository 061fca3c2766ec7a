// Speed of the two mappings: Project Map of a picked curve of n points onto a 32 x 32 surface at
// levels 8 and onto a curve of about 4,000 evaluated points, and UV-Map of the same points onto both.
// n runs at 20,000 and 80,000 (4x the points should take at most about 5x the time); with
// ORVANITE_BENCH_SHORT=1 only 20,000.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/surface_object.h"
#include "tools/mapping/project_map.h"
#include "tools/mapping/uv_map.h"

namespace {

using bench_support::ShortRun;

// A design in a top view: the wavy target and a picked source of n points spread over it.
struct MappingScene {
  bench_support::ReadTarget design;
  CSceneObject* target = nullptr;
  CCurveObject* source = nullptr;
  std::vector<Vec3> sourcePoints;

  MappingScene(int n, bool surfaceTarget) {
    design.camera.worldToView = kIdentityMatrix;
    if (surfaceTarget) {
      auto s = std::make_unique<CSurfaceObject>();
      s->rows = s->cols = 32;
      s->SetPoints(32 * 32);
      for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j)
          s->points[i * 32 + j] = Vec3(-12.0f + 0.75f * i, -12.0f + 0.75f * j, std::sin(0.3f * i) * std::cos(0.2f * j));
      target = AddNewObject(std::move(s));
    } else {
      auto c = std::make_unique<CCurveObject>();
      c->SetPoints(500);
      for (int k = 0; k < 500; ++k) c->points[k] = Vec3(-12.0f + 0.048f * k, std::sin(0.05f * k), 0.0f);
      target = AddNewObject(std::move(c));
    }
    target->state = kStateShown;
    auto c = std::make_unique<CCurveObject>();
    c->SetPoints(n);
    // Scattered as the points of a text are, not on a lattice (whose columns would make the index's
    // leaves narrower at one size than at the other).
    uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int k = 0; k < n; ++k) {
      const float x = next(), y = next();
      c->points[k] = Vec3(-10.0f + 20.0f * x, -10.0f + 20.0f * y, 3.0f);
    }
    source = AddNewObject(std::move(c));
    sourcePoints.assign(source->points.begin(), source->points.end());
  }
  void Restore() {
    std::copy(sourcePoints.begin(), sourcePoints.end(), source->points.begin());
    source->axisFrame = kIdentityMatrix;
    design.model.ClearUndo();
  }
};

void Run(benchmark::State& state, bool surfaceTarget, bool uv) {
  const int n = static_cast<int>(state.range(0));
  MappingScene scene(n, surfaceTarget);
  g_uvDirection = -1;
  g_uvUniform = 1;
  for (auto _ : state) {
    if (uv) {
      UvMapPicked(scene.target);
    } else {
      ProjectMapApply(scene.target, 0, 1, Vec3(0, 0, 1), 0);
    }
    benchmark::DoNotOptimize(scene.source->points[0]);
    state.PauseTiming();
    scene.Restore();
    state.ResumeTiming();
  }
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(n) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_ProjectMapOntoSurface(benchmark::State& state) { Run(state, true, false); }
void BM_ProjectMapOntoCurve(benchmark::State& state) { Run(state, false, false); }
void BM_UvMapOntoSurface(benchmark::State& state) { Run(state, true, true); }
void BM_UvMapOntoCurve(benchmark::State& state) { Run(state, false, true); }

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(20000);
  if (!ShortRun()) b->Arg(80000);
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_ProjectMapOntoSurface)->Apply(Sizes);
BENCHMARK(BM_ProjectMapOntoCurve)->Apply(Sizes);
BENCHMARK(BM_UvMapOntoSurface)->Apply(Sizes);
BENCHMARK(BM_UvMapOntoCurve)->Apply(Sizes);
