// Speed of DXF in and out: the import of 200,000 3DFACEs on one layer (a lattice of 400 x 250 quads
// as triangles), also with one far outlier vertex, which puts all the others into one welding cell;
// and the 3DFace export of 200 surfaces at level 8. The counters faces/s are to stay above 200,000 for
// the import and 300,000 for the export.
// ORVANITE_BENCH_SHORT=1 uses 10,000 faces and 20 surfaces.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench_support.h"
#include "exchange/dxf_reader.h"
#include "exchange/dxf_writer.h"
#include "model/facet_object.h"
#include "model/object_list.h"

namespace {

using bench_support::ShortRun;

std::string Folder() {
  static const std::string folder = bench_support::ScratchFolder("dxf");
  return folder;
}

void Corner(std::FILE* out, int k, double x, double y, double z) {
  std::fprintf(out, "%d\r\n%8.3f\r\n%d\r\n%8.3f\r\n%d\r\n%8.3f\r\n", 10 + k, x, 20 + k, y, 30 + k, z);
}

// A file of triangular 3DFACEs on layer "1" over a wavy lattice, in the layout our writer uses.
std::string WriteFaceFile(int faces, bool outlier) {
  const std::string path = Folder() + (outlier ? "/faces-outlier.dxf" : "/faces.dxf");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fputs("0\r\nSECTION\r\n2\r\nENTITIES\r\n", out);
  const int columns = ShortRun() ? 100 : 400;
  auto z = [](int i, int j) { return std::sin(0.05 * i) * std::cos(0.07 * j); };
  for (int f = 0; f < faces; ++f) {
    const int quad = f / 2, i = quad % columns, j = quad / columns;
    const double p[4][3] = {{i * 0.1, j * 0.1, z(i, j)}, {(i + 1) * 0.1, j * 0.1, z(i + 1, j)},
                            {(i + 1) * 0.1, (j + 1) * 0.1, z(i + 1, j + 1)}, {i * 0.1, (j + 1) * 0.1, z(i, j + 1)}};
    static const int kTriangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    const int* corners = kTriangles[f % 2];
    std::fputs("0\r\n3DFACE\r\n8\r\n1\r\n", out);
    for (int k = 0; k < 4; ++k) {
      const double* c = p[corners[k < 3 ? k : 2]];
      if (outlier && f == faces / 2 && k == 0) Corner(out, k, 1e6, -1e6, 1e6);
      else Corner(out, k, c[0], c[1], c[2]);
    }
  }
  std::fputs("0\r\nENDSEC\r\n0\r\nEOF\r\n", out);
  std::fclose(out);
  return path;
}

void Import(benchmark::State& state, bool outlier) {
  const int faces = ShortRun() ? 10000 : 200000;
  const std::string path = WriteFaceFile(faces, outlier);
  bench_support::ReadTarget target;
  int64_t read = 0;
  for (auto _ : state) {
    ReadDxfFile(path);
    state.PauseTiming();
    if (g_objectListHead) read += static_cast<CFacetObject*>(g_objectListHead)->faceCount;
    target.model.NewModel();
    state.ResumeTiming();
  }
  if (read != faces * static_cast<int64_t>(state.iterations())) state.SkipWithError("faces went missing");
  state.counters["faces/s"] = benchmark::Counter(static_cast<double>(read), benchmark::Counter::kIsRate);
}

void BM_ImportDxf3DFaces(benchmark::State& state) { Import(state, false); }
void BM_ImportDxf3DFacesWithFarOutlier(benchmark::State& state) { Import(state, true); }

// 200 surfaces of 6 x 6 control points at level 8, side by side: 2 x 24 x 24 triangles each, and
// their caps.
void BM_ExportDxf3DFaceSurfaces(benchmark::State& state) {
  const int count = ShortRun() ? 20 : 200;
  CSceneObject* head = bench_support::NewSurfaceRow(count);
  const std::string path = Folder() + "/surfaces.dxf";
  for (auto _ : state)
    if (!WriteDxf3DFace(head, path)) state.SkipWithError("export failed");
  // Every 3DFACE entity of the file is one face.
  int64_t faces = 0;
  if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
    char line[256];
    while (std::fgets(line, sizeof line, in))
      if (std::strcmp(line, "3DFACE\r\n") == 0) ++faces;
    std::fclose(in);
  }
  state.counters["faces/s"] =
      benchmark::Counter(static_cast<double>(faces * state.iterations()), benchmark::Counter::kIsRate);
  DeleteObjectsUpToState(&head, 0x7FFFFFFF);
}

}  // namespace

BENCHMARK(BM_ImportDxf3DFaces)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportDxf3DFacesWithFarOutlier)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportDxf3DFaceSurfaces)->Unit(benchmark::kMillisecond)->UseRealTime();
