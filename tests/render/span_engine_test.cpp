// Span-CSG engine details: list sort order, pools, span set-up, triangle row rules, node lifetimes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "render/csg_scene.h"
#include "render/render_primitives.h"
#include "render/span_csg.h"

namespace {

class SpanEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSpanCsgState();
    ResetRenderPrimitivesState();
    g_spanShadingMode = 2;
    g_rasterWindow = {99, 0, 99, 0};
  }
  void TearDown() override {
    ResetSpanCsgState();
    ResetRenderPrimitivesState();
  }
};

// ---------------------------------------------------------------------------------------------
// The sort, against its recursive definition.

using Item = std::pair<int, int>;  // key, id

std::vector<Item> MergeRunFirst(const std::vector<Item>& run, const std::vector<Item>& rest) {
  std::vector<Item> out;
  size_t i = 0, j = 0;
  while (i < run.size() && j < rest.size()) {
    if (rest[j].first < run[i].first)
      out.push_back(rest[j++]);
    else
      out.push_back(run[i++]);
  }
  while (i < run.size()) out.push_back(run[i++]);
  while (j < rest.size()) out.push_back(rest[j++]);
  return out;
}

std::vector<Item> RecursiveAdaptiveSort(const std::vector<Item>& in) {
  if (in.size() < 2) return in;
  std::vector<Item> run;
  if (in[1].first < in[0].first)
    run = {in[1], in[0]};
  else
    run = {in[0], in[1]};
  std::vector<Item> aside;
  for (size_t k = 2; k < in.size(); ++k) {
    if (!(in[k].first < run.back().first))
      run.push_back(in[k]);
    else if (!(run.front().first < in[k].first))
      run.insert(run.begin(), in[k]);
    else
      aside.push_back(in[k]);
  }
  return MergeRunFirst(run, RecursiveAdaptiveSort(aside));
}

std::vector<Item> EngineSort(const std::vector<Item>& in) {
  std::vector<SortProbe> probes(in.size());
  for (size_t k = 0; k < in.size(); ++k)
    probes[k] = {k + 1 < in.size() ? &probes[k + 1] : nullptr, in[k].first, in[k].second};
  std::vector<Item> out;
  for (SortProbe* p = SortProbesAscending(in.empty() ? nullptr : &probes[0]); p != nullptr; p = p->next)
    out.push_back({p->key, p->id});
  return out;
}

TEST_F(SpanEngineTest, SortGivesTheOrderOfTheRecursiveDefinitionTiesIncluded) {
  std::mt19937 random(7);
  std::vector<std::vector<Item>> inputs;
  for (int n : {0, 1, 2, 3, 5, 17, 100, 400}) {
    for (int keyRange : {3, 50, 100000}) {
      std::vector<Item> v;
      for (int k = 0; k < n; ++k) v.push_back({static_cast<int>(random() % keyRange), k});
      inputs.push_back(v);
    }
  }
  // Zig-zag (many runs), with and without ties, and sorted or reversed input with repeats.
  for (int ties : {1, 3, 40}) {
    for (int n : {600, 3001}) {
      std::vector<Item> zig;
      for (int k = 0; k < n; ++k) zig.push_back({(k % 2 ? 10000 - k : k) / ties, k});
      inputs.push_back(zig);
    }
  }
  // Nested ranges that widen later: records refused by early runs that the early runs would take now.
  {
    std::vector<Item> widening;
    for (int k = 0; k < 500; ++k) widening.push_back({(k * 7919) % 997 - (k % 3 == 0 ? k : 0), k});
    inputs.push_back(widening);
  }
  {
    std::vector<Item> up, down;
    for (int k = 0; k < 300; ++k) {
      up.push_back({k / 4, k});
      down.push_back({(300 - k) / 4, k});
    }
    inputs.push_back(up);
    inputs.push_back(down);
  }
  for (const auto& input : inputs) EXPECT_EQ(EngineSort(input), RecursiveAdaptiveSort(input)) << input.size();
}

TEST_F(SpanEngineTest, SortOfALongZigZagListFinishesSorted) {
  // Half a million records alternating low and high, with and without equal keys: the recursive form
  // would nest 250,000 deep, and a run-by-run pass costs about n * n / 4 comparisons.
  const int n = 500000;
  for (int ties : {1, 3}) {
    std::vector<Item> zig;
    for (int k = 0; k < n; ++k) zig.push_back({(k % 2 ? 2 * n - k : k) / ties, k});
    const std::vector<Item> sorted = EngineSort(zig);
    ASSERT_EQ(sorted.size(), zig.size());
    for (size_t k = 1; k < sorted.size(); ++k) ASSERT_LE(sorted[k - 1].first, sorted[k].first);
  }
}

// ---------------------------------------------------------------------------------------------
// Pools

// The pools grow by blocks; the last scene to go leaves them the blocks it used at most, every record
// free, for the next scene, and the views' idle time takes those back.
TEST_F(SpanEngineTest, PoolsGrowByBlocksAndKeepWhatTheLastSceneUsedUntilIdle) {
  std::vector<DepthCrossing*> taken;
  for (int k = 0; k < 1025; ++k) taken.push_back(g_depthCrossingPool.Take());
  EXPECT_EQ(g_depthCrossingPool.blockCount, 2);
  EXPECT_EQ(g_depthCrossingPool.outstanding, 1025);
  EXPECT_EQ(taken[1], taken[0] + 1);  // records handed out in address order
  for (DepthCrossing* c : taken) g_depthCrossingPool.GiveBack(c);
  EXPECT_EQ(g_depthCrossingPool.outstanding, 0);

  ++g_renderSceneCount;
  ++g_renderSceneCount;
  ReleaseRenderScene(nullptr);
  EXPECT_EQ(g_depthCrossingPool.blockCount, 2) << "one scene still alive keeps the pools";
  ReleaseRenderScene(nullptr);
  EXPECT_EQ(SpanPoolBlockCount(), 2) << "the 1025 records' two blocks kept for the next scene";
  EXPECT_EQ(g_renderSceneCount, 0);
  ReleaseRenderScene(nullptr);  // one release too many does not go negative
  EXPECT_EQ(g_renderSceneCount, 0);
  // The next scene takes the kept records, all free, before any new block.
  ++g_renderSceneCount;
  taken.clear();
  for (int k = 0; k < 2048; ++k) taken.push_back(g_depthCrossingPool.Take());
  EXPECT_EQ(g_depthCrossingPool.blockCount, 2);
  for (DepthCrossing* c : taken) g_depthCrossingPool.GiveBack(c);
  // A scene that needs one block leaves one: no more is kept than the last scene used.
  ReleaseRenderScene(nullptr);
  ++g_renderSceneCount;
  taken.clear();
  for (int k = 0; k < 10; ++k) taken.push_back(g_depthCrossingPool.Take());
  for (DepthCrossing* c : taken) g_depthCrossingPool.GiveBack(c);
  ReleaseRenderScene(nullptr);
  EXPECT_EQ(SpanPoolBlockCount(), 1);
  // Idle for less than the time: kept; for the time: given back. A scene alive keeps them too.
  const double now = SpanPoolClockSeconds();
  ReleaseIdleSpanPools(now + 0.5 * kSpanPoolsIdleSeconds);
  EXPECT_EQ(SpanPoolBlockCount(), 1);
  ++g_renderSceneCount;
  ReleaseIdleSpanPools(now + 2 * kSpanPoolsIdleSeconds);
  EXPECT_EQ(SpanPoolBlockCount(), 1);
  --g_renderSceneCount;
  ReleaseIdleSpanPools(now + kSpanPoolsIdleSeconds);
  EXPECT_EQ(SpanPoolBlockCount(), 0);
  // A new scene afterwards starts with empty pools.
  DepthCrossing* c = g_depthCrossingPool.Take();
  EXPECT_EQ(g_depthCrossingPool.blockCount, 1);
  g_depthCrossingPool.GiveBack(c);

  // The reset also takes back the renderer's hooks, so that a test that stops half-way leaves none.
  static int releases;  // a captureless hook counts here; set again for every run of the test
  releases = 0;
  g_releaseRenderResources = [] { ++releases; };
  g_flatVertexColour = [](const RenderMaterial*, Vec3, float rgb[3]) { rgb[0] = rgb[1] = rgb[2] = 0; };
  g_materialAttributeQuery = [](const RenderMaterial*) { return 0u; };
  ++g_renderSceneCount;
  ReleaseRenderScene(nullptr);
  EXPECT_EQ(releases, 1);
  ResetSpanCsgState();
  EXPECT_EQ(g_releaseRenderResources, nullptr);
  EXPECT_EQ(g_flatVertexColour, nullptr);
  EXPECT_EQ(g_materialAttributeQuery, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Row spans

struct SpanCase {
  float leftX, rightX;
  bool covers;
  int firstX, endX;
};

TEST_F(SpanEngineTest, RowSpanSetUpAndNarrowSpans) {
  g_rasterWindow = {99, 0, 50, 2};
  const SpanCase cases[] = {
      {5.25f, 9.5f, true, 6, 10},
      {5.000095f, 5.0001f, false, 0, 0},  // straddles a pixel boundary but is narrower than 1e-5
      {5.2f, 5.8f, false, 0, 0},          // no pixel centre inside
      {-3.5f, 6.5f, true, 2, 7},          // starts left of the window: clipped to xMin
      {60.2f, 70.0f, false, 0, 0},        // right of the window
      {-1e30f, 1e30f, true, 2, 52},       // huge: clipped without overflow
  };
  for (const SpanCase& c : cases) {
    EdgeRecord a, b;
    a.x = c.rightX;  // edge A right of B: direction -1
    a.depth = 10;
    b.x = c.leftX;
    b.depth = 0;
    RowSpan span;
    span.edgeA = &a;
    span.edgeB = &b;
    const bool covers = SetupRowSpan(&span);
    EXPECT_EQ(covers, c.covers) << c.leftX << " " << c.rightX;
    if (!covers || !c.covers) continue;
    EXPECT_EQ(span.direction, -1);
    EXPECT_EQ(span.firstX, c.firstX);
    EXPECT_EQ(span.endX, c.endX);
    if (c.rightX < 100) {
      const float expected = 10.0f * (static_cast<float>(c.firstX) - c.leftX) / (c.rightX - c.leftX);
      EXPECT_NEAR(span.depth, expected, 1e-4);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Triangle primitive

CPolygonPrim* Prim(const std::vector<std::array<float, 9>>& triangles) {
  VertexNode* list = nullptr;
  g_vertexAppendCell = &list;
  for (const auto& t : triangles) AppendTriangle(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8]);
  g_vertexAppendCell = nullptr;
  CPolygonPrim* prim = new CPolygonPrim;
  prim->SetTriangles(list);
  return prim;
}

int CountNodes(const VertexNode* v) {
  int n = 0;
  for (; v != nullptr; v = v->next) ++n;
  return n;
}

// Rows 0..19 on which the primitive has at least one span.
std::vector<int> CoveredRows(CPolygonPrim* prim) {
  std::vector<int> rows;
  for (int y = 0; y < 20; ++y) {
    if (y < prim->firstRow) continue;
    CCsgNode::AdvanceScanline(prim, y);
    if (prim->rowSpans != nullptr) rows.push_back(y);
  }
  return rows;
}

TEST_F(SpanEngineTest, TriangleRowsFollowSnappingAndTopInclusiveBottomExclusive) {
  struct Case {
    std::array<float, 9> triangle;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {{1.2f, 3, 0, 9.7f, 3, 0, 5.3f, 7, 0}, {3, 4, 5, 6}},             // flat top on a row, bottom on a row
      {{1.2f, 2.9995f, 0, 9.7f, 3.0004f, 0, 5.3f, 7.0007f, 0}, {3, 4, 5, 6}},  // within 0.001: snapped
      {{1.2f, 2.5f, 0, 9.7f, 2.5f, 0, 5.3f, 6.5f, 0}, {3, 4, 5, 6}},     // half-way: not moved
      {{5.3f, 2, 0, 9.7f, 8, 0, 1.2f, 8, 0}, {3, 4, 5, 6, 7}},  // apex on row 2 has no width there
      {{1.2f, 2.2f, 0, 9.7f, 2.6f, 0, 5.3f, 2.9f, 0}, {}},               // between two rows
  };
  for (const Case& c : cases) {
    CPolygonPrim* prim = Prim({c.triangle});
    EXPECT_EQ(CoveredRows(prim), c.rows);
    delete prim;
  }
  EXPECT_EQ(OutstandingSpanRecords(), 0);
}

TEST_F(SpanEngineTest, LargeRasterCoordinatesRoundLikeSmallOnes) {
  // A triangle with its vertices on whole rows and columns, placed at the origin and far along both
  // axes (large renders, fine sampling grids): every row's first and end pixel, relative to the
  // placement, must be the same. Rounding up in single precision turns a whole 8192 into 8193.
  auto spansAt = [](int offset) {
    const float o = static_cast<float>(offset);
    g_rasterWindow = {offset + 99, offset, offset + 199, offset};
    CPolygonPrim* prim = Prim({{o + 100, o, 0, o + 150, o + 50, 5, o + 40, o + 50, 5}});
    std::vector<std::array<int, 3>> rows;
    for (int y = offset; y < offset + 60; ++y) {
      CCsgNode::AdvanceScanline(prim, y);
      for (const RowSpan* span = prim->pendingSpans; span != nullptr; span = span->nextInRow)
        rows.push_back({y - offset, span->firstX - offset, span->endX - offset});
    }
    delete prim;
    return rows;
  };
  const auto reference = spansAt(0);
  ASSERT_EQ(reference.size(), 49u);  // rows 1 to 49 (the apex row has no width)
  EXPECT_EQ(reference[9], (std::array<int, 3>{10, 88, 110}));  // left edge 88.0 covered, right 110.0 not
  for (int offset : {8192, 70000}) EXPECT_EQ(spansAt(offset), reference) << offset;
  EXPECT_EQ(OutstandingSpanRecords(), 0);
}

TEST_F(SpanEngineTest, FarAwayAndNonFiniteTrianglesDoNotBreakSetUp) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  CPolygonPrim* prim = Prim({
      {1.2f, 500000000.0f, 0, 9.7f, 500000003.0f, 0, 5.3f, 500000007.0f, 0},  // far below the picture
      {1.2f, -3e8f, 0, 9.7f, 4.5f, 0, 1.2f, 4.5f, 0},                         // far above, reaching in
      {nan, 1, 0, 9.7f, 3, 0, 5.3f, 7, 0},                                    // refused
      {1.2f, 1, 0, 9.7f, inf, 0, 5.3f, 7, 0},                                 // refused
      {1.2f, 1e30f, 0, 9.7f, 2e30f, 0, 5.3f, 3e30f, 0},                       // huge but finite
      {-1e30f, 2.5f, 0, 1e30f, 2.5f, 1, 5.3f, 6.5f, 2},                       // huge in x
  });
  EXPECT_EQ(CountNodes(prim->triangles), 12);
  EXPECT_EQ(g_vertexNodePool.outstanding, 12);
  EXPECT_LE(prim->firstRow, -300000000);
  const std::vector<int> rows = CoveredRows(prim);
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  delete prim;
  EXPECT_EQ(OutstandingSpanRecords(), 0);
}

TEST_F(SpanEngineTest, TrianglesAreOrderedByFirstRowLaterFirstWithinARow) {
  CPolygonPrim* prim = Prim({
      {1, 4, 1, 3, 6, 1, 0, 6, 1},
      {1, 2, 2, 3, 6, 2, 0, 6, 2},
      {1, 4, 3, 3, 6, 3, 0, 6, 3},
      {1, 6.5f, 4, 3, 2, 4, 0, 9, 4},  // top vertex second: rotated to the front
  });
  std::vector<float> depths;
  for (VertexNode* v = prim->triangles; v != nullptr; v = v->next->next->next) depths.push_back(v->depth);
  EXPECT_EQ(depths, (std::vector<float>{4, 2, 3, 1}));
  EXPECT_FLOAT_EQ(prim->triangles->y, 2.0f);
  EXPECT_FLOAT_EQ(prim->triangles->next->y, 9.0f);  // cyclic order kept: (3,2) then (0,9) then (1,6.5)
  EXPECT_EQ(prim->firstRow, 2);
  EXPECT_EQ(prim->lastRow, 9);
  delete prim;
}

// ---------------------------------------------------------------------------------------------
// Nodes and the interval operations at exact ties

CsgScene RasterScene() {
  CsgScene s;
  s.width = 40;
  s.height = 30;
  s.view = kIdentityMatrix;
  s.view[12] = 0.137f;
  s.view[13] = 0.271f;
  return s;
}

std::vector<SceneTriangle> Box(float x0, float y0, float z0, float x1, float y1, float z1) {
  std::vector<SceneTriangle> t;
  AddBox(t, Vec3(x0, y0, z0), Vec3(x1, y1, z1));
  return t;
}

struct TieCase {
  uint8_t op;
  float bNear, bFar;  // the second box's depth range; the first box spans 0..10
  std::vector<float> pairs;  // expected crossing depths at the centre pixel
  int fromSecond;            // index of a crossing that must come from the second leaf, or -1
};

TEST_F(SpanEngineTest, TouchingAndEqualDepthsAtExactTies) {
  const TieCase cases[] = {
      {kCsgUnion, 20, 10, {20, 0}, -1},         // touching intervals merge in a union
      {kCsgIntersection, 20, 10, {}, -1},       // and give nothing in an intersection
      {kCsgDifference, 10, 5, {5, 0}, 0},       // subtrahend level with the entry: its exit is the entry
      {kCsgDifference, 12, -2, {}, -1},         // covers the whole minuend
      {kCsgDifference, 7, 3, {10, 7, 3, 0}, 1}, // cuts the middle: two pairs, inner crossings its own
  };
  for (const TieCase& c : cases) {
    CsgScene s = RasterScene();
    const int a = s.AddLeaf(Box(5.3f, 4.6f, 0, 30.4f, 25.2f, 10));
    const int b = s.AddLeaf(Box(10.3f, 8.6f, c.bFar, 20.4f, 20.2f, c.bNear));
    s.root = s.AddNode(c.op, {a, b});
    int checked = 0;
    ScanScene(s, [&](int x, int y, const DepthCrossing* list) {
      if (x != 15 || y != 14) return;
      ++checked;
      std::vector<float> depths;
      std::vector<const DepthCrossing*> records;
      for (const DepthCrossing* d = list; d != nullptr; d = d->next) {
        depths.push_back(d->depth);
        records.push_back(d);
      }
      EXPECT_EQ(depths, c.pairs) << static_cast<int>(c.op) << " " << c.bNear;
      if (c.fromSecond >= 0 && static_cast<size_t>(c.fromSecond) < records.size()) {
        // The second leaf's faces lie at its own depths; the minuend has none there.
        const float d = records[static_cast<size_t>(c.fromSecond)]->depth;
        EXPECT_TRUE(d == c.bNear || d == c.bFar);
      }
    });
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(OutstandingSpanRecords(), 0);
  }
}

TEST_F(SpanEngineTest, RetiredChildrenLeaveNoVisitingListBehind) {
  // Two boxes that end at row 10, and one that starts at row 20: between them, and after the last,
  // nothing is active, while callers keep visiting pixels from the root's last xMin.
  for (bool withLater : {false, true}) {
    CsgScene s = RasterScene();
    std::vector<int> children = {s.AddLeaf(Box(5.3f, 2.6f, 0, 30.4f, 9.2f, 10)),
                                 s.AddLeaf(Box(8.3f, 3.6f, 2, 20.4f, 9.6f, 12))};
    if (withLater) children.push_back(s.AddLeaf(Box(8.3f, 20.6f, 2, 20.4f, 24.6f, 12)));
    s.root = s.AddNode(kCsgUnion, children);
    g_spanShadingMode = 2;
    g_rasterWindow = {s.height - 1, 0, s.width - 1, 0};
    CCsgNode* root = BuildSceneTree(s);
    int coveredRows = 0;
    for (int y = 0; y < s.height; ++y) {
      if (y >= root->firstRow) CCsgNode::AdvanceScanline(root, y);
      if (y >= 11 && y < 20) {
        EXPECT_EQ(root->byX, nullptr);
        EXPECT_EQ(root->xMax, -9999);
      }
      bool any = false;
      for (int x = std::max(0, root->xMin); x < s.width; ++x) {
        DepthCrossing* list = CCsgNode::PixelSpans(root, x);
        any = any || list != nullptr;
        GiveBackCrossings(list);
      }
      coveredRows += any ? 1 : 0;
      if (y >= 11 && y < 20) {
        EXPECT_FALSE(any) << y;
      }
    }
    EXPECT_EQ(coveredRows, withLater ? 7 + 4 : 7);
    ReleaseRenderScene(root);
    EXPECT_EQ(OutstandingSpanRecords(), 0);
    // The blocks kept for a next scene go once the views have been idle.
    ReleaseIdleSpanPools(SpanPoolClockSeconds() + kSpanPoolsIdleSeconds);
    EXPECT_EQ(SpanPoolBlockCount(), 0);
  }
}

TEST_F(SpanEngineTest, LateFirstRowAndTwoScenesAlive) {
  // The first row advanced may lie inside the scene; two scenes share the pools until both go.
  CsgScene s = RasterScene();
  s.root = s.AddLeaf(Box(5.3f, 2.6f, 0, 30.4f, 25.2f, 10));
  g_rasterWindow = {s.height - 1, 0, s.width - 1, 0};
  CCsgNode* first = BuildSceneTree(s);
  CCsgNode* second = BuildSceneTree(s);
  for (int y = 12; y < 14; ++y) {
    CCsgNode::AdvanceScanline(first, y);
    for (int x = std::max(0, first->xMin); x < s.width; ++x) {
      DepthCrossing* list = CCsgNode::PixelSpans(first, x);
      if (x == 15) {
        ASSERT_NE(list, nullptr);
        EXPECT_FLOAT_EQ(list->depth, 10);
        EXPECT_FLOAT_EQ(list->next->depth, 0);
      }
      GiveBackCrossings(list);
    }
  }
  ReleaseRenderScene(first);
  EXPECT_GT(SpanPoolBlockCount(), 0);
  ReleaseRenderScene(second);
  // The blocks kept for a next scene go once the views have been idle.
  ReleaseIdleSpanPools(SpanPoolClockSeconds() + kSpanPoolsIdleSeconds);
  EXPECT_EQ(SpanPoolBlockCount(), 0);
  EXPECT_EQ(OutstandingSpanRecords(), 0);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------
// Surface attributes in the shaded modes

struct Corner {
  float x, y, depth, u, v;
  Vec3 normal;
};

void Barycentric(const Corner c[3], float x, float y, float w[3]) {
  const float d = (c[1].y - c[2].y) * (c[0].x - c[2].x) + (c[2].x - c[1].x) * (c[0].y - c[2].y);
  w[0] = ((c[1].y - c[2].y) * (x - c[2].x) + (c[2].x - c[1].x) * (y - c[2].y)) / d;
  w[1] = ((c[2].y - c[0].y) * (x - c[2].x) + (c[0].x - c[2].x) * (y - c[2].y)) / d;
  w[2] = 1 - w[0] - w[1];
}

TEST_F(SpanEngineTest, ShadedModesInterpolateAttributesAcrossEachPixel) {
  const Corner corners[3] = {{2.3f, 1.2f, 1, 0, 0, Vec3(0, 0, 1)},
                             {30.6f, 3.4f, 5, 1, 0.5f, Vec3(1, 0, 0)},
                             {10.1f, 25.7f, 9, 0.2f, 1, Vec3(0, 1, 0)}};
  // Also with the first row fed inside the triangle and the window's first column inside it, so that
  // edge and span attributes start part-way along.
  for (int late : {0, 1})
  for (int16_t mode : {int16_t{0}, int16_t{1}}) {
    g_spanShadingMode = mode;
    g_rasterWindow = {99, 0, 99, late ? 13 : 0};
    g_flatVertexColour = [](const RenderMaterial*, Vec3 n, float rgb[3]) {
      rgb[0] = n.x;
      rgb[1] = n.y;
      rgb[2] = n.z;
    };
    VertexNode* list = nullptr;
    g_vertexAppendCell = &list;
    AppendTriangle(corners[0].x, corners[0].y, corners[0].depth, corners[1].x, corners[1].y, corners[1].depth,
                   corners[2].x, corners[2].y, corners[2].depth);
    g_vertexAppendCell = nullptr;
    int k = 0;
    for (VertexNode* v = list; v != nullptr; v = v->next, ++k) {
      v->data = g_vertexDataPool.Take();
      v->data->u = corners[k].u;
      v->data->v = corners[k].v;
      v->data->normal = corners[k].normal;
      v->data->position = Vec3(corners[k].x, corners[k].y, corners[k].depth);
    }
    CPolygonPrim* prim = new CPolygonPrim;
    prim->SetTriangles(list);
    int checked = 0;
    for (int y = prim->firstRow + (late ? 9 : 0); y < prim->lastRow; ++y) {
      CCsgNode::AdvanceScanline(prim, y);
      for (int x = std::max(g_rasterWindow.xMin, prim->xMin); x < 40; ++x) {
        DepthCrossing* crossings = LeafCrossings(prim, x);
        if (crossings != nullptr) {
          EXPECT_EQ(crossings->next, nullptr);
          const SurfaceSample* s = crossings->span->sample;
          ASSERT_NE(s, nullptr);
          float w[3];
          Barycentric(corners, static_cast<float>(x), static_cast<float>(y), w);
          const float depth = w[0] * corners[0].depth + w[1] * corners[1].depth + w[2] * corners[2].depth;
          EXPECT_NEAR(crossings->depth, depth, 1e-3);
          if (mode == 1) {
            EXPECT_NEAR(s->u, w[0] * corners[0].u + w[1] * corners[1].u + w[2] * corners[2].u, 1e-3);
            EXPECT_NEAR(s->v, w[0] * corners[0].v + w[1] * corners[1].v + w[2] * corners[2].v, 1e-3);
            EXPECT_NEAR(s->normal.x, w[1], 1e-3);
            EXPECT_NEAR(s->position.z, depth, 1e-3);
          } else {
            EXPECT_NEAR(s->colour[0], w[1], 1e-3);
            EXPECT_NEAR(s->colour[1], w[2], 1e-3);
            EXPECT_NEAR(s->colour[2], w[0], 1e-3);
          }
          ++checked;
        }
        GiveBackCrossings(crossings);
      }
    }
    EXPECT_GT(checked, late ? 50 : 200);
    delete prim;
    g_flatVertexColour = nullptr;
    EXPECT_EQ(OutstandingSpanRecords(), 0);
  }
}

TEST_F(SpanEngineTest, RenderMatrixStackAndProjection) {
  Matrix4 move = kIdentityMatrix;
  move[12] = 3;
  g_renderCameraMatrix = kIdentityMatrix;
  g_renderCameraMatrix[0] = 2;
  PushRenderMatrix();
  MultiplyRenderMatrix(move);
  Vec3 p = ProjectPoint(1, 2, 3);
  EXPECT_FLOAT_EQ(p.x, 8);  // (1 + 3) * 2
  EXPECT_FLOAT_EQ(p.y, 2);
  g_renderCameraMatrix[15] = 2;  // w = 2: divided
  p = ProjectPoint(1, 2, 3);
  EXPECT_FLOAT_EQ(p.x, 4);
  EXPECT_FLOAT_EQ(p.z, 1.5f);
  PopRenderMatrix();
  PopRenderMatrix();  // the base stays
  EXPECT_EQ(g_renderMatrixTop, &g_renderMatrixBase);
  EXPECT_FLOAT_EQ(CurrentRenderMatrix()[0], 1);
}

}  // namespace
