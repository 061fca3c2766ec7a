// Divide both by 10 of a 40 x 40 net (at most 50 ms), Offset Surface of a 200 x 200 net (at most 20
// ms), and Offset of a 200 x 200 net whose rows each repeat one point, where every neighbour search
// runs the whole row (reported), in a 1024 x 768 top view.
//
// At larger sizes (argument the net's side; the short run runs these too): Divide both by 10 of a
// 126 x 126 net (10.2 times the 40 x 40 net's output points) and Offset of a 632 x 632 net of
// repeated row points (10 times the 200 x 200 net's points), each bounded at about three times its
// smaller net's time grown linearly, which leaves room for a loaded machine but not for a growth
// faster than the output.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/surface_object.h"
#include "tools/kit/current_view.h"
#include "tools/surfaces/offset_surface.h"
#include "tools/surfaces/surface_divide.h"
#include "top_view_design.h"
#include "view/draw_context.h"
#include "view/orva_view.h"
#include "benchmark_design.h"

namespace {

// The bounds at the larger sizes (see above).
constexpr double kDivideBoundMs = 20.0;
constexpr double kOffsetBoundMs = 20.0;

// A top view of its own model with one picked surface.
struct BenchDesign : bench_support::TopViewDesign {
  // The design emptied and one picked surface of the net added.
  void Start(int rows, int cols, const std::vector<Vec3>& net) {
    model.NewModel();
    ResetObjectList();
    auto s = std::make_unique<CSurfaceObject>();
    s->rows = rows;
    s->cols = cols;
    s->SetPoints(int64_t{rows} * cols, net.data());
    AddNewObject(std::move(s));
  }
};

// A wavy sheet, or with `repeatRows` each row one point repeated.
std::vector<Vec3> Net(int rows, int cols, bool repeatRows) {
  std::vector<Vec3> net;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const float fj = repeatRows ? 0.0f : 0.1f * float(j);
      net.emplace_back(0.1f * float(i), fj, 0.2f * std::sin(0.3f * float(i)) * std::cos(0.4f * fj));
    }
  return net;
}

void BM_DivideBothByTenA40By40Net(benchmark::State& state) {
  BenchDesign design;
  const std::vector<Vec3> net = Net(40, 40, false);
  for (auto _ : state) {
    state.PauseTiming();
    design.Start(40, 40, net);
    state.ResumeTiming();
    DivideSurfaces(10, kDivideBoth);
  }
}

void OffsetOf(benchmark::State& state, bool repeatRows) {
  BenchDesign design;
  const std::vector<Vec3> net = Net(200, 200, repeatRows);
  for (auto _ : state) {
    state.PauseTiming();
    design.Start(200, 200, net);
    state.ResumeTiming();
    OffsetSurfaces(1.0f, 1);
  }
}

void BM_OffsetA200By200Net(benchmark::State& state) { OffsetOf(state, false); }

void BM_DivideBothByTen(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  BenchDesign design;
  const std::vector<Vec3> net = Net(side, side, false);
  design.Start(side, side, net);
  DivideSurfaces(10, kDivideBoth);  // once untimed, as a command run before
  for (auto _ : state) {
    state.PauseTiming();
    design.Start(side, side, net);
    state.ResumeTiming();
    DivideSurfaces(10, kDivideBoth);
  }
  bench_support::SetBound(state, kDivideBoundMs);
}

void BM_OffsetOfRepeatedRowPoints(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  BenchDesign design;
  const std::vector<Vec3> net = Net(side, side, true);
  design.Start(side, side, net);
  OffsetSurfaces(1.0f, 1);  // once untimed, as a command run before
  for (auto _ : state) {
    state.PauseTiming();
    design.Start(side, side, net);
    state.ResumeTiming();
    OffsetSurfaces(1.0f, 1);
  }
  bench_support::SetBound(state, kOffsetBoundMs);
}
void BM_OffsetA200By200NetOfRepeatedRowPoints(benchmark::State& state) { OffsetOf(state, true); }

}  // namespace

BENCHMARK(BM_DivideBothByTenA40By40Net)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetA200By200Net)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetA200By200NetOfRepeatedRowPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DivideBothByTen)->ArgName("side")->Arg(126)->Unit(benchmark::kMillisecond)
    ->MinTime(bench_support::kBoundedMinSeconds);
BENCHMARK(BM_OffsetOfRepeatedRowPoints)->ArgName("side")->Arg(632)->Unit(benchmark::kMillisecond)
    ->MinTime(bench_support::kBoundedMinSeconds);
