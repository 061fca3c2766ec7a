// Slicing the model into SLC files: the layer numbering and header rules of the writer, and whole
// slicing runs over solids on the object list read back by our reader and by shapely.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "manufacturing/slc_file.h"
#include "manufacturing/slicing.h"
#include "app/layer_table.h"
#include "exchange/exchange_test_support.h"
#include "exchange/stl_export.h"
#include "model/curve_object.h"
#include "app/progress.h"
#include "render/span_csg.h"
#include "support/peer_programs.h"
#include "support/test_paths.h"
#include "manufacturing/slc_support.h"

namespace {

using namespace slc_test;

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
// Whole runs

class SliceRun : public ::testing::Test {
 protected:
  SlcContents Slice(SliceParameters p, int expected = 0) {
    const std::string path = TempFile("run.slc");
    EXPECT_EQ(SliceToSlcFile(path, p), expected);
    EXPECT_EQ(OutstandingSpanRecords(), 0);
    EXPECT_EQ(g_renderSceneCount, 0);
    EXPECT_EQ(g_pointNodePool.blockCount, 0);
    return ReadSlc(path);
  }
  static SliceParameters Params(float t, float c, int axis = 0) {
    SliceParameters p;
    p.thickness = t;
    p.resolution = c;
    p.axis = axis;
    return p;
  }
};

TEST_F(SliceRun, CubeGivesOneCounterClockwiseSquarePerLayer) {
  AddBoxSolid(Vec3(0, 0, 0), Vec3(10, 10, 10));
  const SlcContents c = Slice(Params(0.1f, 0.1f));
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
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const SlcVertex& v : l.boundaries[0].vertices) {
      x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    EXPECT_NEAR(x0, 0, 0.1001);
    EXPECT_NEAR(x1, 10, 0.1001);
    EXPECT_NEAR(y0, 0, 0.1001);
    EXPECT_NEAR(y1, 10, 0.1001);
    EXPECT_NEAR(SignedArea(l.boundaries[0]), 100, 4 * 10 * 0.1);
  }
  EXPECT_TRUE(c.terminated);
  EXPECT_NEAR(c.terminationZ, 10.0, 1e-4);
  // The final header's z extents cover the cube.
  EXPECT_NE(c.header.find(",     0.000,    10.000 "), std::string::npos) << c.header;
}

TEST_F(SliceRun, AlongXTheLayersCrossTheModelsX) {
  AddBoxSolid(Vec3(1, 0, 0), Vec3(3, 6, 4));
  const SlcContents c = Slice(Params(0.1f, 0.1f, 1));
  ASSERT_EQ(c.layers.size(), 20u);
  for (const SlcLayer& l : c.layers) {
    EXPECT_GE(l.z, -3.0001f);
    EXPECT_LE(l.z, -0.9999f);
    ASSERT_EQ(l.boundaries.size(), 1u);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const SlcVertex& v : l.boundaries[0].vertices) {
      x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    EXPECT_NEAR(x0, 0, 0.1001);  // model z
    EXPECT_NEAR(x1, 4, 0.1001);
    EXPECT_NEAR(y0, 0, 0.1001);  // model y
    EXPECT_NEAR(y1, 6, 0.1001);
    EXPECT_GT(SignedArea(l.boundaries[0]), 0);
  }
  EXPECT_NEAR(c.layers.front().z, -3.0, 1e-4);
}

TEST_F(SliceRun, RingBandLayersHoldAnOuterAndAHoleRing) {
  std::vector<SceneTriangle> band;
  AddRingBand(band, 6, 9, 0, 2, 48);
  AddSolid(band);
  const SlcContents c = Slice(Params(0.2f, 0.05f));
  ASSERT_EQ(c.layers.size(), 10u);
  const double ring = 0.5 * 48 * std::sin(2 * M_PI / 48);  // area of the unit-radius 48-gon
  for (const SlcLayer& l : c.layers) {
    ASSERT_EQ(l.boundaries.size(), 2u);
    std::vector<double> areas = {SignedArea(l.boundaries[0]), SignedArea(l.boundaries[1])};
    std::sort(areas.begin(), areas.end());
    EXPECT_NEAR(areas[0], -ring * 36, 2 * M_PI * 6 * 0.05);
    EXPECT_NEAR(areas[1], ring * 81, 2 * M_PI * 9 * 0.05);
  }
}

TEST_F(SliceRun, GapBetweenSolidsWritesOneEmptyRecord) {
  AddBoxSolid(Vec3(0, 0, 0), Vec3(2, 2, 1));
  AddBoxSolid(Vec3(0, 0, 2), Vec3(2, 2, 3));
  const SlcContents c = Slice(Params(0.1f, 0.1f));
  std::vector<std::pair<int, int>> expected;
  for (int r = 0; r < 10; ++r) expected.push_back({r, 1});
  expected.push_back({10, 0});
  for (int r = 20; r < 30; ++r) expected.push_back({r, 1});
  EXPECT_EQ(LayerPlan(c, 0.1f), expected);
}

TEST_F(SliceRun, XyOffsetPutsTheBoxCornerAt2000Cells) {
  AddBoxSolid(Vec3(-7, 3, 0), Vec3(-2, 8, 1));
  SliceParameters p = Params(0.1f, 0.1f);
  p.xyOffset = 1;
  const SlcContents c = Slice(p);
  ASSERT_FALSE(c.layers.empty());
  float x0 = 1e9f, y0 = 1e9f;
  for (const SlcLayer& l : c.layers)
    for (const SlcBoundary& b : l.boundaries)
      for (const SlcVertex& v : b.vertices) x0 = std::min(x0, v.x), y0 = std::min(y0, v.y);
  EXPECT_NEAR(x0, 200.0, 0.1001);
  EXPECT_NEAR(y0, 200.0, 0.1001);
}

TEST_F(SliceRun, CancelLeavesAWholeFileUpToTheCancelledLayer) {
  AddBoxSolid(Vec3(0, 0, 0), Vec3(10, 10, 10));
  SetProgressCancelAtStep(37);
  const SlcContents c = Slice(Params(0.1f, 0.1f), -1);
  EXPECT_EQ(c.layers.size(), 37u);
  EXPECT_TRUE(c.terminated);
  EXPECT_NEAR(c.terminationZ, 3.7, 1e-4);
  EXPECT_EQ(c.header.size() + 1, 132u);
}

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

// A solid on a hidden layer has a box (layers are not tested there) but no scene: every row is empty
// and the scene the builder counted is released all the same.
TEST_F(SliceRun, ASolidOnAHiddenLayerGivesEmptyRowsAndNoLiveScene) {
  AddBoxSolid(Vec3(0, 0, 0), Vec3(1, 1, 1))->layer = 3;
  g_layerTable[3].visible = 0;
  const SlcContents c = Slice(Params(0.1f, 0.1f));
  EXPECT_TRUE(c.layers.empty());
  EXPECT_TRUE(c.terminated);
  EXPECT_EQ(c.header.size() + 1, 132u);
}

TEST_F(SliceRun, NothingToSliceGivesMinusOneAndNoFile) {
  auto* curve = new CCurveObject;
  const Vec3 points[3] = {Vec3(0, 0, 0), Vec3(5, 5, 5), Vec3(9, 0, 1)};
  curve->SetPoints(3, points);
  Link(curve);
  const std::string path = TempFile("none.slc");
  EXPECT_EQ(SliceToSlcFile(path, Params(0.1f, 0.1f)), -1);
  EXPECT_FALSE(std::filesystem::exists(path));
  AddBoxSolid(Vec3(0, 0, 0), Vec3(1, 1, 1));
  EXPECT_EQ(SliceToSlcFile(path, Params(0.000001f, 0.1f)), -1);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// shapely reads every ring: valid, outer rings counter-clockwise and holes not, areas those of the
// analytic sections within one cell of their outline.
TEST_F(SliceRun, ShapelyFindsTheRingsValidAndOrientedWithTheSectionsAreas) {
  const std::string python = "/usr/bin/python3";
  if (testing_support::RunCommand(python + " -c 'import shapely' >/dev/null 2>&1 && echo yes") != "yes\n")
    GTEST_SKIP() << "python3-shapely is not installed";
  std::vector<SceneTriangle> band;
  AddRingBand(band, 6, 9, 0, 2, 48);
  AddSolid(band);
  std::vector<SceneTriangle> ball;
  AddSphere(ball, Vec3(20, 0, 5), 4, 48, 24);
  AddSolid(ball);
  const std::string path = TempFile("shapely.slc");
  ASSERT_EQ(SliceToSlcFile(path, Params(0.25f, 0.05f)), 0);
  const std::string script = TempFile("check.py");
  std::ofstream(script) << R"(import math, struct, sys
from shapely.geometry import LinearRing, Polygon
data = open(sys.argv[1], 'rb').read()
p = data.index(b'\x1a') + 1 + 256
n = data[p]; p += 1 + 16 * n
c = 0.05
bad = 0
layers = 0
while True:
    z, count = struct.unpack_from('<fI', data, p); p += 8
    if count == 0xFFFFFFFF: break
    layers += 1
    outer = {'band': 0.0, 'ball': 0.0}
    for b in range(count):
        nv, gaps = struct.unpack_from('<II', data, p); p += 8
        pts = list(struct.unpack_from('<%df' % (2 * nv), data, p)); p += 8 * nv
        ring = LinearRing(list(zip(pts[0::2], pts[1::2])))
        poly = Polygon(ring)
        if not poly.is_valid: bad += 1; print('invalid', z)
        cx = sum(pts[0::2]) / nv
        key = 'ball' if cx > 14 else 'band'
        outer[key] += poly.area if ring.is_ccw else -poly.area
        perimeter = ring.length
        if key == 'band':
            inner = Polygon(ring).area < 150
            if inner == ring.is_ccw: bad += 1; print('orientation', z)
    zm = z + 0.0
    k48 = 0.5 * 48 * math.sin(2 * math.pi / 48)
    if 0 <= zm < 2:
        want = k48 * (81 - 36)
        if abs(outer['band'] - want) > c * 2 * math.pi * 15: bad += 1; print('band area', z, outer['band'], want)
    if 1.5 < zm < 8.5:
        r2 = 16 - (zm - 5) ** 2
        want = math.pi * r2
        if abs(outer['ball'] - want) > c * 2 * math.pi * math.sqrt(r2) + 0.03 * want: bad += 1; print('ball area', z, outer['ball'], want)
print('layers', layers, 'bad', bad)
)";
  const std::string report = testing_support::RunCommand(python + " " + script + " " + path);
  EXPECT_NE(report.find("layers 36 bad 0"), std::string::npos) << report;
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
