// Speed of STL in and out on a mesh of 1,000,000 triangles (a sphere lattice of 1000 x 500 quads), and
// the ratio to admesh on the same files: reading (read, weld, mesh) against "admesh --exact", which
// also matches corners; the binary read also against read() of the file's bytes and against numpy-stl
// (its whole run, as admesh's, and its Mesh.from_file alone); exporting against admesh's own write (the
// write less a run without it); one far outlier against the plain read; and the export of 200
// surfaces at level 8.
// ORVANITE_BENCH_SHORT=1 uses 10,000 triangles.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "exchange/stl_export.h"
#include "exchange/stl_reader.h"
#include "exchange/weld_vertices.h"
#include "model/facet_object.h"
#include "model/object_list.h"

namespace {

using bench_support::ShortRun;

std::string Folder() {
  static const std::string folder = bench_support::ScratchFolder("stl");
  return folder;
}

// The sphere lattice: columns around, rows from pole to pole; 2 triangles per quad.
CFacetObject* NewSphereLattice(int columns, int rows, bool outlier) {
  CFacetObject* mesh = new CFacetObject();
  const int points = columns * (rows + 1);
  mesh->SetPoints(points, nullptr, nullptr);
  for (int r = 0; r <= rows; ++r) {
    const double polar = M_PI * r / rows;
    for (int c = 0; c < columns; ++c) {
      const double around = 2 * M_PI * c / columns;
      mesh->points[r * columns + c] = Vec3(static_cast<float>(10 * std::sin(polar) * std::cos(around)),
                                           static_cast<float>(10 * std::sin(polar) * std::sin(around)),
                                           static_cast<float>(10 * std::cos(polar)));
    }
  }
  if (outlier) mesh->points[points / 2] = Vec3(1e6f, -1e6f, 1e6f);
  const int faces = 2 * columns * rows;
  int32_t* sizes = new int32_t[static_cast<size_t>(faces)];
  int32_t* corners = new int32_t[static_cast<size_t>(faces) * 3];
  int f = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const int a = r * columns + c, b = r * columns + (c + 1) % columns;
      const int d = a + columns, e = b + columns;
      const int tri[2][3] = {{a, d, e}, {a, e, b}};
      for (const auto& t : tri) {
        sizes[f] = 3;
        for (int k = 0; k < 3; ++k) corners[3 * f + k] = t[k];
        ++f;
      }
    }
  }
  mesh->SetFaces(faces, sizes, corners);
  return mesh;
}

struct Lattice {
  int columns, rows;
  int64_t Triangles() const { return int64_t{2} * columns * rows; }
};

Lattice Size() { return ShortRun() ? Lattice{100, 50} : Lattice{1000, 500}; }

// The test files, written once by our own export.
std::string File(const std::string& name, bool binary, bool outlier) {
  const std::string path = Folder() + "/" + name;
  if (!std::filesystem::exists(path)) {
    const Lattice size = Size();
    CFacetObject* mesh = NewSphereLattice(size.columns, size.rows, outlier);
    if (binary) WriteStlBinary(mesh, path);
    else WriteStlAscii(mesh, path);
    mesh->Destroy(1);
  }
  return path;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Wall time of a shell command, or a negative value when admesh is not there.
double AdmeshSeconds(const std::string& arguments) {
  static const bool present = std::system("command -v admesh >/dev/null 2>&1") == 0;
  if (!present) return -1;
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(("admesh " + arguments + " >/dev/null 2>&1").c_str());
  return status == 0 ? Seconds(start) : -1;
}

double g_plainBinaryRead = 0;

// The best of a few read() calls of the whole file into a buffer that stays allocated: the floor a
// reader of the file's bytes is measured against ("vs_read").
double ReadBytesSeconds(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0) {
    close(fd);
    return -1;
  }
  std::vector<char> bytes(static_cast<size_t>(info.st_size));
  double best = 1e30;
  for (int run = 0; run < 10; ++run) {
    const auto start = std::chrono::steady_clock::now();
    size_t got = 0;
    if (lseek(fd, 0, SEEK_SET) != 0) break;
    for (ssize_t n; got < bytes.size() && (n = read(fd, bytes.data() + got, bytes.size() - got)) > 0;)
      got += static_cast<size_t>(n);
    benchmark::DoNotOptimize(bytes.data());
    best = std::min(best, Seconds(start));
  }
  close(fd);
  return best;
}

// numpy-stl reading the file: the wall time of its whole run (as admesh's is taken) and, printed by
// the run itself, its Mesh.from_file alone; negative without numpy-stl.
struct NumpyStlTimes {
  double run = -1;
  double fromFile = -1;
};
NumpyStlTimes NumpyStlSeconds(const std::string& path) {
  NumpyStlTimes times;
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    const std::string script =
        "import time, warnings\nwarnings.simplefilter('ignore')\nfrom stl import mesh\n"
        "t = time.perf_counter()\nm = mesh.Mesh.from_file('" + path + "')\nprint(time.perf_counter() - t)\n";
    const auto start = std::chrono::steady_clock::now();
    const std::string out =
        bench_support::RunProgram(std::string(python) + " -c \"" + script + "\" 2>/dev/null");
    const double run = Seconds(start);
    char* end = nullptr;
    const double fromFile = std::strtod(out.c_str(), &end);
    if (end != out.c_str() && fromFile > 0) {
      times.run = run;
      times.fromFile = fromFile;
      return times;
    }
  }
  return times;
}

void Read(benchmark::State& state, const std::string& path, double admesh, double* keep, double against,
          double plainRead = 0, NumpyStlTimes numpyStl = {}) {
  bench_support::ReadTarget target;
  // One read first, untimed, as admesh's run finds the file in the page cache too.
  ReadStlFile(path);
  target.model.NewModel();
  int64_t facets = 0;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ReadStlFile(path);
    total += Seconds(start);
    state.PauseTiming();
    facets += static_cast<CFacetObject*>(g_objectListHead)->faceCount;
    target.model.NewModel();
    state.ResumeTiming();
  }
  const double perRead = total / static_cast<double>(state.iterations());
  if (keep) *keep = perRead;
  state.counters["facets/s"] = benchmark::Counter(static_cast<double>(facets), benchmark::Counter::kIsRate);
  if (admesh > 0) state.counters["vs_admesh"] = perRead / admesh;
  if (against > 0) state.counters["vs_plain"] = perRead / against;
  if (plainRead > 0) state.counters["vs_read"] = perRead / plainRead;
  if (numpyStl.run > 0) state.counters["vs_numpy_stl"] = perRead / numpyStl.run;
  if (numpyStl.fromFile > 0) state.counters["vs_numpy_stl_from_file"] = perRead / numpyStl.fromFile;
}

void BM_ReadStlBinary(benchmark::State& state) {
  const std::string path = File("sphere-binary.stl", true, false);
  Read(state, path, AdmeshSeconds("--exact " + path), &g_plainBinaryRead, 0, ReadBytesSeconds(path),
       NumpyStlSeconds(path));
}

void BM_ReadStlAscii(benchmark::State& state) {
  const std::string path = File("sphere-ascii.stl", false, false);
  Read(state, path, AdmeshSeconds("--exact " + path), nullptr, 0);
}

void BM_ReadStlBinaryWithFarOutlier(benchmark::State& state) {
  Read(state, File("outlier-binary.stl", true, true), 0, nullptr, g_plainBinaryRead);
}

// Welding alone: the corners of the lattice's triangles, three per triangle, in file order.
void BM_WeldVertices(benchmark::State& state) {
  const Lattice size = Size();
  CFacetObject* mesh = NewSphereLattice(size.columns, size.rows, false);
  std::vector<Vec3> corners;
  for (int64_t k = 0; k < 3 * int64_t{mesh->faceCount}; ++k) corners.push_back(mesh->points[mesh->faceIndices[k]]);
  mesh->Destroy(1);
  for (auto _ : state) {
    WeldedPoints welded;
    WeldVertices(corners.data(), static_cast<int32_t>(corners.size()), welded);
    benchmark::DoNotOptimize(welded.count);
  }
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(corners.size() * state.iterations()), benchmark::Counter::kIsRate);
}

void Export(benchmark::State& state, bool binary) {
  const Lattice size = Size();
  CFacetObject* mesh = NewSphereLattice(size.columns, size.rows, false);
  const std::string path = Folder() + (binary ? "/export.stl" : "/export-ascii.stl");
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!(binary ? WriteStlBinary(mesh, path) : WriteStlAscii(mesh, path))) state.SkipWithError("export failed");
    total += Seconds(start);
  }
  mesh->Destroy(1);
  const std::string input = File("sphere-binary.stl", true, false);
  const double check = AdmeshSeconds("-c " + input);
  const double write = AdmeshSeconds(std::string("-c ") + (binary ? "-b " : "-a ") + Folder() + "/admesh-out.stl " + input);
  state.counters["facets/s"] =
      benchmark::Counter(static_cast<double>(size.Triangles() * state.iterations()), benchmark::Counter::kIsRate);
  if (check > 0 && write > check) state.counters["vs_admesh"] = total / static_cast<double>(state.iterations()) / (write - check);
}

void BM_ExportStlBinary(benchmark::State& state) { Export(state, true); }
void BM_ExportStlAscii(benchmark::State& state) { Export(state, false); }

// 200 surfaces of 6 x 6 control points at level 8, side by side.
void BM_ExportSurfaces(benchmark::State& state) {
  const int count = ShortRun() ? 20 : 200;
  CSceneObject* head = bench_support::NewSurfaceRow(count);
  const std::string path = Folder() + "/surfaces.stl";
  for (auto _ : state) WriteStlBinary(head, path);
  state.counters["surfaces/s"] =
      benchmark::Counter(static_cast<double>(count * state.iterations()), benchmark::Counter::kIsRate);
  DeleteObjectsUpToState(&head, 0x7FFFFFFF);
}

BENCHMARK(BM_ReadStlBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadStlAscii)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadStlBinaryWithFarOutlier)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WeldVertices)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportStlBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportStlAscii)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportSurfaces)->Unit(benchmark::kMillisecond)->UseRealTime();

// The files go with the program.
struct RemoveFolder {
  ~RemoveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
  }
} g_removeFolder;

}  // namespace
