// Speed of IGES out and in: 500 surfaces of 40 x 40 control points written to a file and read back,
// reported as lines a second each way (the goal is 300,000 at least).
// ORVANITE_BENCH_SHORT=1 uses 20 surfaces.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "exchange/iges_reader.h"
#include "exchange/iges_writer.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/surface_object.h"
#include "tools/kit/current_view.h"
#include "view/view_camera.h"

namespace {

// Times WriteIgesFile and ReadIgesFile on the same wavy surfaces and reports lines of the file per
// second. BenchDesign supplies the model, the current camera and the object list that both work
// on. The read row writes its own file first, so it does not depend on the write row having run.
// Lines are counted outside the timed loops.
constexpr int kNetSize = 40;

using bench_support::ShortRun;

int SurfaceCount() { return ShortRun() ? 20 : 500; }

std::string BenchFile() {
  static const std::string path = bench_support::ScratchFolder("iges") + "/surfaces.igs";
  return path;
}

// The design of the run, shown in a current view.
struct BenchDesign {
  // Declared before the camera so that it is destroyed after it: the camera keeps a pointer to
  // this model.
  CSceneModel model;
  CViewCamera camera;
  BenchDesign() {
    camera.model = &model;
    SetCurrentCamera(&camera);
  }
  // The model is emptied while its camera is still current, and the global pointer is cleared
  // before the camera goes away. It becomes null, not the previous camera, so two designs must not
  // overlap.
  ~BenchDesign() {
    model.NewModel();
    SetCurrentCamera(nullptr);
    ResetObjectList();
  }
  void AddSurfaces(int count) {
    for (int s = 0; s < count; ++s) {
      CSurfaceObject* surface = new CSurfaceObject();
      // Makes room for 1,600 points before the loop below fills them row by row.
      surface->SetPoints(kNetSize * kNetSize);
      surface->rows = surface->cols = kNetSize;
      for (int r = 0; r < kNetSize; ++r)
        for (int c = 0; c < kNetSize; ++c)
          surface->points[r * kNetSize + c] = Vec3(r + 0.01f * s, c - 0.02f * s, std::sin(0.3f * r + 0.2f * c + s));
      AddObject(surface, 1);
    }
  }
};

// A file that cannot be opened counts as 0 lines, and a last line without a newline is not
// counted.
int64_t CountLines(const std::string& path) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  int64_t lines = 0;
  for (int c; in && (c = getc_unlocked(in)) != EOF;) lines += c == '\n';
  if (in) std::fclose(in);
  return lines;
}

void BM_WriteIges(benchmark::State& state) {
  BenchDesign design;
  design.AddSurfaces(SurfaceCount());
  for (auto _ : state) {
    if (!WriteIgesFile(g_objectListHead, BenchFile())) state.SkipWithError("the file could not be written");
  }
  const int64_t lines = CountLines(BenchFile());
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(lines) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteIges)->Unit(benchmark::kMillisecond);

void BM_ReadIges(benchmark::State& state) {
  {
    // This design must end before the next begins: its destructor empties the list and clears the
    // current camera.
    BenchDesign design;
    design.AddSurfaces(SurfaceCount());
    if (!WriteIgesFile(g_objectListHead, BenchFile())) state.SkipWithError("the file could not be written");
  }
  const int64_t lines = CountLines(BenchFile());
  BenchDesign design;
  for (auto _ : state) {
    state.PauseTiming();
    // Emptying before the read, not after it, leaves the last pass's surfaces in the list for the
    // check below.
    design.model.NewModel();
    state.ResumeTiming();
    ReadIgesFile(BenchFile());
  }
  int surfaces = 0;
  for (CSceneObject* o = g_objectListHead; o; o = o->next) ++surfaces;
  if (surfaces != SurfaceCount()) state.SkipWithError("not every surface was read back");
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(lines) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadIges)->Unit(benchmark::kMillisecond);

}  // namespace
