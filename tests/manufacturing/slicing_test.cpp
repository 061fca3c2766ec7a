// Slicing the model into SLC files: the layer numbering and header rules of the writer, and whole
// slicing runs over solids on the object list, called directly and given as the command in the
// running program, read back by our reader and by shapely.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>

#include "manufacturing/slc_file.h"
#include "manufacturing/slicing.h"
#include "manufacturing/slice_commands.h"
#include "manufacturing/slice_viewer.h"
#include "app/layer_table.h"
#include "app/orva_app.h"
#include "exchange/exchange_test_support.h"
#include "exchange/mesh_walk.h"
#include "exchange/stl_export.h"
#include "model/curve_object.h"
#include "model/document_file.h"
#include "model/gem_library.h"
#include "model/record_stream.h"
#include "model/surface_object.h"
#include "model/type_registry.h"
#include "platform/program_state.h"
#include "platform/shell_paths.h"
#include "app/progress.h"
#include "render/span_csg.h"
#include "support/peer_programs.h"
#include "support/headless_app.h"
#include "support/test_paths.h"
#include "manufacturing/mesh_support.h"
#include "manufacturing/slc_support.h"

namespace {

using namespace slc_test;

// shapely is the distribution's (another python3 may come first on the search path).
constexpr const char* kSystemPython = "/usr/bin/python3";

// A ring of n points in grid units, taken from the pool.
SliceContour* Ring(SliceContour* next, int n) {
  ContourPoint* first = nullptr;
  ContourPoint* last = nullptr;
  for (int k = 0; k < n; ++k) {
    ContourPoint* p = AllocContourPoint();
    p->x = static_cast<float>(k == 1 || k == 2 ? 4 : 0);
    p->y = static_cast<float>(k >= 2 ? 4 : 0) + (k == 4 ? 1.0f : 0.0f);
    p->next = nullptr;
    if (last != nullptr) last->next = p; else first = p;
    last = p;
  }
  last->next = first;
  return new SliceContour{next, first};
}

// The layer heights and boundary counts of a file (z scaled by 1/t to whole numbers).
std::vector<std::pair<int, int>> LayerPlan(const SlcContents& c, float t) {
  std::vector<std::pair<int, int>> out;
  for (const SlcLayer& l : c.layers)
    out.push_back({static_cast<int>(std::lround(l.z / t)), static_cast<int>(l.boundaries.size())});
  return out;
}

// Writes rows of the given ring counts with the writer alone, as the layer loop would.
SlcContents WriteRows(const std::vector<int>& ringsPerRow, bool startAtZero, float t) {
  const std::string path = TempFile("rows.slc");
  std::FILE* f = std::fopen(path.c_str(), "wb+");
  ResetSlcWriter();
  g_slcWriter.counting = !startAtZero;
  WriteSlcHeader(f, 0, 0, 10, 0, 10, 0, 1, t);
  for (int rings : ringsPerRow) {
    SliceContour* list = nullptr;
    for (int k = 0; k < rings; ++k) list = Ring(list, 4);
    WriteSlcLayer(list, f, 1, 1, t);
    FreeContours(list);
  }
  WriteSlcTermination(f, t);
  std::fclose(f);
  FreeContourPointBlocks();
  return ReadSlc(path);
}

TEST(SlcWriter, NumbersLayersWithOneEmptyRecordPerGap) {
  // Rings in rows 3 to 5 and 9 to 10.
  const std::vector<int> rows = {0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 0};
  const float t = 0.5f;
  const SlcContents counted = WriteRows(rows, false, t);
  EXPECT_EQ(LayerPlan(counted, t), (std::vector<std::pair<int, int>>{{3, 1}, {4, 1}, {5, 1}, {6, 0}, {9, 1}, {10, 1}}));
  ASSERT_TRUE(counted.terminated);
  EXPECT_FLOAT_EQ(counted.terminationZ, 11 * t);
  const SlcContents zero = WriteRows(rows, true, t);
  EXPECT_EQ(LayerPlan(zero, t), (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 1}, {3, 0}, {6, 1}, {7, 1}}));
  EXPECT_FLOAT_EQ(zero.terminationZ, 8 * t);
}

TEST(SlcWriter, SkipsRingsOfTwoPointsAndRepeatsTheFirstVertex) {
  const std::string path = TempFile("rings.slc");
  std::FILE* f = std::fopen(path.c_str(), "wb+");
  ResetSlcWriter();
  g_slcWriter.counting = false;
  WriteSlcHeader(f, 0, 0, 10, 0, 10, 0, 1, 1);
  SliceContour* two = Ring(nullptr, 2);
  WriteSlcLayer(two, f, 1, 1, 1);  // not counted: counting has not started
  EXPECT_EQ(g_slcWriter.layerCounter, 0.0f);
  SliceContour* mixed = Ring(Ring(nullptr, 2), 4);
  WriteSlcLayer(mixed, f, 1, 1, 1);
  WriteSlcLayer(two, f, 1, 1, 1);  // counted now, writes nothing
  EXPECT_EQ(g_slcWriter.layerCounter, 2.0f);
  FreeContours(two);
  FreeContours(mixed);
  WriteSlcTermination(f, 1);
  std::fclose(f);
  FreeContourPointBlocks();
  const SlcContents c = ReadSlc(path);
  ASSERT_EQ(c.layers.size(), 1u);
  ASSERT_EQ(c.layers[0].boundaries.size(), 1u);
  const std::vector<SlcVertex>& v = c.layers[0].boundaries[0].vertices;
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[4].x, v[0].x);
  EXPECT_EQ(v[4].y, v[0].y);
  // The gap count is stored as 0.
  const size_t first = c.bytes.size() - 8 - 5 * 8 - 4;
  EXPECT_EQ(c.bytes[first], 0);
}

TEST(SlcWriter, HeaderLengthsAndARewriteThatKeepsTheLength) {
  EXPECT_EQ(SlcHeaderText(0, 0, 10, 0, 10, 0, 10).size(), 132u);
  EXPECT_EQ(SlcHeaderText(1, 0, 10, 0, 10, 0, 10).size(), 134u);
  const std::string path = TempFile("header.slc");
  for (const auto& [lo, hi] : std::vector<std::pair<float, float>>{{-1, 1}, {-123456789.0f, 987654321.0f}, {-1e32f, 1e32f}}) {
    std::FILE* f = std::fopen(path.c_str(), "wb+");
    ResetSlcWriter();
    WriteSlcHeader(f, 0, 0, 10, 0, 10, 0, 10, 0.1f);
    const long first = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    WriteSlcHeader(f, 0, lo, hi, lo, hi, 0, 10, 0.1f);
    EXPECT_EQ(std::ftell(f), first) << hi;
    std::fclose(f);
    const SlcContents c = ReadSlc(path);
    EXPECT_EQ(c.header.size(), 131u);
    EXPECT_EQ(c.header.substr(c.header.size() - 2), "\r\n");
  }
}

// ---------------------------------------------------------------------------------------------
// The edge cases of whole runs. Each case is taken by two roads: SliceToSlcFile called directly,
// and the command as the user gives it, posted to the view of the running program with the slicing
// dialog answered by control id with the case's values. Slices along x, which that dialog does not
// offer, are the building-support output's: on the command road that case posts its command.

// What shapely sees in a file (slc_rings.py): per layer its height and rings.
struct ShapelyRing {
  bool valid = false;
  bool ccw = false;
  double area = 0, length = 0;
  int inside = 0;  // the rings of its layer that contain it
  double centreX = 0;
};
struct ShapelyLayer {
  double z = 0;
  std::vector<ShapelyRing> rings;
};

bool ShapelyInstalled() {
  static const bool installed = testing_support::RunCommand(std::string(kSystemPython) +
                                                            " -c 'import shapely' >/dev/null 2>&1 && echo yes") == "yes\n";
  return installed;
}

std::vector<ShapelyLayer> ShapelyLayers(const std::string& slc) {
  const std::string script = testing_support::TestSourceDirectory() + "/manufacturing/slc_rings.py";
  std::istringstream report(testing_support::RunCommand(std::string(kSystemPython) + " " +
                                                        testing_support::ShellQuote(script) + " " +
                                                        testing_support::ShellQuote(slc)));
  std::vector<ShapelyLayer> layers;
  for (std::string word; report >> word;) {
    if (word == "layer") {
      size_t count = 0;
      layers.emplace_back();
      report >> layers.back().z >> count;
    } else if (word == "ring" && !layers.empty()) {
      ShapelyRing r;
      int valid = 0, ccw = 0;
      report >> valid >> ccw >> r.area >> r.length >> r.inside >> r.centreX;
      r.valid = valid != 0, r.ccw = ccw != 0;
      layers.back().rings.push_back(r);
    }
  }
  return layers;
}

// The box of a boundary's vertices.
struct Extent {
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
};
Extent ExtentOf(const SlcBoundary& b) {
  Extent e;
  for (const SlcVertex& v : b.vertices) {
    e.x0 = std::min(e.x0, v.x), e.x1 = std::max(e.x1, v.x);
    e.y0 = std::min(e.y0, v.y), e.y1 = std::max(e.y1, v.y);
  }
  return e;
}

SliceParameters Params(float t, float c, int axis = 0) {
  SliceParameters p;
  p.thickness = t;
  p.resolution = c;
  p.axis = axis;
  return p;
}

// A torus about the z axis lying on the base plane, and one standing on it with its axis along y,
// both half a layer above the plane so that no layer grazes them.
constexpr float kTorusRadius = 8.0f, kTubeRadius = 2.0f, kTorusLift = 0.1f;
std::vector<SceneTriangle> Torus() {
  std::vector<SceneTriangle> t;
  mesh_test::AddTorus(t, Vec3(0, 0, 0), kTorusRadius, kTubeRadius, 96, 48);
  return t;
}
void AddLyingTorus() {
  std::vector<SceneTriangle> t = Torus();
  for (SceneTriangle& f : t)
    for (Vec3& p : f.p) p.z += kTubeRadius + kTorusLift;
  AddSolid(t);
}
void AddStandingTorus() {
  std::vector<SceneTriangle> t = Torus();
  for (SceneTriangle& f : t)
    for (Vec3& p : f.p) p = Vec3(p.x, -p.z, p.y + kTorusRadius + kTubeRadius + kTorusLift);  // a quarter turn about x
  AddSolid(t);
}
// Their sections at height z: the lying torus cuts a band 2w wide round the circle of radius R; the
// standing one the points whose distance from its circle in the plane y = 0 is at most r.
double LyingTorusSection(double z) {
  const double h = z - kTubeRadius - kTorusLift, w2 = kTubeRadius * kTubeRadius - h * h;
  return w2 > 0 ? 4 * M_PI * kTorusRadius * std::sqrt(w2) : 0.0;
}
double StandingTorusSection(double z) {
  const double h = z - kTorusRadius - kTubeRadius - kTorusLift;
  const double reach = kTorusRadius + kTubeRadius;
  const int n = 20000;
  double area = 0;
  for (int k = 0; k < n; ++k) {
    const double x = -reach + (k + 0.5) * 2 * reach / n;
    const double d = std::sqrt(x * x + h * h) - kTorusRadius;
    const double y2 = kTubeRadius * kTubeRadius - d * d;
    if (y2 > 0) area += 2 * std::sqrt(y2) * 2 * reach / n;
  }
  return area;
}

struct SliceCase {
  const char* name;
  void (*build)();           // the objects on the list
  SliceParameters params;
  int result;                // of the direct call
  int cancelAtStep;          // the progress step whose cancel is confirmed (0: none)
  void (*judge)(const std::string& path, const SlcContents& c);
  double (*section)(double z);  // the area of the solids' section at height z (null: not judged by area)
};

const SliceCase kSliceCases[] = {
    {"Cube", [] { AddBoxSolid(Vec3(0, 0, 0), Vec3(10, 10, 10)); }, Params(0.1f, 0.1f), 0, 0,
     [](const std::string&, const SlcContents& c) {
       ASSERT_TRUE(c.hasHeader);
       EXPECT_EQ(c.header.size() + 1, 132u);
       EXPECT_EQ(c.header.rfind("-SLCVER 2.0 -UNIT MM -TYPE PART -PACKAGE Orvanite 4.0 -EXTENTS ", 0), 0u);
       ASSERT_EQ(c.table.size(), 1u);
       EXPECT_FLOAT_EQ(c.table[0].thickness, 0.1f);
       ASSERT_EQ(c.layers.size(), 100u);
       for (size_t r = 0; r < c.layers.size(); ++r) {
         const SlcLayer& l = c.layers[r];
         EXPECT_NEAR(l.z, 0.1 * static_cast<double>(r), 1e-4);
         ASSERT_EQ(l.boundaries.size(), 1u) << r;
         EXPECT_GT(SignedArea(l.boundaries[0]), 0) << r;
         const Extent e = ExtentOf(l.boundaries[0]);
         EXPECT_NEAR(e.x0, 0, 0.1001);
         EXPECT_NEAR(e.x1, 10, 0.1001);
         EXPECT_NEAR(e.y0, 0, 0.1001);
         EXPECT_NEAR(e.y1, 10, 0.1001);
         EXPECT_NEAR(SignedArea(l.boundaries[0]), 100, 4 * 10 * 0.1);
       }
       EXPECT_TRUE(c.terminated);
       EXPECT_NEAR(c.terminationZ, 10.0, 1e-4);
       // The final header's z extents cover the cube.
       EXPECT_NE(c.header.find(",     0.000,    10.000 "), std::string::npos) << c.header;
     },
     [](double) { return 100.0; }},
    // The layers lie across the model's x: written x values are its z, written y its y and layer
    // heights its x negated.
    {"AlongX", [] { AddBoxSolid(Vec3(1, 0, 0), Vec3(3, 6, 4)); }, Params(0.1f, 0.05f, 1), 0, 0,
     [](const std::string&, const SlcContents& c) {
       ASSERT_EQ(c.layers.size(), 20u);
       for (const SlcLayer& l : c.layers) {
         EXPECT_GE(l.z, -3.0001f);
         EXPECT_LE(l.z, -0.9999f);
         ASSERT_EQ(l.boundaries.size(), 1u);
         const Extent e = ExtentOf(l.boundaries[0]);
         EXPECT_NEAR(e.x0, 0, 0.1001);  // model z
         EXPECT_NEAR(e.x1, 4, 0.1001);
         EXPECT_NEAR(e.y0, 0, 0.1001);  // model y
         EXPECT_NEAR(e.y1, 6, 0.1001);
         EXPECT_GT(SignedArea(l.boundaries[0]), 0);
       }
       EXPECT_NEAR(c.layers.front().z, -3.0, 1e-4);
     },
     [](double) { return 24.0; }},
    {"RingBand",
     [] {
       std::vector<SceneTriangle> band;
       AddRingBand(band, 6, 9, 0, 2, 48);
       AddSolid(band);
     },
     Params(0.2f, 0.05f), 0, 0,
     [](const std::string&, const SlcContents& c) {
       ASSERT_EQ(c.layers.size(), 10u);
       const double ring = 0.5 * 48 * std::sin(2 * M_PI / 48);  // area of the unit-radius 48-gon
       for (const SlcLayer& l : c.layers) {
         ASSERT_EQ(l.boundaries.size(), 2u);
         std::vector<double> areas = {SignedArea(l.boundaries[0]), SignedArea(l.boundaries[1])};
         std::sort(areas.begin(), areas.end());
         EXPECT_NEAR(areas[0], -ring * 36, 2 * M_PI * 6 * 0.05);
         EXPECT_NEAR(areas[1], ring * 81, 2 * M_PI * 9 * 0.05);
       }
     },
     [](double) { return 0.5 * 48 * std::sin(2 * M_PI / 48) * (81 - 36); }},
    // Every layer through the hole of a torus: an outer ring counter-clockwise and the hole's ring
    // clockwise, a wide band through the middle and a narrow one near the top and bottom.
    {"LyingTorus", AddLyingTorus, Params(0.2f, 0.05f), 0, 0,
     [](const std::string&, const SlcContents& c) {
       ASSERT_EQ(c.layers.size(), 19u);
       for (const SlcLayer& l : c.layers) {
         ASSERT_EQ(l.boundaries.size(), 2u) << l.z;
         std::vector<double> areas = {SignedArea(l.boundaries[0]), SignedArea(l.boundaries[1])};
         std::sort(areas.begin(), areas.end());
         EXPECT_LT(areas[0], 0) << l.z;
         EXPECT_GT(areas[1], -areas[0]) << l.z;
       }
     },
     LyingTorusSection},
    // A torus standing on its rim: the layers through the middle cut its two sides, two rings, the
    // layers near its top and bottom one band.
    {"StandingTorus", AddStandingTorus, Params(0.2f, 0.05f), 0, 0,
     [](const std::string&, const SlcContents& c) {
       ASSERT_EQ(c.layers.size(), 99u);
       const double hole = kTorusRadius - kTubeRadius;
       for (const SlcLayer& l : c.layers) {
         const double h = std::abs(l.z - kTorusRadius - kTubeRadius - kTorusLift);
         if (std::abs(h - hole) < 0.5) continue;  // where the two sides meet
         ASSERT_EQ(l.boundaries.size(), h < hole ? 2u : 1u) << l.z;
         for (const SlcBoundary& b : l.boundaries) EXPECT_GT(SignedArea(b), 0) << l.z;
       }
     },
     StandingTorusSection},
    // The rows of the gap write nothing and one empty layer record follows the lower solid.
    {"Gap",
     [] {
       AddBoxSolid(Vec3(0, 0, 0), Vec3(2, 2, 1));
       AddBoxSolid(Vec3(0, 0, 2), Vec3(2, 2, 3));
     },
     Params(0.1f, 0.1f), 0, 0,
     [](const std::string&, const SlcContents& c) {
       std::vector<std::pair<int, int>> expected;
       for (int r = 0; r < 10; ++r) expected.push_back({r, 1});
       expected.push_back({10, 0});
       for (int r = 20; r < 30; ++r) expected.push_back({r, 1});
       EXPECT_EQ(LayerPlan(c, 0.1f), expected);
     },
     [](double) { return 4.0; }},
    {"XyOffset", [] { AddBoxSolid(Vec3(-7, 3, 0), Vec3(-2, 8, 1)); },
     [] {
       SliceParameters p = Params(0.1f, 0.1f);
       p.xyOffset = 1;
       return p;
     }(),
     0, 0,
     [](const std::string&, const SlcContents& c) {
       ASSERT_FALSE(c.layers.empty());
       float x0 = 1e9f, y0 = 1e9f;
       for (const SlcLayer& l : c.layers)
         for (const SlcBoundary& b : l.boundaries) {
           const Extent e = ExtentOf(b);
           x0 = std::min(x0, e.x0), y0 = std::min(y0, e.y0);
         }
       EXPECT_NEAR(x0, 200.0, 0.1001);
       EXPECT_NEAR(y0, 200.0, 0.1001);
     },
     [](double) { return 25.0; }},
    // A cancel leaves a whole file up to the cancelled layer.
    {"Cancel", [] { AddBoxSolid(Vec3(0, 0, 0), Vec3(10, 10, 10)); }, Params(0.1f, 0.1f), -1, 37,
     [](const std::string&, const SlcContents& c) {
       EXPECT_EQ(c.layers.size(), 37u);
       EXPECT_TRUE(c.terminated);
       EXPECT_NEAR(c.terminationZ, 3.7, 1e-4);
       EXPECT_EQ(c.header.size() + 1, 132u);
     },
     [](double) { return 100.0; }},
    // A solid on a hidden layer has a box (layers are not tested there) but no scene: every row is
    // empty and the scene the builder counted is released all the same.
    {"HiddenLayer",
     [] {
       AddBoxSolid(Vec3(0, 0, 0), Vec3(1, 1, 1))->layer = 3;
       g_layerTable[3].visible = 0;
     },
     Params(0.1f, 0.1f), 0, 0,
     [](const std::string&, const SlcContents& c) {
       EXPECT_TRUE(c.layers.empty());
       EXPECT_TRUE(c.terminated);
       EXPECT_EQ(c.header.size() + 1, 132u);
     },
     nullptr},
    // Curves are no solids: nothing to slice, and no file.
    {"CurvesOnly",
     [] {
       auto* curve = new CCurveObject;
       const Vec3 points[3] = {Vec3(0, 0, 0), Vec3(5, 5, 5), Vec3(9, 0, 1)};
       curve->SetPoints(3, points);
       Link(curve);
     },
     Params(0.1f, 0.1f), -1, 0,
     [](const std::string& path, const SlcContents&) { EXPECT_FALSE(std::filesystem::exists(path)); }, nullptr},
};

enum class SliceRoad { kDirect, kCommand };

void PrintTo(const SliceCase& k, std::ostream* os) { *os << k.name; }
void PrintTo(SliceRoad road, std::ostream* os) { *os << (road == SliceRoad::kDirect ? "directly" : "by command"); }

// The program as it starts itself, on a new design in its one view.
class RunningProgram {
 public:
  RunningProgram() {
    h = std::make_unique<HeadlessApp>([](HeadlessBackend& b) { return std::make_unique<COrvaApp>(b); });
    app = static_cast<COrvaApp*>(h->app.get());
    app->registerWithDesktop = false;
    app->frameRect = Rect{0, 0, 800, 600};
    RegisterObjectFactories();
    started = app->InitInstance({});
    h->AdvanceTime(kSplashStartTimeout + 1);
    h->RunUntilIdle();
    h->backend.onUnexpected = [](const std::string& what) { ADD_FAILURE() << "unexpected " << what; };
    h->dialogs.onUnexpected = [](const std::string& what) { ADD_FAILURE() << "unexpected " << what; };
  }
  ~RunningProgram() { h->app->DestroyMainFrame(); }
  void Post(int id) {
    app->PostCommand(id);
    h->RunUntilIdle();
  }
  std::unique_ptr<HeadlessApp> h;
  COrvaApp* app = nullptr;
  bool started = false;
};

constexpr int kCutIntoSlicesCommandId = 9110;
constexpr int kStlOutputCommandId = 9130;

std::string SliceDirectly(const SliceCase& k) {
  k.build();
  SetProgressCancelAtStep(k.cancelAtStep);
  const std::string path = TempFile("run.slc");
  EXPECT_EQ(SliceToSlcFile(path, k.params), k.result);
  return path;
}

std::string FormatG(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// The slicing dialog answered with the name, thickness and, under the advanced settings, the
// resolution, offsets and whether to write an STL file too; then OK.
void ScriptSliceDialog(RunningProgram& program, const std::string& name, const SliceParameters& p,
                       bool alsoStl = false) {
  program.h->dialogs.Expect(kSliceDialogTemplate)
      .SetText(kSliceFileEdit, name)
      .SetText(kSliceThicknessList, FormatG(p.thickness))
      .Check(kSliceAdvancedCheck, 1)
      .SetText(kSliceResolutionList, FormatG(p.resolution))
      .Check(kSliceAutoXyCheck, p.xyOffset)
      .Check(kSliceAutoZCheck, p.startAtZero)
      .Check(kSliceAlsoStlCheck, alsoStl ? 1 : 0)
      .Ok();
}

std::string SliceByCommand(const SliceCase& k) {
  RunningProgram program;
  EXPECT_TRUE(program.started);
  k.build();
  const SliceParameters& p = k.params;
  EXPECT_TRUE(p.unit == 0 && p.scaleX == 1 && p.scaleY == 1 && p.scaleZ == 1 && p.modelUnitFactor == 1 &&
              p.outputUnitFactor == 1)
      << "the command slices millimetre models at their size";
  SetProgressCancelAtStep(k.cancelAtStep);
  if (p.axis == 1) {
    EXPECT_TRUE(p.thickness == 0.1f && p.resolution == 0.05f && p.xyOffset == 0 && p.startAtZero == 0)
        << "building support slices 0.1 mm layers of 0.05 mm cells";
    const std::string slices = PrivateTempDirectory() + "/temp.slc";
    std::filesystem::remove(slices);  // an earlier run's
    program.h->backend.fileDialogAnswers.push_back(TempFile("support.stl"));
    program.Post(kStlOutputCommandId);
    EXPECT_TRUE(program.h->backend.fileDialogAnswers.empty()) << "the file dialog did not open";
    EXPECT_TRUE(program.h->backend.messageBoxTexts.empty());
    return slices;
  }
  EXPECT_EQ(p.axis, 0) << "the slicing dialog slices along z";
  const std::string name = TempFile("run");
  ScriptSliceDialog(program, name, p);
  program.Post(kCutIntoSlicesCommandId);
  EXPECT_TRUE(program.h->dialogs.scripts.empty()) << "the slicing dialog did not open";
  EXPECT_TRUE(program.h->backend.messageBoxTexts.empty());  // no file failed to be written
  EXPECT_EQ(g_sliceFileName, name);
  return name + ".slc";
}

// Every ring of the layer valid, outer rings counter-clockwise and holes (rings inside an odd number
// of the others) not.
void ExpectValidAndOriented(const ShapelyLayer& l) {
  for (const ShapelyRing& r : l.rings) {
    EXPECT_TRUE(r.valid) << l.z;
    EXPECT_EQ(r.ccw, r.inside % 2 == 0) << l.z << (r.ccw ? " a hole counter-clockwise" : " an outer ring clockwise");
  }
}

// shapely reads every ring: valid, outer rings counter-clockwise and holes not, and the layer's area
// that of the analytic section within one cell of its outline.
void JudgeByShapely(const SliceCase& k, const std::string& path) {
  if (!std::filesystem::exists(path)) return;
  if (!ShapelyInstalled()) GTEST_SKIP() << "python3-shapely is not installed";
  const std::vector<ShapelyLayer> layers = ShapelyLayers(path);
  EXPECT_EQ(layers.size(), ReadSlc(path).layers.size());
  for (const ShapelyLayer& l : layers) {
    ExpectValidAndOriented(l);
    double area = 0, outline = 0;
    for (const ShapelyRing& r : l.rings) {
      area += r.ccw ? r.area : -r.area;
      outline += r.length;
    }
    if (k.section != nullptr && !l.rings.empty()) {
      EXPECT_NEAR(area, k.section(l.z), k.params.resolution * outline) << l.z;
    }
  }
}

class SliceEdgeCase : public ::testing::TestWithParam<std::tuple<SliceCase, SliceRoad>> {};

TEST_P(SliceEdgeCase, WritesTheFileItsCaseAsksFor) {
  const auto& [k, road] = GetParam();
  const std::string path = road == SliceRoad::kDirect ? SliceDirectly(k) : SliceByCommand(k);
  EXPECT_EQ(OutstandingSpanRecords(), 0);
  EXPECT_EQ(g_renderSceneCount, 0);
  EXPECT_EQ(g_pointNodePool.blockCount, 0);
  k.judge(path, ReadSlc(path));
  JudgeByShapely(k, path);
}

INSTANTIATE_TEST_SUITE_P(BothRoads, SliceEdgeCase,
                         ::testing::Combine(::testing::ValuesIn(kSliceCases),
                                            ::testing::Values(SliceRoad::kDirect, SliceRoad::kCommand)),
                         [](const ::testing::TestParamInfo<SliceEdgeCase::ParamType>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == SliceRoad::kDirect ? "Directly" : "ByCommand");
                         });

// Whole runs called directly only.
class SliceRun : public ::testing::Test {};

// A file that cannot be created or written whole: the run says so, and what stood at the path before
// (a user's earlier slices, or nothing) stays as it was, with no half file or temporary left beside it.
TEST_F(SliceRun, AFileThatCannotBeWrittenKeepsWhatStoodBefore) {
  AddBoxSolid(Vec3(0, 0, 0), Vec3(10, 10, 10));
  const std::string kept = TempFile("kept.slc");
  const std::string earlier = "earlier slices";
  WriteWholeFile(kept, earlier);
  struct Case {
    std::string path;
    rlim_t sizeLimit;  // writes past this many bytes fail, as on a full disk (0: no limit)
  };
  for (const Case& k : {Case{TempFile("missing/run.slc"), 0}, Case{kept, 4096}}) {
    SCOPED_TRACE(k.path);
    const auto run = [&] { return SliceToSlcFile(k.path, Params(0.1f, 0.1f)); };
    EXPECT_EQ(k.sizeLimit != 0 ? WithFileSizeLimit(k.sizeLimit, run) : run(), kSliceCannotWrite);
    EXPECT_EQ(g_renderSceneCount, 0);
    EXPECT_EQ(g_pointNodePool.blockCount, 0);
  }
  EXPECT_TRUE(ReadWholeFile(kept) == earlier) << "the earlier file was replaced";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(kept).parent_path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"kept.slc"});
}

TEST_F(SliceRun, ALayerTooThinGivesMinusOneAndNoFile) {
  const std::string path = TempFile("none.slc");
  AddBoxSolid(Vec3(0, 0, 0), Vec3(1, 1, 1));
  EXPECT_EQ(SliceToSlcFile(path, Params(0.000001f, 0.1f)), -1);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// shapely reads every ring: valid, outer rings counter-clockwise and holes not, areas those of the
// analytic sections within one cell of their outline.
TEST_F(SliceRun, ShapelyFindsTheRingsValidAndOrientedWithTheSectionsAreas) {
  if (!ShapelyInstalled()) GTEST_SKIP() << "python3-shapely is not installed";
  std::vector<SceneTriangle> band;
  AddRingBand(band, 6, 9, 0, 2, 48);
  AddSolid(band);
  std::vector<SceneTriangle> ball;
  AddSphere(ball, Vec3(20, 0, 5), 4, 48, 24);
  AddSolid(ball);
  const std::string path = TempFile("shapely.slc");
  ASSERT_EQ(SliceToSlcFile(path, Params(0.25f, 0.05f)), 0);
  const std::vector<ShapelyLayer> layers = ShapelyLayers(path);
  EXPECT_EQ(layers.size(), 36u);
  const double c = 0.05;
  const double k48 = 0.5 * 48 * std::sin(2 * M_PI / 48);  // area of the unit-radius 48-gon
  for (const ShapelyLayer& l : layers) {
    ExpectValidAndOriented(l);
    double bandArea = 0, ballArea = 0;
    for (const ShapelyRing& r : l.rings) (r.centreX > 14 ? ballArea : bandArea) += r.ccw ? r.area : -r.area;
    if (0 <= l.z && l.z < 2) {
      EXPECT_NEAR(bandArea, k48 * (81 - 36), c * 2 * M_PI * 15) << l.z;
    }
    if (1.5 < l.z && l.z < 8.5) {
      const double r2 = 16 - (l.z - 5) * (l.z - 5);
      EXPECT_NEAR(ballArea, M_PI * r2, c * 2 * M_PI * std::sqrt(r2) + 0.03 * M_PI * r2) << l.z;
    }
  }
}

// The rings stand for the cells their columns sample, reaching half a cell beyond the first and the
// last column: a 12 mm cube's and a 3 mm band's layers have their exact sections' areas within 0.1 %
// (the rings ended one cell short on the column axis's far side: -0.4 % and -1 %), the cube's rings
// lie centred on the cube, and shapely finds them valid with those areas.
TEST_F(SliceRun, RingsAreSymmetricAboutTheSolidWithTheSectionsAreas) {
  std::vector<SceneTriangle> cube, band;
  AddBox(cube, Vec3(0, 0, 0), Vec3(12, 12, 12));
  AddRingBand(band, 8.5f, 10.0f, 0.0f, 3.0f, 96);
  const double bandArea = 0.5 * 96 * (100.0 - 72.25) * std::sin(2 * M_PI / 96);
  struct Case {
    const char* name;
    const std::vector<SceneTriangle>* triangles;
    double area;
  } cases[] = {{"cube", &cube, 144.0}, {"band", &band, bandArea}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ResetProgramState();
    AddSolid(*k.triangles);
    const std::string path = TempFile("symmetric.slc");
    ASSERT_EQ(SliceToSlcFile(path, Params(0.5f, 0.05f)), 0);
    const SlcContents c = ReadSlc(path);
    ASSERT_FALSE(c.layers.empty());
    for (const SlcLayer& l : c.layers) {
      double area = 0;
      Extent all;
      for (const SlcBoundary& b : l.boundaries) {
        area += SignedArea(b);
        const Extent e = ExtentOf(b);
        all.x0 = std::min(all.x0, e.x0), all.x1 = std::max(all.x1, e.x1);
        all.y0 = std::min(all.y0, e.y0), all.y1 = std::max(all.y1, e.y1);
      }
      EXPECT_NEAR(area, k.area, 1e-3 * k.area) << l.z;
      const double centre = k.area == 144.0 ? 6.0 : 0.0;
      EXPECT_NEAR(0.5 * (all.x0 + all.x1), centre, 1e-3) << l.z;
      EXPECT_NEAR(0.5 * (all.y0 + all.y1), centre, 1e-3) << l.z;
    }
    if (!ShapelyInstalled()) continue;
    for (const ShapelyLayer& l : ShapelyLayers(path)) {
      ExpectValidAndOriented(l);
      double area = 0;
      for (const ShapelyRing& r : l.rings) area += r.ccw ? r.area : -r.area;
      EXPECT_NEAR(area, k.area, 1e-3 * k.area) << l.z;
    }
  }
}

}  // namespace

namespace {

// slic3r slices the same vertical-walled solids: layer by layer the areas agree within 1 %.
TEST_F(SliceRun, Slic3rFindsTheSameLayerAreas) {
  const std::string python = "/usr/bin/python3";
  if (!testing_support::ProgramExists("slic3r") ||
      testing_support::RunCommand(python + " -c 'import shapely' >/dev/null 2>&1 && echo yes") != "yes\n")
    GTEST_SKIP() << "slic3r or python3-shapely is not installed";
  std::vector<SceneTriangle> solids;
  AddRingBand(solids, 6, 9, 0, 1, 64);
  AddBox(solids, Vec3(12, -4, 0), Vec3(22, 4, 1));
  CFacetObject* mesh = AddSolid(solids);
  const std::string stl = TempFile("solids.stl"), svg = TempFile("solids.svg"), slc = TempFile("solids.slc");
  ASSERT_TRUE(WriteStlBinary(mesh, stl));
  ASSERT_EQ(SliceToSlcFile(slc, Params(0.05f, 0.01f)), 0);
  testing_support::RunCommand("slic3r --no-gui --export-svg --layer-height 0.05 --first-layer-height 0.05 -o " +
                              testing_support::ShellQuote(svg) + " " + testing_support::ShellQuote(stl) + " >/dev/null 2>&1");
  const std::string script = TempFile("areas.py");
  std::ofstream(script) << R"py(import re, struct, sys
from shapely.geometry import Polygon
svg = open(sys.argv[1]).read()
theirs = []
for layer in re.findall(r'<g id="layer\d+"[^>]*>(.*?)</g>', svg, re.S):
    a = 0.0
    for kind, pts in re.findall(r'slic3r:type="(\w+)" points="([^"]*)"', layer):
        p = Polygon([tuple(map(float, q.split(','))) for q in pts.split()])
        a += p.area if kind == 'contour' else -p.area
    theirs.append(a)
data = open(sys.argv[2], 'rb').read()
p = data.index(b'\x1a') + 1 + 256
p += 1 + 16 * data[p]
ours = []
while True:
    z, count = struct.unpack_from('<fI', data, p); p += 8
    if count == 0xFFFFFFFF: break
    a = 0.0
    for b in range(count):
        nv, g = struct.unpack_from('<II', data, p); p += 8
        pts = struct.unpack_from('<%df' % (2 * nv), data, p); p += 8 * nv
        ring = Polygon(list(zip(pts[0::2], pts[1::2])))
        a += ring.area if ring.exterior.is_ccw else -ring.area
    ours.append(a)
worst = max(abs(o - t) / t for o, t in zip(ours, theirs)) if theirs else 1
print(len(ours), len(theirs), 'close' if worst < 0.01 else 'far %g' % worst)
)py";
  EXPECT_EQ(testing_support::RunCommand(python + " " + script + " " + svg + " " + slc), "20 20 close\n");
}

}  // namespace

namespace {

// The shipped sample design on the object list, read as File Open reads it; its stones come from
// the gem library of the source tree, or are left out.
void AddSampleRing(bool withStones) {
  SetGemLibraryPath(testing_support::TestSourceDirectory() + (withStones ? "/../data/gemlib" : "/no-gemlib"));
  RegisterObjectFactories();
  CSceneObject* head = nullptr;
  FileRecordStream file(testing_support::TestSourceDirectory() + "/../data/samples/ring.ozd", "rb");
  ASSERT_TRUE(file.IsOpen());
  {
    CurrentStreamGuard guard(&file);
    ASSERT_GT(ReadObjectList(&head), 0);
  }
  while (head != nullptr) {
    CSceneObject* next = head->next;
    Link(head);
    head = next;
  }
}

// The triangles of each object of the design as its STL export writes them (surfaces closed by
// their caps).
std::vector<std::vector<SceneTriangle>> ExportedParts() {
  std::vector<std::vector<SceneTriangle>> parts;
  for (CSceneObject* object = g_objectListHead; object; object = object->next) {
    const std::string stl = TempFile("part.stl");
    CSceneObject* next = object->next;
    object->next = nullptr;
    EXPECT_TRUE(WriteStlBinary(object, stl));
    object->next = next;
    std::vector<uint8_t> bytes;
    ReadWholeFile(stl, bytes);
    parts.emplace_back();
    for (size_t at = 84 + 12; at + 38 <= bytes.size(); at += 50) {
      SceneTriangle t;
      std::memcpy(&t.p[0], &bytes[at], sizeof(float) * 9);
      parts.back().push_back(t);
    }
  }
  return parts;
}

// A point as the slicer turns the design for its axis: (x, y, z) to (z, y, -x) along x, to (x, z,
// -y) along y.
Vec3 Turned(Vec3 p, int axis) { return axis == 1 ? Vec3(p.z, p.y, -p.x) : axis == 2 ? Vec3(p.x, p.z, -p.y) : p; }

// The area of a closed mesh's section at height z (after the turn): every triangle the plane cuts
// adds its segment's share by Green's theorem, with the material on the segment's left.
double SectionArea(const std::vector<SceneTriangle>& mesh, int axis, double z) {
  double area = 0;
  for (const SceneTriangle& t : mesh) {
    const Vec3 p[3] = {Turned(t.p[0], axis), Turned(t.p[1], axis), Turned(t.p[2], axis)};
    const Vec3 n = CrossVec3(SubtractVec3(p[1], p[0]), SubtractVec3(p[2], p[0]));
    double cut[2][2];
    int found = 0;
    for (int e = 0; e < 3 && found < 2; ++e) {
      const Vec3 a = p[e], b = p[(e + 1) % 3];
      if ((a.z < z) == (b.z < z)) continue;
      const double f = (z - a.z) / (static_cast<double>(b.z) - a.z);
      cut[found][0] = a.x + f * (b.x - a.x);
      cut[found][1] = a.y + f * (b.y - a.y);
      ++found;
    }
    if (found < 2) continue;
    const double dx = cut[1][0] - cut[0][0], dy = cut[1][1] - cut[0][1];
    if (dy * n.x - dx * n.y < 0) std::swap(cut[0], cut[1]);
    area += 0.5 * (cut[0][0] * cut[1][1] - cut[1][0] * cut[0][1]);
  }
  return area;
}

// A flat patch of n x n control points over the parallelogram from corner o along a and b.
CSurfaceObject* AddPatch(Vec3 o, Vec3 a, Vec3 b, int n) {
  auto* s = new CSurfaceObject();
  s->SetPoints(static_cast<int64_t>(n) * n);
  s->rows = s->cols = n;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      s->NetPoint(i, j) = AddVec3(o, AddVec3(Vec3TimesScalar(a, i / (n - 1.0f)), Vec3TimesScalar(b, j / (n - 1.0f))));
  Link(s);
  return s;
}

// A design of patches: open surfaces, each closed by the caps over its boundary into a solid whose
// flat faces lie on layers: pillows standing on their borders and hanging from them, overlapping
// each other, a saddle and a bent sheet.
void AddPatches() {
  for (float z0 : {0.0f, 0.3f, 1.0f, 2.0f, 2.8f, -1.4f})
    for (float rise : {1.0f, -1.0f}) {
      CSurfaceObject* pillow = AddPatch(Vec3(z0 * 30, rise > 0 ? 0 : 10, z0), Vec3(10, 0, 0), Vec3(0, 8, 0), 5);
      for (int i = 1; i < 4; ++i)
        for (int j = 1; j < 4; ++j) pillow->NetPoint(i, j).z = z0 + rise * (i == 2 && j == 2 ? 6.0f : 3.0f);
    }
  CSurfaceObject* saddle = AddPatch(Vec3(14, 0, 1), Vec3(8, 0, 0), Vec3(0, 8, 0), 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) saddle->NetPoint(i, j).z += 0.8f * (i - 1.5f) * (j - 1.5f);
  CSurfaceObject* sheet = AddPatch(Vec3(0, 12, 0), Vec3(10, 0, 0), Vec3(0, 0, 5), 4);
  for (int i = 0; i < 4; ++i) sheet->NetPoint(i, 1).y += 3, sheet->NetPoint(i, 2).y += 3;
}

// Every ring a simple polygon (shapely: valid, no repeated point nor spur of zero width), outer rings
// counter-clockwise and holes clockwise, and each layer's area that of the design's exact section
// within a cell of its outline: the sample design sliced as Cut into Slices (along z), as the STL
// output for building support (along x) and lying flat (along y, where layers meet the band's side
// faces edge-on), without its stones (whose seat and band overlap, so that no section adds up) and
// with them; and a design of patches whose flat caps lie on layers (their caps do not close them, so
// they have no section to add up).
TEST_F(SliceRun, RingsAreSimpleOrientedPolygonsWithTheSectionsAreas) {
  if (!ShapelyInstalled()) GTEST_SKIP() << "python3-shapely is not installed";
  struct Case {
    const char* name;
    void (*build)();
    bool areas;  // closed parts that do not overlap: the section is the sum of theirs
  };
  const Case cases[] = {{"sample", [] { AddSampleRing(false); }, true},
                        {"sample with stones", [] { AddSampleRing(true); }, false},
                        {"patches", AddPatches, false}};
  for (const Case& k : cases)
    for (int axis : {0, 1, 2}) {
      SCOPED_TRACE(std::string(k.name) + " along axis " + std::to_string(axis));
      ResetProgramState();
      k.build();
      const std::string path = TempFile("rings.slc");
      const float cell = 0.05f;
      ASSERT_EQ(SliceToSlcFile(path, Params(0.1f, cell, axis)), 0);
      const std::vector<ShapelyLayer> layers = ShapelyLayers(path);
      const auto parts = k.areas ? ExportedParts() : std::vector<std::vector<SceneTriangle>>();
      // A layer on a flat face may take the face's side above or below it.
      const auto section = [&](double z) {
        double below = 0, above = 0;
        for (const auto& part : parts) {
          below += std::fabs(SectionArea(part, axis, z - 1e-4));
          above += std::fabs(SectionArea(part, axis, z + 1e-4));
        }
        return std::make_pair(below, above);
      };
      int rings = 0, invalid = 0, misoriented = 0, areasOff = 0;
      for (const ShapelyLayer& l : layers) {
        double area = 0, outline = 0;
        for (const ShapelyRing& r : l.rings) {
          ++rings;
          invalid += r.valid ? 0 : 1;
          misoriented += r.ccw != (r.inside % 2 == 0) ? 1 : 0;
          area += r.ccw ? r.area : -r.area;
          outline += r.length;
        }
        if (!k.areas || l.rings.empty()) continue;
        const auto [below, above] = section(l.z);
        if (std::fabs(area - below) > cell * outline && std::fabs(area - above) > cell * outline) {
          ++areasOff;
          ADD_FAILURE() << "layer " << l.z << ": area " << area << ", the section's " << below << " to " << above;
        }
      }
      EXPECT_GT(rings, 0);
      EXPECT_EQ(invalid, 0) << "of " << rings << " rings";
      EXPECT_EQ(misoriented, 0) << "of " << rings << " rings";
      EXPECT_EQ(areasOff, 0) << "of " << layers.size() << " layers";
    }
}

}  // namespace

namespace {

// Slicing a grid that would not fit is refused before any file is touched, and the commands say so:
// a design 215 m across at the dialog's smallest thickness and resolution, one moved to z = -8.6e9
// (also at the building-support output's 0.1 mm and 0.05 mm), and one whose box is not finite (a
// point at infinity). The
// counts passed 2^31 unchecked (and the far design's rows lost their place in the float grid).
TEST_F(SliceRun, AGridThatWouldNotFitIsRefusedWithAMessageBeforeAnyFileIsTouched) {
  struct Case {
    const char* name;
    Vec3 lo, hi;
    float thickness, resolution;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {{"215 m across", Vec3(0, 0, 0), Vec3(215000, 10, 10), 0.0001f, 0.0001f},
                        {"moved far down", Vec3(0, 0, -8.6e9f), Vec3(10, 10, -8.6e9f + 8192), 0.1f, 0.05f},
                        {"not finite", Vec3(0, 0, 0), Vec3(10, 10, inf), 0.1f, 0.05f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    {
      ResetProgramState();
      AddBoxSolid(k.lo, k.hi);
      Vec3 lo, hi;
      ASSERT_TRUE(SolidsBoundingBox(lo, hi));
      EXPECT_FALSE(MakeSliceGrid(lo, hi, Params(k.thickness, k.resolution)).fits);
      // Whatever stood at the path stays as it was.
      const std::string kept = TempFile("kept.slc");
      WriteWholeFile(kept, "earlier slices");
      EXPECT_EQ(SliceToSlcFile(kept, Params(k.thickness, k.resolution)), kSliceGridTooLarge);
      EXPECT_EQ(SliceToSlcFile(kept, Params(k.thickness, k.resolution, 1)), kSliceGridTooLarge);
      EXPECT_TRUE(ReadWholeFile(kept) == "earlier slices");
      EXPECT_EQ(g_renderSceneCount, 0);
      std::filesystem::remove(kept);
    }
    {
      ResetProgramState();
      RunningProgram program;
      AddBoxSolid(k.lo, k.hi);
      const std::string name = TempFile("far");
      ScriptSliceDialog(program, name, Params(k.thickness, k.resolution), true);
      program.h->backend.messageBoxAnswers.push_back(kIdOk);
      program.Post(kCutIntoSlicesCommandId);
      EXPECT_EQ(program.h->backend.messageBoxTexts, std::vector<std::string>{SliceGridTooLargeMessage()});
      EXPECT_FALSE(std::filesystem::exists(name + ".slc"));
      EXPECT_FALSE(std::filesystem::exists(name + ".stl"));
    }
    if (k.thickness != 0.1f) continue;
    {
      ResetProgramState();
      RunningProgram program;
      AddBoxSolid(k.lo, k.hi);
      const std::string slices = PrivateTempDirectory() + "/temp.slc";
      std::filesystem::remove(slices);
      program.h->backend.fileDialogAnswers.push_back(TempFile("support.stl"));
      program.h->backend.messageBoxAnswers.push_back(kIdOk);
      program.Post(kStlOutputCommandId);
      EXPECT_EQ(program.h->backend.messageBoxTexts, std::vector<std::string>{SliceGridTooLargeMessage()});
      EXPECT_FALSE(std::filesystem::exists(slices));
      EXPECT_FALSE(std::filesystem::exists(TempFile("support.stl")));
    }
  }
}

}  // namespace

namespace {

// The surfaces of a design at fine levels are tessellated ahead of the rows, one step of the progress
// window each, so that a cancel is heard while they are: cancelled at the first step the run writes
// no layer (it used to cut the first row first, and the whole tessellation came before any step),
// and the file is whole; the run's steps are its rows and its surfaces.
TEST_F(SliceRun, TheSurfacesAreTessellatedStepByStepAheadOfTheRows) {
  for (int k = 0; k < 3; ++k) {
    CSurfaceObject* sheet = AddPatch(Vec3(12.0f * k, 0, -0.2f), Vec3(10, 0, 0), Vec3(0, 0, 5), 4);
    for (int i = 0; i < 4; ++i) sheet->NetPoint(i, 1).y += 3, sheet->NetPoint(i, 2).y += 3;
    sheet->uLevel = sheet->vLevel = 64;
  }
  const std::string path = TempFile("cancelled.slc");
  SetProgressCancelAtStep(1);
  EXPECT_EQ(SliceToSlcFile(path, Params(0.5f, 0.05f)), -1);
  const SlcContents c = ReadSlc(path);
  EXPECT_TRUE(c.terminated);
  EXPECT_TRUE(c.layers.empty());
  EXPECT_EQ(g_renderSceneCount, 0);
  // Cancelled at the last surface's step, still no row is cut; at the next step the first row is.
  for (int step : {3, 4}) {
    SetProgressCancelAtStep(step);
    EXPECT_EQ(SliceToSlcFile(path, Params(0.5f, 0.05f)), -1);
    EXPECT_EQ(ReadSlc(path).layers.size(), step == 3 ? 0u : 1u) << step;
  }
  SetProgressCancelAtStep(0);
}

}  // namespace
