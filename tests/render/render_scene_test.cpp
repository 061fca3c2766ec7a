// The render scene built from the object list: the tree's shape for the placement rules of jewels,
// super subtractors and Boolean objects, and every pixel's coverage against the brute-force
// reference; the engine's pools are empty after each scene. The converters, caps, blocks, jewels and
// normals on their own, and objects whose type code names another class.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/block_object.h"
#include "model/curve_object.h"
#include "model/facet_object.h"
#include "model/gem_library.h"
#include "model/jewel_object.h"
#include "model/group_object.h"
#include "model/object_list.h"
#include "model/surface_object.h"
#include "model/type_registry.h"
#include "render/csg_scene.h"
#include "render/render_material.h"
#include "render/render_primitives.h"
#include "render/render_scene.h"
#include "app/progress.h"
#include "view/background_image.h"
#include "render/span_csg.h"
#include "render/span_reference.h"

namespace {

using namespace span_reference;

constexpr int kWidth = 48;
constexpr int kHeight = 40;

Matrix4 View() {
  Matrix4 m = kIdentityMatrix;
  m[12] = 0.137f;
  m[13] = 0.271f;
  return m;
}

// A facet object of the triangles (3 points each); with `quads` it joins every two triangles that
// share a diagonal into one 4-point face.
CFacetObject* MakeFacet(const std::vector<SceneTriangle>& triangles, bool quads = false) {
  auto* facet = new CFacetObject;
  const int n = static_cast<int>(triangles.size()) * 3;
  std::vector<Vec3> points(static_cast<size_t>(n));
  for (size_t t = 0; t < triangles.size(); ++t)
    for (int k = 0; k < 3; ++k) points[t * 3 + static_cast<size_t>(k)] = triangles[t].p[k];
  facet->SetPoints(n, points.data());
  std::vector<int32_t> sizes, indices;
  for (int t = 0; t < static_cast<int>(triangles.size()); ++t) {
    if (quads && t % 2 == 0) {
      // AddBox's triangle pairs (a, b, c) and (a, c, d) make the quad a, b, c, d.
      sizes.push_back(4);
      indices.insert(indices.end(), {t * 3, t * 3 + 1, t * 3 + 2, (t + 1) * 3 + 2});
      continue;
    }
    if (quads) continue;
    sizes.push_back(3);
    indices.insert(indices.end(), {t * 3, t * 3 + 1, t * 3 + 2});
  }
  int32_t* s = new int32_t[sizes.size()];
  int32_t* i = new int32_t[indices.size()];
  std::copy(sizes.begin(), sizes.end(), s);
  std::copy(indices.begin(), indices.end(), i);
  facet->SetFaces(static_cast<int>(sizes.size()), s, i);
  return facet;
}

void Link(CSceneObject* object) {
  object->next = nullptr;
  *g_appendCell = object;
  g_appendCell = &object->next;
}

// The shapes every case is made of, each with a first row of its own so that a leaf names its shape.
struct Shapes {
  std::map<char, std::vector<SceneTriangle>> triangles;
  std::map<int, char> byFirstRow;
  Shapes() {
    AddBox(triangles['A'], Vec3(4, 4, 0), Vec3(30, 30, 10));
    AddBox(triangles['B'], Vec3(20, 8, 2), Vec3(44, 24, 8));
    AddBox(triangles['C'], Vec3(10, 20, -2), Vec3(24, 37, 12));
    AddSphere(triangles['S'], Vec3(17, 19, 10), 9, 24, 12);
    AddSphere(triangles['J'], Vec3(30, 27, 5), 6, 24, 12);
    AddBox(triangles['Q'], Vec3(6, 2, 1), Vec3(40, 34, 9));
    const Matrix4 view = View();
    for (const auto& [name, list] : triangles) {
      float top = 1e30f;
      for (const SceneTriangle& t : list)
        for (const Vec3& p : t.p) top = std::min(top, Snapped(TransformPoint(p, view).y));
      byFirstRow[static_cast<int>(std::ceil(top))] = name;
    }
  }
};

const Shapes& TheShapes() {
  static const Shapes shapes;
  return shapes;
}

// Builds a case's objects and its reference tree side by side.
struct CaseBuilder {
  CsgScene reference;
  std::map<char, int> leaves;

  CFacetObject* Object(char name, bool link = true) {
    CFacetObject* facet = MakeFacet(TheShapes().triangles.at(name), name == 'Q');
    if (name == 'S') facet->superSubtractor = 1;
    if (name == 'J') facet->jewelFlag = 1;
    if (link) Link(facet);
    return facet;
  }
  int Leaf(char name) {
    auto found = leaves.find(name);
    if (found != leaves.end()) return found->second;
    return leaves[name] = reference.AddLeaf(TheShapes().triangles.at(name));
  }
  CGroupObject* Group(uint8_t kind, const std::string& children, bool link = true) {
    auto* group = new CGroupObject;
    group->booleanKind = kind;
    for (char c : children) group->AppendChild(Object(c, false));
    if (link) Link(group);
    return group;
  }
};

std::string Describe(const CCsgNode* node) {
  if (node == nullptr) return "null";
  if (node->op == kCsgLeaf) {
    auto found = TheShapes().byFirstRow.find(node->firstRow);
    return found == TheShapes().byFirstRow.end() ? "?" : std::string(1, found->second);
  }
  std::vector<std::string> parts;
  for (const CCsgNode* c = node->pending; c != nullptr; c = c->next) parts.push_back(Describe(c));
  if (node->op != kCsgDifference) std::sort(parts.begin(), parts.end());
  std::string out = node->op == kCsgUnion ? "U(" : node->op == kCsgIntersection ? "I(" : node->op == kCsgDifference ? "D(" : "L(";
  for (size_t k = 0; k < parts.size(); ++k) out += (k ? "," : "") + parts[k];
  return out + ")";
}

struct SceneCase {
  const char* name;
  const char* shape;
  std::function<void(CaseBuilder&)> build;  // objects, and the reference's root (left -1 for none)
};

const SceneCase kCases[] = {
    {"one_object", "U(A)", [](CaseBuilder& b) {
       b.Object('A');
       b.reference.root = b.reference.AddNode(kCsgUnion, {b.Leaf('A')});
     }},
    {"super_subtractor_cuts_every_ordinary_object", "D(U(A,B),U(S))", [](CaseBuilder& b) {
       b.Object('A');
       b.Object('S');
       b.Object('B');
       const int body = b.reference.AddNode(kCsgUnion, {b.Leaf('A'), b.Leaf('B')});
       b.reference.root = b.reference.AddNode(kCsgDifference, {body, b.Leaf('S')});
     }},
    {"only_super_subtractors_is_empty", "null", [](CaseBuilder& b) { b.Object('S'); }},
    {"jewels_join_the_top_union_uncut", "U(D(U(A),U(S)),J)", [](CaseBuilder& b) {
       b.Object('J');
       b.Object('A');
       b.Object('S');
       const int body = b.reference.AddNode(kCsgDifference, {b.reference.AddNode(kCsgUnion, {b.Leaf('A')}), b.Leaf('S')});
       b.reference.root = b.reference.AddNode(kCsgUnion, {body, b.Leaf('J')});
     }},
    {"super_subtractors_go_when_only_jewels_remain", "U(J)", [](CaseBuilder& b) {
       b.Object('S');
       b.Object('J');
       b.reference.root = b.reference.AddNode(kCsgUnion, {b.Leaf('J')});
     }},
    {"jewel_member_of_a_union_is_lifted_out", "U(J,U(A))", [](CaseBuilder& b) {
       b.Group(kBooleanUnion, "AJ");
       b.reference.root = b.reference.AddNode(kCsgUnion, {b.reference.AddNode(kCsgUnion, {b.Leaf('A')}), b.Leaf('J')});
     }},
    {"jewel_subtractor_cuts_its_body", "U(D(A,J))", [](CaseBuilder& b) {
       b.Group(kBooleanSubtraction, "AJ");
       b.reference.root =
           b.reference.AddNode(kCsgUnion, {b.reference.AddNode(kCsgDifference, {b.Leaf('A'), b.Leaf('J')})});
     }},
    {"super_subtractor_as_subtractor_stays_in_place", "U(B,D(A,S))", [](CaseBuilder& b) {
       b.Group(kBooleanSubtraction, "AS");
       b.Object('B');
       b.reference.root =
           b.reference.AddNode(kCsgUnion, {b.reference.AddNode(kCsgDifference, {b.Leaf('A'), b.Leaf('S')}), b.Leaf('B')});
     }},
    {"super_subtractor_member_of_a_union_is_lifted_out", "D(U(A,B),U(S))", [](CaseBuilder& b) {
       b.Group(kBooleanUnion, "AS");
       b.Object('B');
       const int body = b.reference.AddNode(kCsgUnion, {b.Leaf('A'), b.Leaf('B')});
       b.reference.root = b.reference.AddNode(kCsgDifference, {body, b.Leaf('S')});
     }},
    {"three_operand_subtraction_cuts_by_a_union", "U(D(A,U(B,C)))", [](CaseBuilder& b) {
       b.Group(kBooleanSubtraction, "ABC");
       const int cut = b.reference.AddNode(kCsgDifference, {b.Leaf('A'), b.Leaf('B'), b.Leaf('C')});
       b.reference.root = b.reference.AddNode(kCsgUnion, {cut});
     }},
    {"intersection", "U(I(A,B))", [](CaseBuilder& b) {
       b.Group(kBooleanIntersection, "AB");
       b.reference.root =
           b.reference.AddNode(kCsgUnion, {b.reference.AddNode(kCsgIntersection, {b.Leaf('A'), b.Leaf('B')})});
     }},
    {"hidden_body_gives_nothing", "U(C)", [](CaseBuilder& b) {
       b.Group(kBooleanSubtraction, "AB")->children->state = kStateHidden;
       b.Object('C');
       b.reference.root = b.reference.AddNode(kCsgUnion, {b.Leaf('C')});
     }},
    {"faces_of_four_points_are_triangulated", "U(Q)", [](CaseBuilder& b) {
       b.Object('Q');
       b.reference.root = b.reference.AddNode(kCsgUnion, {b.Leaf('Q')});
     }},
};

class RenderSceneTest : public ::testing::TestWithParam<SceneCase> {
 protected:
  void SetUp() override {
    ResetSpanCsgState();
    ResetObjectList();
  }
  void TearDown() override {
    ResetObjectList();
    ResetSpanCsgState();
  }
};

TEST_P(RenderSceneTest, ShapeAndEveryPixelAgreeWithTheReference) {
  ASSERT_EQ(TheShapes().byFirstRow.size(), TheShapes().triangles.size()) << "shapes must start on rows of their own";
  CaseBuilder builder;
  builder.reference.width = kWidth;
  builder.reference.height = kHeight;
  builder.reference.view = View();
  GetParam().build(builder);

  g_spanShadingMode = 2;
  g_rasterWindow = {kHeight - 1, 0, kWidth - 1, 0};
  CCsgNode* root = BuildRenderScene(View(), false);
  EXPECT_EQ(g_renderSceneCount, 1);
  EXPECT_EQ(Describe(root), GetParam().shape);

  Reference reference(builder.reference);
  int compared = 0, skipped = 0, covered = 0;
  std::vector<Interval> expected, engine;
  for (int y = 0; y < kHeight; ++y) {
    if (root != nullptr && y >= root->firstRow) CCsgNode::AdvanceScanline(root, y);
    for (int x = 0; x < kWidth; ++x) {
      DepthCrossing* list = (root != nullptr && x >= root->xMin) ? CCsgNode::PixelSpans(root, x) : nullptr;
      ASSERT_TRUE(EngineIntervals(list, engine)) << x << "," << y;
      GiveBackCrossings(list);
      if (builder.reference.root < 0) {
        EXPECT_TRUE(engine.empty()) << x << "," << y;
        continue;
      }
      if (!reference.Pixel(x, y, expected)) {
        ++skipped;
        continue;
      }
      ++compared;
      if (!Normalised(expected).empty()) ++covered;
      EXPECT_TRUE(SameIntervals(engine, expected))
          << "pixel " << x << "," << y << ": engine " << span_reference::Describe(Normalised(engine)) << " reference "
          << span_reference::Describe(Normalised(expected));
    }
  }
  ReleaseRenderScene(root);
  if (builder.reference.root >= 0) {
    EXPECT_GT(compared, 10 * skipped);
    EXPECT_GT(covered, 50);
  }
  EXPECT_EQ(g_renderSceneCount, 0);
  EXPECT_EQ(OutstandingSpanRecords(), 0);
  // The blocks kept for a next scene go once the views have been idle.
  ReleaseIdleSpanPools(SpanPoolClockSeconds() + kSpanPoolsIdleSeconds);
  EXPECT_EQ(SpanPoolBlockCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderSceneTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

// A surface net of 4 x 4 points on a cylinder about z: closed in u (around), open in v (along z).
CSurfaceObject* MakeTube(bool closedV) {
  auto* s = new CSurfaceObject;
  s->rows = 6;
  s->cols = 4;
  Vec3 points[24];
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 4; ++j) {
      const float a = 6.2831853f * static_cast<float>(i) / 6.0f;
      points[i * 4 + j] = Vec3(24 + 10 * std::cos(a), 20 + 10 * std::sin(a), 4.0f * static_cast<float>(j));
    }
  s->SetPoints(24, points);
  s->uClosed = 1;
  s->vClosed = closedV ? 1 : 0;
  s->uLevel = s->vLevel = 4;
  return s;
}

TEST(RenderSceneSurfaces, OpenDirectionsGetCapsAClosedSurfaceIsABareGrid) {
  ResetSpanCsgState();
  ResetObjectList();
  for (int mode : {2, 1}) {
    g_spanShadingMode = static_cast<int16_t>(mode);
    g_rasterWindow = {kHeight - 1, 0, kWidth - 1, 0};
    Link(MakeTube(false));
    Link(MakeTube(true));
    ResetRenderPrimitivesState();
    g_renderCameraMatrix = View();
    CCsgNode* root = BuildRenderScene(View(), false);
    ASSERT_NE(root, nullptr);
    std::vector<uint8_t> ops;
    int caps = 0;
    for (const CCsgNode* c = root->pending; c != nullptr; c = c->next) {
      ops.push_back(c->op);
      if (c->op == kCsgUnionOfLeaves) {
        for (const CCsgNode* leaf = c->pending; leaf != nullptr; leaf = leaf->next) {
          ++caps;
          EXPECT_EQ(leaf->material != nullptr, mode == 1);
        }
      } else {
        EXPECT_EQ(c->material != nullptr, mode == 1);
      }
    }
    std::sort(ops.begin(), ops.end());
    EXPECT_EQ(ops, (std::vector<uint8_t>{kCsgLeaf, kCsgUnionOfLeaves})) << mode;
    EXPECT_EQ(caps, 3) << "the grid and its two caps";
    // The capped tube is a closed solid: its middle pixels have one pair.
    int paired = 0;
    for (int y = 0; y < kHeight; ++y) {
      if (y >= root->firstRow) CCsgNode::AdvanceScanline(root, y);
      for (int x = std::max(0, root->xMin); x < kWidth; ++x) {
        DepthCrossing* list = CCsgNode::PixelSpans(root, x);
        if (y == 20 && x == 24 && list != nullptr && list->next != nullptr && list->next->next == nullptr) ++paired;
        GiveBackCrossings(list);
      }
    }
    EXPECT_EQ(paired, 1) << mode;
    ReleaseRenderScene(root);
    EXPECT_EQ(OutstandingSpanRecords(), 0);
    ResetObjectList();
  }
  ResetRenderPrimitivesState();
  ResetSpanCsgState();
}

// A net only two points wide with free ends in that direction pads to two columns (or rows): the
// caps of the other direction find no neighbours beside their boundary points there, and the net is
// converted without reading outside its padded grid.
TEST(RenderSceneSurfaces, NetTwoPointsWideWithFreeEndsStaysInsideItsGrid) {
  ResetSpanCsgState();
  for (bool alongRows : {false, true}) {
    for (int mode : {2, 1}) {
      ResetObjectList();
      g_spanShadingMode = static_cast<int16_t>(mode);
      g_rasterWindow = {kHeight - 1, 0, kWidth - 1, 0};
      auto* s = new CSurfaceObject;
      s->rows = alongRows ? 2 : 4;
      s->cols = alongRows ? 4 : 2;
      std::vector<Vec3> points;
      for (int r = 0; r < s->rows; ++r)
        for (int c = 0; c < s->cols; ++c)
          points.push_back(Vec3(8 + 8 * static_cast<float>(c), 6 + 8 * static_cast<float>(r), 2));
      s->SetPoints(static_cast<int>(points.size()), points.data());
      (alongRows ? s->uStartFree : s->vStartFree) = 1;
      (alongRows ? s->uEndFree : s->vEndFree) = 1;
      s->uLevel = s->vLevel = 4;
      Link(s);
      ResetRenderPrimitivesState();
      g_renderCameraMatrix = View();
      CCsgNode* root = BuildRenderScene(View(), false);
      ScanTree(root, kWidth, kHeight, [](int, int, const DepthCrossing*) {});
      ReleaseRenderScene(root);
      EXPECT_EQ(OutstandingSpanRecords(), 0) << alongRows << mode;
    }
  }
  ResetObjectList();
  ResetRenderPrimitivesState();
  ResetSpanCsgState();
}

}  // namespace

namespace {

// An octagon of radius 10 around the raster point (24, 20).
std::vector<Vec3> Octagon() {
  std::vector<Vec3> p;
  for (int k = 0; k < 8; ++k) {
    const float a = 6.2831853f * static_cast<float>(k) / 8.0f;
    p.push_back(Vec3(24 + 10 * std::cos(a), 20 + 10 * std::sin(a), 0));
  }
  return p;
}

// Scans the tree and returns the pairs at one pixel (depth of entry minus exit), given back after.
std::vector<float> PairsAt(CCsgNode* root, int px, int py) {
  std::vector<float> pairs;
  ScanTree(root, kWidth, kHeight, [&](int x, int y, const DepthCrossing* list) {
    if (x != px || y != py) return;
    for (const DepthCrossing* c = list; c != nullptr && c->next != nullptr; c = c->next->next)
      pairs.push_back(c->depth - c->next->depth);
  });
  return pairs;
}

// A block of one octagon, 6 deep.
CBlockObject* MakeOctagonBlock() {
  auto* block = new CBlockObject;
  const std::vector<Vec3> contour = Octagon();
  block->contourCount = 1;
  block->contourSizes = new int32_t[1]{8};
  block->contourLevels = new int32_t[1]{8};
  block->contourPoints = new Vec3[8];
  std::copy(contour.begin(), contour.end(), block->contourPoints);
  block->thickness = 6;
  block->placement = kIdentityMatrix;
  BuildGeometry(*block);
  return block;
}

TEST(RenderSceneBlocksAndJewels, BlockIsASolidOfItsWallsAndCapsWithOneMaterial) {
  ResetSpanCsgState();
  ResetObjectList();
  for (int mode : {2, 1}) {
    g_spanShadingMode = static_cast<int16_t>(mode);
    g_rasterWindow = {kHeight - 1, 0, kWidth - 1, 0};
    ResetRenderPrimitivesState();
    g_renderCameraMatrix = View();
    Link(MakeOctagonBlock());
    CCsgNode* root = BuildRenderScene(View(), false);
    ASSERT_NE(root, nullptr);
    const CCsgNode* node = root->pending;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->op, kCsgUnionOfLeaves);
    int children = 0;
    for (const CCsgNode* c = node->pending; c != nullptr; c = c->next) {
      ++children;
      EXPECT_EQ(c->material, node->material) << mode;
    }
    EXPECT_GE(children, 3);  // the walls and the two caps
    EXPECT_EQ(node->material != nullptr, mode == 1);
    const std::vector<float> centre = PairsAt(root, 24, 20);
    ReleaseRenderScene(root);
    ASSERT_EQ(centre.size(), 1u) << mode;
    EXPECT_NEAR(centre[0], 6.0f, 0.05f) << mode;
    EXPECT_EQ(OutstandingSpanRecords(), 0);
    ResetObjectList();
  }
  ResetRenderPrimitivesState();
  ResetSpanCsgState();
}

TEST(RenderSceneBlocksAndJewels, JewelRendersItsStoneWhereItIsPlacedAndTheStoneKeepsItsName) {
  ResetSpanCsgState();
  ResetObjectList();
  RegisterObjectFactories();
  SetGemLibraryPath(std::string(ORVANITE_SOURCE_DATA_DIR) + "/gemlib");
  CSceneObject* stone = GemStone(0);
  ASSERT_NE(stone, nullptr);
  const char* stoneName = stone->materialName;
  auto* jewel = new CJewelObject;
  jewel->gemIndex = 0;
  jewel->materialName = "Ruby";
  jewel->placement = kIdentityMatrix;
  for (int k : {0, 5, 10}) jewel->placement[k] = 6;  // about 6 pixels across
  jewel->placement[12] = 24;
  jewel->placement[13] = 20;
  Link(jewel);
  g_spanShadingMode = 2;
  g_rasterWindow = {kHeight - 1, 0, kWidth - 1, 0};
  CCsgNode* root = BuildRenderScene(View(), false);
  EXPECT_EQ(Describe(root).substr(0, 2), "U(");
  EXPECT_EQ(stone->materialName, stoneName);
  EXPECT_EQ(PairsAt(root, 24, 20).size(), 1u);
  ReleaseRenderScene(root);
  root = BuildRenderScene(View(), false);
  EXPECT_TRUE(PairsAt(root, 2, 2).empty());
  ReleaseRenderScene(root);
  EXPECT_EQ(OutstandingSpanRecords(), 0);
  ResetObjectList();
  ResetGemLibrary();
  ResetSpanCsgState();
}

}  // namespace

namespace {

// The normals the converter gives the vertices of a facet mesh in smooth mode.
TEST(RenderSceneFacetNormals, SmoothMeshesAverageOnlyAcrossGentleEdgesAndQuadsAreFlat) {
  ResetSpanCsgState();
  ResetRenderPrimitivesState();
  g_renderCameraMatrix = View();
  g_spanShadingMode = 1;
  // A roof of two triangles meeting at 170 degrees, and a quad folded steeply down from the second.
  const float lift = std::tan(5.0f * 3.14159265f / 180.0f) * 10;
  const std::vector<Vec3> p = {Vec3(0, 0, 0),    Vec3(10, 0, lift),  Vec3(10, 10, lift),
                               Vec3(20, 0, 0),   Vec3(20, 10, -20), Vec3(10, 10, -20)};
  const std::vector<std::vector<int>> faces = {{0, 1, 2}, {1, 3, 2}, {2, 3, 4, 5}};
  auto* mesh = new CFacetObject;
  mesh->SetPoints(6, p.data());
  mesh->SetFaces(3, new int32_t[3]{3, 3, 4}, new int32_t[10]{0, 1, 2, 1, 3, 2, 2, 3, 4, 5});
  mesh->flatShaded = 0;
  // The rule: face normal (P2 - P1) x (P0 - P1); a point's normal the normalised sum over its faces;
  // a corner of a 3-point face takes the point's normal within the 0.9 cosine, else the face's.
  std::vector<Vec3> faceNormal, pointNormal(6);
  for (const std::vector<int>& f : faces) {
    faceNormal.push_back(CrossVec3(SubtractVec3(p[f[2]], p[f[1]]), SubtractVec3(p[f[0]], p[f[1]])).Normalized());
    for (int k : f) AddToVec3(pointNormal[static_cast<size_t>(k)], faceNormal.back());
  }
  for (Vec3& n : pointNormal) n = n.Normalized();
  auto pointOf = [&](Vec3 q) {
    for (size_t k = 0; k < p.size(); ++k)
      if (!PointsDiffer(p[k], q)) return static_cast<int>(k);
    return -1;
  };

  CCsgNode* node = ConvertObjectForRender(mesh, View(), 0);
  ASSERT_NE(node, nullptr);
  int triangles = 0, averaged = 0, own = 0;
  for (VertexNode* v = static_cast<CPolygonPrim*>(node)->triangles; v != nullptr; v = v->next->next->next) {
    ++triangles;
    const VertexNode* corners[3] = {v, v->next, v->next->next};
    std::vector<int> ids;
    for (const VertexNode* c : corners) ids.push_back(pointOf(c->data->position));
    // The face of the triangle: the quad's when every corner is one of its points.
    size_t face = 2;
    for (size_t f = 0; f < 2; ++f) {
      std::vector<int> sorted = faces[f], mine = ids;
      std::sort(sorted.begin(), sorted.end());
      std::sort(mine.begin(), mine.end());
      if (sorted == mine) face = f;
    }
    for (size_t k = 0; k < 3; ++k) {
      const Vec3 n = corners[k]->data->normal;
      Vec3 expected = faceNormal[face];
      if (face < 2 && DotVec3(pointNormal[static_cast<size_t>(ids[k])], expected) >= 0.9f) {
        expected = pointNormal[static_cast<size_t>(ids[k])];
        ++averaged;
      } else if (face < 2) {
        ++own;
      }
      EXPECT_NEAR(DotVec3(n.Normalized(), expected), 1.0f, 1e-5f) << "face " << face << " point " << ids[k];
      EXPECT_GT(DotVec3(corners[k]->data->tangentU, corners[k]->data->tangentU), 1e-6f);
    }
  }
  EXPECT_EQ(triangles, 4);  // the quad became two triangles
  EXPECT_GE(averaged, 2);
  EXPECT_GE(own, 1);
  delete node;
  mesh->Destroy(1);
  ResetRenderMaterialState();
  ResetRenderPrimitivesState();
  ResetSpanCsgState();
}

}  // namespace

namespace {

// An object of one class whose type code names another, as a foreign or damaged record could make it.
template <class Class>
class Impostor : public Class {
 public:
  explicit Impostor(int code) : code_(code) {}
  int TypeCode() const override { return code_; }

 private:
  int code_;
};

CJewelObject* MakeJewel() {
  auto* jewel = new CJewelObject;
  jewel->gemIndex = 0;
  jewel->placement = kIdentityMatrix;
  for (int k : {0, 5, 10}) jewel->placement[k] = 6;
  jewel->placement[12] = 24;
  jewel->placement[13] = 20;
  return jewel;
}

// A real object of the class converts; the same contents in an object of that class claiming the
// code of another class convert to nothing, whatever the claimed class's converter would read.
template <class Class>
void ExpectOnlyTheNamedClassConverts(Class* real, int foreignCode) {
  CCsgNode* node = ConvertObjectForRender(real, View(), 0);
  EXPECT_NE(node, nullptr) << "type " << real->TypeCode();
  delete node;
  auto* impostor = new Impostor<Class>(foreignCode);
  impostor->SwapContents(real);
  EXPECT_EQ(ConvertObjectForRender(impostor, View(), 0), nullptr)
      << "class of type " << real->TypeCode() << " claiming type " << foreignCode;
  impostor->Destroy(1);
  real->Destroy(1);
}

TEST(RenderSceneConverters, AnObjectConvertsOnlyWhenItIsOfTheClassItsTypeCodeNames) {
  ResetSpanCsgState();
  ResetObjectList();
  RegisterObjectFactories();
  SetGemLibraryPath(std::string(ORVANITE_SOURCE_DATA_DIR) + "/gemlib");
  g_spanShadingMode = 2;
  g_rasterWindow = {kHeight - 1, 0, kWidth - 1, 0};
  CaseBuilder builder;
  // Each class claims the code of the next one.
  ExpectOnlyTheNamedClassConverts(MakeTube(false), kTypeFacet);
  ExpectOnlyTheNamedClassConverts(builder.Object('A', false), kTypeBlock);
  ExpectOnlyTheNamedClassConverts(MakeOctagonBlock(), kTypeGroup);
  ExpectOnlyTheNamedClassConverts(builder.Group(kBooleanUnion, "AB", false), kTypeJewel);
  ExpectOnlyTheNamedClassConverts(MakeJewel(), kTypeSurface);

  // A block's lists are read the same way: a curve claiming to be a wall, and a surface claiming
  // to be an outline, are passed over and the block converts as it would without them.
  auto leafCount = [](CCsgNode* node) {
    int n = 0;
    for (const CCsgNode* c = node->pending; c != nullptr; c = c->next) ++n;
    return n;
  };
  CBlockObject* block = MakeOctagonBlock();
  CCsgNode* plain = ConvertObjectForRender(block, View(), 0);
  ASSERT_NE(plain, nullptr);
  const int leaves = leafCount(plain);
  delete plain;
  auto* wall = new Impostor<CCurveObject>(kTypeSurface);
  const Vec3 line[2] = {Vec3(1, 1, 0), Vec3(9, 9, 0)};
  wall->SetPoints(2, line);
  wall->next = block->sideSurfaces;
  block->sideSurfaces = wall;
  auto* outline = new Impostor<CSurfaceObject>(kTypeCurve);
  CSurfaceObject* tube = MakeTube(false);
  outline->SwapContents(tube);
  tube->Destroy(1);
  CSceneObject** last = &block->outlineCurves;
  while (*last != nullptr) last = &(*last)->next;
  *last = outline;
  CCsgNode* node = ConvertObjectForRender(block, View(), 0);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(leafCount(node), leaves);
  delete node;
  block->Destroy(1);

  EXPECT_EQ(OutstandingSpanRecords(), 0);
  ResetObjectList();
  ResetGemLibrary();
  ResetRenderPrimitivesState();
  ResetSpanCsgState();
}

}  // namespace
