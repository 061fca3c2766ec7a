// Line drawing on a view-sized canvas, in lines per second: short lines inside the canvas (tool
// feedback, wire frames), long lines across it, and lines with end points far outside (zoomed views).
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/device_context.h"

namespace {

// Times MoveTo and LineTo pairs drawn through a DeviceContext on a Canvas. The BM_ functions
// choose only a coordinate range and a pen width; DrawLines makes the canvas, the pen and the list
// of lines before the timed loop, so one iteration is one pass over the whole list. Short()
// shrinks canvas and list together.
bool Short() {
  const char* s = std::getenv("ORVANITE_BENCH_SHORT");
  return s && *s == '1';
}

struct Line {
  int x0, y0, x1, y1;
};

// The fixed seed gives the same lines on every run, so figures can be compared; lo and hi are both
// included.
std::vector<Line> MakeLines(int count, int lo, int hi) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(lo, hi);
  std::vector<Line> lines(static_cast<size_t>(count));
  for (Line& l : lines) l = {coordinate(random), coordinate(random), coordinate(random), coordinate(random)};
  return lines;
}

void DrawLines(benchmark::State& state, int lo, int hi, int width) {
  const int w = Short() ? 160 : 1280, h = Short() ? 120 : 960;
  const int count = Short() ? 64 : 4096;
  const std::vector<Line> lines = MakeLines(count, lo, hi);
  Canvas canvas(w, h, 0);
  DeviceContext dc(&canvas);
  dc.SelectPen({0x00FFFFFF, width});
  for (auto _ : state) {
    for (const Line& l : lines) {
      dc.MoveTo(l.x0, l.y0);
      dc.LineTo(l.x1, l.y1);
    }
    benchmark::DoNotOptimize(canvas.Data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
  state.SetLabel("items = lines");
}

// 959 is the last row of the 960-pixel height, so x too stays within the left 960 of 1280 columns.
void BM_LinesInside(benchmark::State& state) { DrawLines(state, 0, Short() ? 119 : 959, 1); }
void BM_LinesPartlyOutside(benchmark::State& state) { DrawLines(state, -2000, 3000, 1); }
// The difference of two such coordinates can reach 4294967295, more than an int holds.
void BM_LinesHugeEndPoints(benchmark::State& state) { DrawLines(state, INT_MIN, INT_MAX, 1); }
void BM_WidePenLines(benchmark::State& state) { DrawLines(state, 0, Short() ? 119 : 959, 3); }

BENCHMARK(BM_LinesInside);
BENCHMARK(BM_LinesPartlyOutside);
BENCHMARK(BM_LinesHugeEndPoints);
BENCHMARK(BM_WidePenLines);

}  // namespace
