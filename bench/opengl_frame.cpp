// One Fast Shading frame of a 1024 x 768 3-D view, as the view renderer draws it: the context made,
// the design drawn with OpenGL, the colour (and with the read-back the depth) read into the view.
// Designs: the sample ring, and the 200 surfaces and 50 curves of the wire-frame benchmark; and that
// design at a jeweller's scale (BM_DesignFrameAtScale, arguments nets and points a side: 200 nets of
// 20 x 20 and of 50 x 50, 2000 of 6 x 6), where Mesa's software rasteriser takes most of the frame
// (reported without a bound; the short run draws a tenth of the nets).
//
// BM_OwnPartAtScale times the program's own part of such a frame alone: the walk over the objects
// with their kept meshes and the calls that hand the meshes over, with the meshes going to a sink in
// OpenGL's place (the frame's other calls are state changes), so Mesa's vertex and rasteriser work is
// left out; `triangles` counts what the sink was given. Bounded at 3 ms at 200 nets of 20 x 20 (at
// 50 x 50 the exact meshes pass the kept-tessellation limit, and what is past it is made every frame).
// BM_DragFrameAtScale is a whole frame of a TAB turn (the view turned by a degree a frame, the
// dragging flag up), whose surfaces come from a drag's coarse meshes. Asked to stay under 100 ms at
// 200 nets of 20 x 20 (about 75 ms here), checked with room for load; at 50 x 50 the coarse meshes are at level 1 already, a quad per span of the net.
//
// Counters (milliseconds per frame, measured apart from the frame on the same view): `context` is a
// bare frame on a context kept from frame to frame (made current, cleared, read back), as the frames
// keep theirs; `tessellation` the grids and lattices of every surface made afresh, which a frame pays
// only for the surfaces that changed since the last one (all of them on the first); `gl` what is left
// of the frame after `context`: the drawing.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "kernel/bspline.h"
#include "kernel/surface.h"
#include "model/document_file.h"
#include "model/gem_library.h"
#include "model/scene_model.h"
#include "model/type_registry.h"
#include "platform/gl_context.h"
#include "platform/program_state.h"
#include "tools/kit/current_view.h"
#include "view/draw_caches.h"
#include "view/draw_context.h"
#include "view/opengl_shading.h"
#include "view/view_renderer.h"
#include "support/view_designs.h"
#include "benchmark_design.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A bare frame's own cost on a kept context: made current, a clear and the colour read back.
double ContextMilliseconds(OffscreenGLContext& gl) {
  Canvas canvas;
  const Clock::time_point start = Clock::now();
  gl.MakeCurrent();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.ReadColour(canvas);
  return Milliseconds(Clock::now() - start);
}

// The tessellation the frame does for every surface in the list.
double TessellationMilliseconds() {
  const Clock::time_point start = Clock::now();
  CSceneObject* cursor = nullptr;
  while (CSceneObject* object = NextObject(&cursor, -1, kTypeSurface)) {
    auto* s = dynamic_cast<CSurfaceObject*>(object);
    if (!s || s->rows < 2 || s->cols < 2) continue;
    std::unique_ptr<Vec3[]> grid, points, du, dv;
    int32_t nR = 0, nC = 0, rows = 0, cols = 0;
    BuildSurfaceGrid(s->points.data(), s->rows, s->cols, s->uStartFree, s->uEndFree, s->uClosed, s->vStartFree,
                     s->vEndFree, s->vClosed, grid, nR, nC);
    TessellateSurface(BsplineBasis, grid.get(), nR, nC, points, du, dv, rows, cols,
                      ShadedSurfaceLevel(s->uLevel, s->rows), ShadedSurfaceLevel(s->vLevel, s->cols), true);
    benchmark::DoNotOptimize(points.get());
  }
  return Milliseconds(Clock::now() - start);
}

// The frame's size: 1024 x 768, a quarter of it each way in the short run.
int FrameWidth() { return Short() ? 256 : 1024; }
int FrameHeight() { return Short() ? 192 : 768; }

// A view of the frame's size in Fast Shading over what the object list holds, the drawing target.
std::unique_ptr<COrvaView> ShadedView() {
  auto view = MakeView(0, FrameWidth(), FrameHeight());
  view->renderMode = 100;
  ResizeDepthBuffer(view->depthBuffer, FrameWidth(), FrameHeight());
  SetDrawView(view.get());
  view->MakeCurrent();
  return view;
}

// The benchmark design of that many nets (a tenth in the short run) shown in a view of the frame's size
// in Fast Shading, the view the drawing target.
std::unique_ptr<COrvaView> ShadedDesignView(int nets, int side) {
  ResetProgramState();
  RegisterObjectFactories();
  bench_support::BuildBenchmarkDesign(Short() ? nets / 10 : nets, side, (Short() ? nets / 10 : nets) / 4);
  return ShadedView();
}

void EndShadedDesignView(std::unique_ptr<COrvaView>& view) {
  SetDrawView(nullptr);
  view.reset();
  ResetProgramState();
}

size_t g_sunkTriangles = 0;
void CountMesh(const KeptShadedMesh& mesh) { g_sunkTriangles += mesh.triangles.size() / 3; }

void BM_OwnPartAtScale(benchmark::State& state) {
  const int nets = static_cast<int>(state.range(0));
  CSceneModel model;
  auto view = ShadedDesignView(nets, static_cast<int>(state.range(1)));
  // The first frame makes and keeps every mesh, as any frame after a change does for what changed.
  view->ApplyProjection();
  DrawView();
  std::unique_ptr<OffscreenGLContext> gl = OffscreenGLContext::Create(view->viewport[2], view->viewport[3]);
  if (!gl) {
    state.SkipWithError("no OpenGL");
    return;
  }
  SetShadedMeshSinkForBenchmarks(CountMesh);
  for (auto _ : state) {
    g_sunkTriangles = 0;
    view->ApplyProjection();
    DrawShadedObjectsGL();
  }
  SetShadedMeshSinkForBenchmarks(nullptr);
  state.counters["triangles"] = static_cast<double>(g_sunkTriangles);
  if (nets == 200 && state.range(1) == 20) bench_support::SetBound(state, 3.0);
  gl.reset();
  EndShadedDesignView(view);
}

void BM_DragFrameAtScale(benchmark::State& state) {
  const int nets = static_cast<int>(state.range(0));
  CSceneModel model;
  auto view = ShadedDesignView(nets, static_cast<int>(state.range(1)));
  g_drawContext.dragging = kDragRunning;
  view->ApplyProjection();
  DrawView();  // the drag's first frame makes the coarse meshes
  for (auto _ : state) {
    view->RotateDegrees(1.0f, 1);
    view->ApplyProjection();
    DrawView();
    benchmark::DoNotOptimize(view->GetCanvas()->Data());
  }
  g_drawContext.dragging = 0;
  if (nets == 200 && state.range(1) == 20) bench_support::SetBoundWithRoomForLoad(state, 100.0);
  EndShadedDesignView(view);
}

// scaleNets > 0: the benchmark design of that many nets of scaleSide points a side.
void ShadedFrame(benchmark::State& state, bool ring, bool readback, int scaleNets = 0, int scaleSide = 0) {
  ResetProgramState();
  RegisterObjectFactories();
  CSceneModel model;
  if (ring) {
    SetGemLibraryPath(ORVANITE_BENCH_SOURCE_DIR "/../data/gemlib");
    OpenModel(model, ORVANITE_BENCH_SOURCE_DIR "/../data/samples/ring.ozd");
  } else if (scaleNets > 0) {
    const int nets = Short() ? scaleNets / 10 : scaleNets;
    bench_support::BuildBenchmarkDesign(nets, scaleSide, nets / 4);
  } else {
    BuildDesign(Short() ? 20 : 200, Short() ? 5 : 50);
  }
  auto view = ShadedView();
  g_depthReadback = readback ? 1 : 0;
  std::unique_ptr<OffscreenGLContext> bare = OffscreenGLContext::Create(FrameWidth(), FrameHeight());
  if (!bare) {
    state.SkipWithError("no OpenGL");
    return;
  }
  double context = 0, tessellation = 0, total = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    view->ApplyProjection();
    DrawView();
    total += Milliseconds(Clock::now() - start);
    state.PauseTiming();
    context += ContextMilliseconds(*bare);
    tessellation += TessellationMilliseconds();
    state.ResumeTiming();
    benchmark::DoNotOptimize(view->GetCanvas()->Data());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["context"] = context / n;
  state.counters["tessellation"] = tessellation / n;
  state.counters["gl"] = (total - context) / n;
  g_depthReadback = 0;
  bare.reset();
  SetDrawView(nullptr);
  view.reset();
  ResetProgramState();
}

void BM_RingFrame(benchmark::State& state) { ShadedFrame(state, true, false); }
void BM_DesignFrame(benchmark::State& state) { ShadedFrame(state, false, false); }
void BM_DesignFrameWithDepth(benchmark::State& state) { ShadedFrame(state, false, true); }
void BM_DesignFrameAtScale(benchmark::State& state) {
  ShadedFrame(state, false, false, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

BENCHMARK(BM_RingFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignFrameWithDepth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignFrameAtScale)
    ->ArgNames({"nets", "side"})
    ->Args({200, 20})
    ->Args({200, 50})
    ->Args({2000, 6})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnPartAtScale)
    ->ArgNames({"nets", "side"})
    ->Args({200, 20})
    ->Args({200, 50})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench_support::kBoundedMinSeconds);
BENCHMARK(BM_DragFrameAtScale)
    ->ArgNames({"nets", "side"})
    ->Args({200, 20})
    ->Args({200, 50})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench_support::kBoundedMinSeconds);

}  // namespace
