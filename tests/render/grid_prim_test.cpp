// The grid primitive: row estimate that encloses the patch, tessellation density, closed directions,
// and the pixels of a closed pair of patches against the brute-force reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

#include "render/csg_scene.h"
#include "render/grid_prim.h"
#include "render/render_primitives.h"
#include "render/span_csg.h"
#include "render/span_reference.h"

namespace {

using namespace span_reference;

class GridPrimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSpanCsgState();
    ResetRenderPrimitivesState();
    g_rasterWindow = {39, 0, 47, 0};
  }
  void TearDown() override {
    ResetSpanCsgState();
    ResetRenderPrimitivesState();
  }
};

// An 8 x 8 padded grid in raster space whose lowest control row (20.45) shares row 20 with the
// patch's lowest point (about 20.07). The bottom one is mirrored in x (opposite orientation) and in
// depth, so the two patches close into one solid along their shared boundary.
constexpr float kRows[8] = {2.2f, 4.1f, 6.0f, 9.3f, 13.5f, 19.6f, 20.1f, 20.45f};
constexpr float kCols[8] = {3.3f, 4.9f, 7.2f, 12.4f, 20.6f, 27.1f, 30.2f, 31.7f};

std::unique_ptr<Vec3[]> PillowHalf(bool bottom) {
  std::unique_ptr<Vec3[]> grid(new Vec3[64]);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      const bool inner = r >= 3 && r <= 4 && c >= 3 && c <= 4;
      const float z = inner ? 7.0f : 0.0f;
      grid[r * 8 + c] = Vec3(bottom ? kCols[7 - c] : kCols[c], kRows[r], bottom ? -z : z);
    }
  return grid;
}

CGridPrim* PillowPrim(bool bottom, int16_t level = 4) {
  return new CGridPrim(PillowHalf(bottom), 8, 8, level, level, 0, 0);
}

// The triangles a grid primitive tessellates into (read before any row is fed).
std::vector<SceneTriangle> Tessellated(bool bottom) {
  CGridPrim* prim = PillowPrim(bottom);
  prim->StartRow(prim->firstRow);
  std::vector<SceneTriangle> out;
  for (VertexNode* v = prim->triangles; v != nullptr; v = v->next->next->next)
    out.push_back({{Vec3(v->x, v->y, v->depth), Vec3(v->next->x, v->next->y, v->next->depth),
                    Vec3(v->next->next->x, v->next->next->y, v->next->next->depth)}});
  delete prim;
  return out;
}

TEST_F(GridPrimTest, RowEstimateEnclosesThePatchAndItsBottomRowIsDrawn) {
  g_spanShadingMode = 2;
  CGridPrim* probe = PillowPrim(false);
  EXPECT_EQ(probe->firstRow, 2);
  EXPECT_EQ(probe->densityLastRow, 20);  // the integer part of the lowest control row
  EXPECT_EQ(probe->lastRow, 21);         // encloses the patch, whose lowest point is on row 20.07
  delete probe;

  // The engine with the grid primitives, against the reference over the same triangles.
  CsgScene reference;
  reference.width = 48;
  reference.height = 40;
  reference.view = kIdentityMatrix;
  const int top = reference.AddLeaf(Tessellated(false));
  const int bottom = reference.AddLeaf(Tessellated(true));
  reference.root = reference.AddNode(kCsgUnion, {reference.AddNode(kCsgUnionOfLeaves, {top, bottom})});
  Reference brute(reference);

  g_rasterWindow = {39, 0, 47, 0};
  ++g_renderSceneCount;
  CGridPrim* a = PillowPrim(false);
  a->next = PillowPrim(true);
  CCsgNode* solid = new CCsgNode(kCsgUnionOfLeaves, a);
  CCsgNode* root = new CCsgNode(kCsgUnion, solid);
  std::vector<int> pixelsPerRow(40, 0);
  int compared = 0, skipped = 0;
  std::vector<Interval> engine, expected;
  for (int y = 0; y < 40; ++y) {
    if (y >= root->firstRow) CCsgNode::AdvanceScanline(root, y);
    for (int x = std::max(0, root->xMin); x < 48; ++x) {
      DepthCrossing* list = CCsgNode::PixelSpans(root, x);
      ASSERT_TRUE(EngineIntervals(list, engine));
      if (!engine.empty()) ++pixelsPerRow[static_cast<size_t>(y)];
      GiveBackCrossings(list);
    }
  }
  ReleaseRenderScene(root);
  EXPECT_GT(pixelsPerRow[20], 0) << "the bottom row of the patch was lost";
  EXPECT_EQ(pixelsPerRow[21], 0);

  // Pixel by pixel against the reference (a second scan, since the first consumed the primitives).
  ++g_renderSceneCount;
  a = PillowPrim(false);
  a->next = PillowPrim(true);
  root = new CCsgNode(kCsgUnion, new CCsgNode(kCsgUnionOfLeaves, a));
  for (int y = 0; y < 40; ++y) {
    if (y >= root->firstRow) CCsgNode::AdvanceScanline(root, y);
    for (int x = 0; x < 48; ++x) {
      DepthCrossing* list = x >= root->xMin ? CCsgNode::PixelSpans(root, x) : nullptr;
      ASSERT_TRUE(EngineIntervals(list, engine));
      GiveBackCrossings(list);
      if (!brute.Pixel(x, y, expected)) {
        ++skipped;
        continue;
      }
      ++compared;
      EXPECT_TRUE(SameIntervals(engine, expected))
          << "pixel " << x << "," << y << ": engine " << Describe(engine) << " reference " << Describe(expected);
    }
  }
  ReleaseRenderScene(root);
  EXPECT_GT(compared, 10 * skipped);
  EXPECT_EQ(OutstandingSpanRecords(), 0);
  // The blocks kept for a next scene go once the views have been idle.
  ReleaseIdleSpanPools(SpanPoolClockSeconds() + kSpanPoolsIdleSeconds);
  EXPECT_EQ(SpanPoolBlockCount(), 0);
}

TEST_F(GridPrimTest, SmallPatchesAreTessellatedAtHalfTheLevelsInShadedModes) {
  g_renderCameraMatrix = kIdentityMatrix;
  for (int16_t mode : {int16_t{0}, int16_t{1}, int16_t{2}}) {
    g_spanShadingMode = mode;
    CGridPrim* prim = PillowPrim(false, 8);
    prim->StartRow(prim->firstRow);
    EXPECT_EQ(prim->tessellated, 1);
    EXPECT_EQ(prim->rowCount, mode == 2 ? 40 : 20) << mode;  // 5 spans at level 8, or 4 when halved
    EXPECT_EQ(prim->columnCount, mode == 2 ? 40 : 20) << mode;
    EXPECT_EQ(prim->firstRow, 2);  // the estimate is kept
    EXPECT_EQ(prim->controlGrid, nullptr);
    delete prim;
  }
  EXPECT_EQ(OutstandingSpanRecords(), 0);
}

TEST_F(GridPrimTest, ClosedDirectionRepeatsTheFirstRowWithTextureCoordinateOne) {
  g_spanShadingMode = 1;
  g_renderCameraMatrix = kIdentityMatrix;
  // A tube closed along the rows: the padded grid wraps the first three rows at the end.
  const int ring = 6, rows = ring + 3, cols = 6;
  std::unique_ptr<Vec3[]> grid(new Vec3[rows * cols]);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const float a = 6.2831853f * static_cast<float>(r % ring) / ring;
      grid[r * cols + c] = Vec3(6.3f + 4.1f * static_cast<float>(c), 20.2f + 9.0f * std::cos(a), 9.0f * std::sin(a));
    }
  CGridPrim* prim = new CGridPrim(std::move(grid), rows, cols, 2, 2, 1, 0);
  prim->StartRow(prim->firstRow);
  std::map<std::tuple<float, float, float>, std::vector<float>> uAt;
  int atOne = 0;
  for (VertexNode* v = prim->triangles; v != nullptr; v = v->next) {
    ASSERT_NE(v->data, nullptr);
    uAt[{v->x, v->y, v->depth}].push_back(v->data->u);
  }
  for (const auto& [position, us] : uAt) {
    const bool one = std::find(us.begin(), us.end(), 1.0f) != us.end();
    if (!one) continue;
    ++atOne;
    EXPECT_NE(std::find(us.begin(), us.end(), 0.0f), us.end()) << "the copy at u = 1 repeats a vertex at u = 0";
  }
  EXPECT_GT(atOne, 0);
  delete prim;
  EXPECT_EQ(OutstandingSpanRecords(), 0);
}

TEST_F(GridPrimTest, VertexNormalsAreUnitNormalsThroughTheModelMatrix) {
  // A flat patch in the z = 0 plane under a model matrix that doubles x and z: the unit normal (0, 0, 1)
  // through the matrix's linear part has length 2, and the tangents are scaled alike, not normalised.
  g_spanShadingMode = 1;
  g_renderCameraMatrix = kIdentityMatrix;
  Matrix4 scale = kIdentityMatrix;
  scale[0] = 2;
  scale[10] = 2;
  PushRenderMatrix();
  MultiplyRenderMatrix(scale);
  std::unique_ptr<Vec3[]> grid(new Vec3[64]);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) grid[r * 8 + c] = Vec3(kCols[c], kRows[r], 0);
  CGridPrim* prim = new CGridPrim(std::move(grid), 8, 8, 2, 2, 0, 0);
  prim->StartRow(prim->firstRow);
  int checked = 0;
  for (VertexNode* v = prim->triangles; v != nullptr; v = v->next, ++checked) {
    ASSERT_NE(v->data, nullptr);
    EXPECT_NEAR(std::fabs(v->data->normal.z), 2.0f, 1e-4f);
    EXPECT_NEAR(v->data->normal.x, 0.0f, 1e-4f);
    EXPECT_NEAR(v->data->normal.y, 0.0f, 1e-4f);
  }
  EXPECT_GT(checked, 0);
  delete prim;
  PopRenderMatrix();
  EXPECT_EQ(OutstandingSpanRecords(), 0);
}

TEST_F(GridPrimTest, UnusableGridsDrawNothing) {
  g_spanShadingMode = 2;
  std::unique_ptr<Vec3[]> grid(new Vec3[64]);
  for (int k = 0; k < 64; ++k) grid[k] = Vec3(1, static_cast<float>(k), 0);
  grid[9].y = std::numeric_limits<float>::quiet_NaN();
  CGridPrim* prim = new CGridPrim(std::move(grid), 8, 8, 4, 4, 0, 0);
  prim->StartRow(0);
  EXPECT_EQ(prim->triangles, nullptr);
  EXPECT_GT(prim->firstRow, prim->lastRow);
  delete prim;
  CGridPrim* small = new CGridPrim(std::unique_ptr<Vec3[]>(new Vec3[9]), 3, 3, 4, 4, 0, 0);
  small->StartRow(0);
  EXPECT_EQ(small->triangles, nullptr);
  delete small;
  EXPECT_EQ(OutstandingSpanRecords(), 0);
}

}  // namespace
