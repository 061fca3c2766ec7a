// The benchmark design at any scale: `surfaces` nets of side x side control points at level 8, each
// 5 x 5 units with a random bump, and `curves` curves of 10 points, spread at random over the views'
// 50 x 67 units around the origin on layers 0 to 3 (hidden control points). At 200 nets of 6 x 6 and
// 50 curves it is the design the view benchmarks and picture tests draw (support/view_designs.h).
// A finer net is the same sheet more finely sampled: the bump is drawn on 6 x 6 points as there and
// taken between them bilinearly, so that a net of 50 x 50 is as smooth as a jeweller's, not a
// 2-unit jitter from each point to the next.
// Also the bound of a row (checked by support/bounded_main.cpp).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/surface_object.h"
#include "support/view_designs.h"

namespace bench_support {

// The row fails its program when it takes more than `ms` milliseconds of CPU time per iteration.
inline void SetBound(benchmark::State& state, double ms) { state.counters["bound_ms"] = ms; }
// A row whose asked bound its figure on a quiet machine meets with little room: the short run of the
// test script, which may share the machine with other work, checks half as much again.
inline void SetBoundWithRoomForLoad(benchmark::State& state, double askedMs) { SetBound(state, 1.5 * askedMs); }

// A bounded row runs for at least this long even in the short run (its own minimum time wins over
// --benchmark_min_time), so that its bound is checked on a mean of several iterations, not on one.
constexpr double kBoundedMinSeconds = 0.3;

// The design in the object list (emptied first); every net and curve as the last objects.
inline void BuildBenchmarkDesign(int surfaces, int side, int curves) {
  ResetObjectList();
  std::mt19937 random(11);
  std::uniform_real_distribution<float> place(-25.0f, 25.0f), bump(-1.0f, 1.0f);
  const float step = 5.0f / static_cast<float>(side - 1);
  std::vector<Vec3> net(static_cast<size_t>(side) * static_cast<size_t>(side));
  for (int s = 0; s < surfaces; ++s) {
    auto* surface = new CSurfaceObject();
    const float x0 = place(random), y0 = place(random), z0 = place(random);
    float bumps[6][6];
    for (auto& row : bumps)
      for (float& b : row) b = bump(random);
    // The bump at (u, v) of the 6 x 6 points, 0 to 5 each way.
    auto bumpAt = [&](float u, float v) {
      const int i = std::min(static_cast<int>(u), 4), j = std::min(static_cast<int>(v), 4);
      const float fu = u - static_cast<float>(i), fv = v - static_cast<float>(j);
      const float near = bumps[i][j] * (1.0f - fv) + bumps[i][j + 1] * fv;
      const float far = bumps[i + 1][j] * (1.0f - fv) + bumps[i + 1][j + 1] * fv;
      return near * (1.0f - fu) + far * fu;
    };
    for (int r = 0; r < side; ++r)
      for (int c = 0; c < side; ++c)
        net[static_cast<size_t>(r * side + c)] =
            Vec3(x0 + step * r, y0 + step * c, z0 + bumpAt(step * r, step * c));
    surface->SetPoints(static_cast<int64_t>(net.size()), net.data());
    surface->rows = side;
    surface->cols = side;
    surface->cvsHidden = 1;
    surface->layer = s % 4;
    Link(surface);
  }
  LinkDesignCurves(random, curves);
}

}  // namespace bench_support
