// The cost of a fresh offscreen OpenGL context: create (context and framebuffer), clear, read the
// colour back, destroy. A Fast Shading frame paid this every time while it made its own context; the
// frames keep theirs now (view/opengl_shading.cpp), and pay it only for a new size or a lost context.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/gl_context.h"

namespace {

bool Short() {
  const char* s = std::getenv("ORVANITE_BENCH_SHORT");
  return s && *s == '1';
}

void BM_ContextPerFrame(benchmark::State& state) {
  const int w = Short() ? 64 : 800, h = Short() ? 48 : 600;
  Canvas canvas;
  {
    auto warm = OffscreenGLContext::Create(w, h);  // the display opens once, outside the timing
    if (!warm) {
      state.SkipWithError("no OpenGL");
      return;
    }
  }
  for (auto _ : state) {
    auto gl = OffscreenGLContext::Create(w, h);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->ReadColour(canvas);
    benchmark::DoNotOptimize(canvas.Data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("items = frames");
}

BENCHMARK(BM_ContextPerFrame)->Unit(benchmark::kMillisecond);

}  // namespace
