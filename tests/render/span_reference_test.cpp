// The span-CSG engine against a brute-force reference: one ray per pixel against every triangle,
// combined by point membership between consecutive crossing depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "render/csg_scene.h"
#include "render/render_primitives.h"
#include "render/span_csg.h"
#include "render/span_reference.h"

namespace {

using namespace span_reference;

// ---------------------------------------------------------------------------------------------
// Scenes, in raster units (view: identity with a small sub-pixel offset)

std::vector<SceneTriangle> Box(float x0, float y0, float z0, float x1, float y1, float z1) {
  std::vector<SceneTriangle> t;
  AddBox(t, Vec3(x0, y0, z0), Vec3(x1, y1, z1));
  return t;
}

std::vector<SceneTriangle> Sphere(float cx, float cy, float cz, float r) {
  std::vector<SceneTriangle> t;
  AddSphere(t, Vec3(cx, cy, cz), r, 24, 12);
  return t;
}

// The axis is normalized here, so callers can pass a direction of any non-zero length, such as
// (0.1, 0.7, 0.7), and still give the length in raster units.
std::vector<SceneTriangle> Cylinder(Vec3 base, Vec3 axis, float r, float length) {
  std::vector<SceneTriangle> t;
  AddCylinder(t, base, axis.Normalized(), r, length, 16);
  return t;
}

CsgScene Raster(int width = 48, int height = 40) {
  CsgScene s;
  s.width = width;
  s.height = height;
  s.view = kIdentityMatrix;
  // The offset keeps edges given in tenths away from whole columns and rows, where the reference
  // would refuse to judge. A left edge at 5.3 lands on 5.437; the coverage rule takes floor(5.437
  // + 0.9999) = 6 as its first column, and 6.4369 is far more than kEdgeMargin from a whole
  // number.
  s.view[12] = 0.137f;
  s.view[13] = 0.271f;
  return s;
}

// The order of a and b matters for a difference: a becomes the first child, which is kept, and b
// is cut from it. Both operands are leaves, as kCsgUnionOfLeaves needs, because the reference
// reads the crossings of its children directly instead of recursing into them.
CsgScene Binary(uint8_t op, std::vector<SceneTriangle> a, std::vector<SceneTriangle> b) {
  CsgScene s = Raster();
  const int la = s.AddLeaf(std::move(a));
  const int lb = s.AddLeaf(std::move(b));
  s.root = s.AddNode(op, {la, lb});
  return s;
}

struct SceneCase {
  // Also the suffix of the generated test name, so it must be unique and made of letters, digits
  // and underscores. The coverage check in the test compares against three of these names, so
  // renaming one means changing it there too.
  std::string name;
  // A plain function pointer, so the lambdas in the table must not capture anything. Each scene is
  // built inside the test that runs it.
  CsgScene (*make)();
};

const SceneCase kScenes[] = {
    {"single_box", [] {
       // Larger depth is nearer, so a covered pixel is expected to give the single interval with
       // entry 10 and exit 0.
       CsgScene s = Raster();
       s.root = s.AddLeaf(Box(5.3f, 6.6f, 0, 30.4f, 25.2f, 10));
       return s;
     }},
    {"open_surface", [] {
       CsgScene s = Raster();
       // A lone triangle gives a pixel at most one crossing, so its winding never returns to zero.
       // The expected result is an empty list, not an unpaired crossing.
       s.root = s.AddLeaf({{{Vec3(3.3f, 2.2f, 1), Vec3(40.6f, 5.1f, 2), Vec3(12.8f, 33.9f, 3)}}});
       return s;
     }},
    {"two_boxes_in_one_leaf", [] {
       CsgScene s = Raster();
       std::vector<SceneTriangle> t = Box(5.3f, 6.6f, 0, 30.4f, 25.2f, 10);
       // Where the boxes overlap, the crossings lie at 20, 10, 5 and 0 and the winding sum has
       // magnitude 1, 2, 1, 0. It stays non-zero throughout, so one interval from 20 to 0 is
       // expected.
       AddBox(t, Vec3(15.7f, 12.4f, 5), Vec3(40.2f, 35.3f, 20));
       s.root = s.AddLeaf(std::move(t));
       return s;
     }},
    {"union_of_leaves", [] {
       // The same geometry as the scene before, but split over two leaves whose crossings are
       // pooled before counting, so the same intervals are expected.
       return Binary(kCsgUnionOfLeaves, Box(5.3f, 6.6f, 0, 30.4f, 25.2f, 10), Box(15.7f, 12.4f, 5, 40.2f, 35.3f, 20));
     }},
    {"touching_union", [] {
       // The boxes share only the plane at depth 10. The engine may return 20 to 10 and 10 to 0 as
       // two pairs; normalising joins them to match the reference's 20 to 0.
       return Binary(kCsgUnion, Box(5.3f, 6.6f, 0, 30.4f, 25.2f, 10), Box(15.7f, 12.4f, 10, 40.2f, 35.3f, 20));
     }},
    {"touching_intersection", [] {
       // A shared plane has no volume: the midpoints 15 and 5 each lie in one box only, so no
       // pixel is expected to be covered.
       return Binary(kCsgIntersection, Box(5.3f, 6.6f, 0, 30.4f, 25.2f, 10),
                     Box(15.7f, 12.4f, 10, 40.2f, 35.3f, 20));
     }},
    {"touching_difference", [] {
       return Binary(kCsgDifference, Box(5.3f, 6.6f, 0, 30.4f, 25.2f, 10), Box(15.7f, 12.4f, 10, 40.2f, 35.3f, 20));
     }},
    {"touching_difference_reversed", [] {
       return Binary(kCsgDifference, Box(15.7f, 12.4f, 10, 40.2f, 35.3f, 20), Box(5.3f, 6.6f, 0, 30.4f, 25.2f, 10));
     }},
    {"contained_union", [] {
       return Binary(kCsgUnion, Box(3.3f, 3.6f, 0, 44.4f, 36.2f, 30), Box(10.7f, 9.4f, 10, 30.2f, 25.3f, 20));
     }},
    {"contained_intersection", [] {
       return Binary(kCsgIntersection, Box(3.3f, 3.6f, 0, 44.4f, 36.2f, 30), Box(10.7f, 9.4f, 10, 30.2f, 25.3f, 20));
     }},
    {"contained_difference_hole", [] {
       // The inner box splits the outer one: in the overlap the result is two intervals, 30 to 20
       // and 10 to 0.
       return Binary(kCsgDifference, Box(3.3f, 3.6f, 0, 44.4f, 36.2f, 30), Box(10.7f, 9.4f, 10, 30.2f, 25.3f, 20));
     }},
    {"container_removed", [] {
       // The subtrahend encloses the first box on all sides, so nothing may remain.
       return Binary(kCsgDifference, Box(10.7f, 9.4f, 10, 30.2f, 25.3f, 20), Box(3.3f, 3.6f, 0, 44.4f, 36.2f, 30));
     }},
    {"equal_entry_union", [] {
       // In this and the next three scenes both near faces lie at depth 10, so two entries tie. In
       // the overlap the union gives 10 to 0, the intersection 10 to 5, the difference 5 to 0 and
       // the reversed difference nothing.
       return Binary(kCsgUnion, Box(5.3f, 6.6f, 0, 30.4f, 25.2f, 10), Box(15.7f, 12.4f, 5, 40.2f, 35.3f, 10));
     }},
    {"equal_entry_intersection", [] {
       return Binary(kCsgIntersection, Box(5.3f, 6.6f, 0, 30.4f, 25.2f, 10), Box(15.7f, 12.4f, 5, 40.2f, 35.3f, 10));
     }},
    {"equal_entry_difference", [] {
       return Binary(kCsgDifference, Box(5.3f, 6.6f, 0, 30.4f, 25.2f, 10), Box(15.7f, 12.4f, 5, 40.2f, 35.3f, 10));
     }},
    {"equal_entry_difference_reversed", [] {
       return Binary(kCsgDifference, Box(15.7f, 12.4f, 5, 40.2f, 35.3f, 10), Box(5.3f, 6.6f, 0, 30.4f, 25.2f, 10));
     }},
    {"nested_union_of_difference_and_intersection", [] {
       CsgScene s = Raster();
       const int a = s.AddLeaf(Box(2.3f, 2.6f, 0, 20.4f, 20.2f, 10));
       // The sphere reaches from depth 14.2 to about 1.8 at its centre, so it breaks through the
       // near face of the box at 10 and leaves only a thin layer at the back.
       const int b = s.AddLeaf(Sphere(12.1f, 11.3f, 8, 6.2f));
       const int c = s.AddLeaf(Box(18.7f, 14.4f, 2, 44.2f, 37.3f, 12));
       const int d = s.AddLeaf(Sphere(30.4f, 25.7f, 9, 10.3f));
       const int diff = s.AddNode(kCsgDifference, {a, b});
       const int inter = s.AddNode(kCsgIntersection, {c, d});
       s.root = s.AddNode(kCsgUnion, {diff, inter});
       return s;
     }},
    {"nested_difference_of_intersection_of_union", [] {
       CsgScene s = Raster();
       const int a = s.AddLeaf(Box(2.3f, 2.6f, 0, 26.4f, 30.2f, 10));
       const int b = s.AddLeaf(Box(16.3f, 8.6f, 4, 42.4f, 36.2f, 16));
       const int c = s.AddLeaf(Sphere(22.6f, 19.1f, 8, 15.4f));
       const int d = s.AddLeaf(Cylinder(Vec3(22.9f, 3.3f, 7.1f), Vec3(0.1f, 1, 0.05f), 4.3f, 33));
       const int uni = s.AddNode(kCsgUnion, {a, b});
       const int inter = s.AddNode(kCsgIntersection, {uni, c});
       s.root = s.AddNode(kCsgDifference, {inter, d});
       return s;
     }},
    {"nested_intersection_of_difference_and_union", [] {
       CsgScene s = Raster();
       const int a = s.AddLeaf(Box(2.3f, 2.6f, 0, 44.4f, 36.2f, 20));
       const int b = s.AddLeaf(Sphere(20.1f, 18.3f, 20, 9.2f));
       const int c = s.AddLeaf(Sphere(14.4f, 14.7f, 10, 11.3f));
       const int d = s.AddLeaf(Box(24.7f, 10.4f, 3, 40.2f, 33.3f, 14));
       const int diff = s.AddNode(kCsgDifference, {a, b});
       const int uni = s.AddNode(kCsgUnion, {c, d});
       s.root = s.AddNode(kCsgIntersection, {diff, uni});
       return s;
     }},
    {"sphere_minus_cylinders", [] {
       // The sphere reaches x = 53.4 and y = 49.7, beyond the default 48 by 40 raster.
       CsgScene s = Raster(64, 56);
       const int sphere = s.AddLeaf(Sphere(31.3f, 27.6f, 0, 22.1f));
       // This cylinder runs along the depth axis, so its wall is seen edge-on and only its caps
       // give crossings. It spans -30 to 30 and so drills right through the sphere.
       const int c1 = s.AddLeaf(Cylinder(Vec3(31.1f, 27.4f, -30), Vec3(0, 0, 1), 7.3f, 60));
       const int c2 = s.AddLeaf(Cylinder(Vec3(2.2f, 27.9f, 1.3f), Vec3(1, 0.05f, 0.02f), 5.1f, 60));
       const int c3 = s.AddLeaf(Cylinder(Vec3(31.6f, 1.2f, -20), Vec3(0.1f, 0.7f, 0.7f), 4.2f, 70));
       const int cuts = s.AddNode(kCsgUnion, {c1, c2, c3});
       s.root = s.AddNode(kCsgDifference, {sphere, cuts});
       return s;
     }},
    {"rows_apart_union", [] {
       // No two children share a row, and rows 10 to 20 hold nothing at all: children must start
       // and finish independently, with the union surviving the gap.
       CsgScene s = Raster();
       const int a = s.AddLeaf(Box(5.3f, 2.6f, 0, 30.4f, 9.2f, 10));
       const int b = s.AddLeaf(Box(15.7f, 20.4f, 5, 40.2f, 27.3f, 20));
       const int c = s.AddLeaf(Sphere(20.2f, 33.1f, 3, 4.4f));
       s.root = s.AddNode(kCsgUnion, {a, b, c});
       return s;
     }},
    {"intersection_child_ends", [] {
       // The first operand ends after row 18 while the second runs on. Rows 19 to 30 must
       // therefore be empty, until the separate box starts at row 31.
       CsgScene s = Raster();
       const int a = s.AddLeaf(Box(5.3f, 2.6f, 0, 30.4f, 18.2f, 10));
       const int b = s.AddLeaf(Box(8.7f, 10.4f, 5, 40.2f, 37.3f, 20));
       const int inter = s.AddNode(kCsgIntersection, {a, b});
       const int c = s.AddLeaf(Box(2.7f, 30.4f, 5, 12.2f, 37.3f, 20));
       s.root = s.AddNode(kCsgUnion, {inter, c});
       return s;
     }},
    {"difference_with_three_children", [] {
       // More than one subtrahend directly under a difference: all of them cut the first child.
       CsgScene s = Raster();
       const int body = s.AddLeaf(Sphere(22.2f, 19.1f, 0, 14.4f));
       const int c = s.AddLeaf(Box(9.3f, 3.6f, -3, 44.4f, 12.2f, 30));
       const int d = s.AddLeaf(Sphere(30.2f, 27.9f, 9, 6.3f));
       const int e = s.AddLeaf(Cylinder(Vec3(2.2f, 22.9f, 1.3f), Vec3(1, 0.05f, 0.02f), 3.1f, 60));
       s.root = s.AddNode(kCsgDifference, {body, c, d, e});
       return s;
     }},
    {"difference_of_unions", [] {
       CsgScene s = Raster();
       const int a = s.AddLeaf(Sphere(14.2f, 14.1f, 0, 10.4f));
       const int b = s.AddLeaf(Sphere(28.7f, 22.3f, 0, 12.1f));
       const int c = s.AddLeaf(Box(9.3f, 3.6f, -3, 44.4f, 12.2f, 30));
       const int d = s.AddLeaf(Sphere(30.2f, 27.9f, 9, 6.3f));
       const int body = s.AddNode(kCsgUnion, {a, b});
       const int cuts = s.AddNode(kCsgUnion, {c, d});
       s.root = s.AddNode(kCsgDifference, {body, cuts});
       return s;
     }},
};

// The engine keeps its state in globals, so it is reset on both sides of each test; otherwise the
// record and block counts checked at the end could include another test's leftovers.
class SpanReferenceTest : public ::testing::TestWithParam<SceneCase> {
 protected:
  void SetUp() override { ResetSpanCsgState(); }
  void TearDown() override { ResetSpanCsgState(); }
};

TEST_P(SpanReferenceTest, EveryPixelAgreesWithTheReference) {
  const CsgScene scene = GetParam().make();
  // The reference keeps a reference to the scene, so the scene must outlive it and stay unchanged
  // during the scan.
  Reference reference(scene);
  int compared = 0, skipped = 0, covered = 0;
  std::vector<Interval> expected;
  ScanScene(scene, [&](int x, int y, const DepthCrossing* list) {
    std::vector<Interval> engine;
    double previousExit = 1e30;
    // Each step consumes an entry and its exit. The null check on the exit has to come first,
    // since the loop header then reads through it. A failed ASSERT leaves only the lambda, so the
    // scan itself goes on.
    for (const DepthCrossing* c = list; c != nullptr; c = c->next->next) {
      ASSERT_NE(c->next, nullptr) << "odd crossing count at " << x << "," << y;
      ASSERT_GE(c->depth, c->next->depth) << "entry behind exit at " << x << "," << y;
      ASSERT_LE(c->depth, previousExit) << "pairs overlap or out of order at " << x << "," << y;
      ASSERT_NE(c->span, nullptr);
      previousExit = c->next->depth;
      engine.push_back({c->depth, c->next->depth});
    }
    // The order and pairing checks above also apply to pixels skipped here; only the comparison of
    // depths needs a clear verdict from the reference.
    if (!reference.Pixel(x, y, expected)) {
      ++skipped;
      return;
    }
    ++compared;
    const std::vector<Interval> a = Normalised(engine);
    const std::vector<Interval> b = Normalised(expected);
    if (!b.empty()) ++covered;
    bool same = a.size() == b.size();
    for (size_t k = 0; same && k < a.size(); ++k)
      same = std::fabs(a[k].entry - b[k].entry) < kDepthTolerance && std::fabs(a[k].exit - b[k].exit) < kDepthTolerance;
    EXPECT_TRUE(same) << "pixel " << x << "," << y << ": engine " << Describe(a) << " reference " << Describe(b);
  });
  // This keeps the test from passing by skipping. If all 1920 pixels of a 48 by 40 scene are
  // visited, at most 91 may be skipped, and a scan that compares nothing fails too.
  EXPECT_GT(compared, 20 * skipped) << "too many pixels on coverage boundaries to judge";
  // These three scenes are expected to be empty everywhere. The others must cover more than 20
  // pixels, so that two empty results cannot agree unnoticed.
  if (GetParam().name != "open_surface" && GetParam().name != "container_removed" &&
      GetParam().name != "touching_intersection") {
    EXPECT_GT(covered, 20);
  }
  // All records must be back before the pools are released. The release below is given a clock
  // time in the future, which makes the pools count as idle without waiting.
  EXPECT_EQ(OutstandingSpanRecords(), 0);
  // The blocks kept for a next scene go once the views have been idle.
  ReleaseIdleSpanPools(SpanPoolClockSeconds() + kSpanPoolsIdleSeconds);
  EXPECT_EQ(SpanPoolBlockCount(), 0);
  EXPECT_EQ(g_renderSceneCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SpanReferenceTest, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return info.param.name; });

}  // namespace

namespace {

using namespace span_reference;

// Random trees of boxes and spheres, up to three levels and up to four children per node, against the
// reference: catches orderings and child counts the hand-made table does not reach.
class RandomTreeTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { ResetSpanCsgState(); }
  void TearDown() override { ResetSpanCsgState(); }
};

// Builds a subtree and returns its node index; depth is the number of operator levels still
// allowed. All choices come from the one generator, so a seed gives the same tree on each run with
// the same standard library. Adding, removing or reordering a draw changes the scenes of all
// seeds.
int RandomNode(CsgScene& s, std::mt19937& random, int depth) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // At depth 0 the test stops before drawing a number. Above that, three nodes in ten become
  // leaves early, and even the root may be a single leaf.
  if (depth == 0 || unit(random) < 0.3f) {
    std::vector<SceneTriangle> t;
    // Each draw is its own initializer, which fixes their order; as arguments of one call their
    // order would be unspecified. Centres stay within the raster, but a box of size 16 at x = 4
    // starts at -5.6, so shapes may cross the raster's edge.
    const float x = 4 + 36 * unit(random), y = 4 + 30 * unit(random), z = 20 * unit(random);
    const float size = 4 + 12 * unit(random);
    if (unit(random) < 0.5f)
      AddBox(t, Vec3(x - size * 0.6f, y - size * 0.5f, z - size * 0.4f), Vec3(x + size * 0.5f, y + size * 0.45f, z + size * 0.6f));
    else
      AddSphere(t, Vec3(x, y, z), size * 0.6f, 20, 10);
    return s.AddLeaf(std::move(t));
  }
  const uint8_t ops[] = {kCsgUnion, kCsgIntersection, kCsgDifference};
  const uint8_t op = ops[random() % 3];
  // Differences get one subtrahend, other operators two to four children. Several subtrahends
  // under one difference are covered by the hand-made table.
  const int count = op == kCsgDifference ? 2 : 2 + static_cast<int>(random() % 3);
  std::vector<int> children;
  // Children are added before their parent, because AddNode takes their indices.
  for (int k = 0; k < count; ++k) children.push_back(RandomNode(s, random, depth - 1));
  return s.AddNode(op, children);
}

TEST_P(RandomTreeTest, EveryPixelAgreesWithTheReference) {
  std::mt19937 random(static_cast<unsigned>(GetParam()));
  CsgScene scene;
  scene.width = 48;
  scene.height = 40;
  scene.view = kIdentityMatrix;
  scene.view[12] = 0.137f;
  scene.view[13] = 0.271f;
  scene.root = RandomNode(scene, random, 3);
  Reference reference(scene);
  int compared = 0, skipped = 0, mismatches = 0, covered = 0;
  std::vector<Interval> engine, expected;
  ScanScene(scene, [&](int x, int y, const DepthCrossing* list) {
    ASSERT_TRUE(EngineIntervals(list, engine)) << x << "," << y;
    if (!reference.Pixel(x, y, expected)) {
      ++skipped;
      return;
    }
    ++compared;
    if (!expected.empty()) ++covered;
    // The counter rises only on a mismatch. The first four are described in full, and the rest
    // only add to the total checked after the scan.
    if (!SameIntervals(engine, expected) && ++mismatches < 5)
      ADD_FAILURE() << "pixel " << x << "," << y << ": engine " << Describe(engine) << " reference "
                    << Describe(expected);
  });
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(compared, 10 * skipped);
  // Recorded and not asserted, since a random tree can rightly be empty, for example when an
  // intersection's children do not meet.
  RecordProperty("covered", covered);
  EXPECT_EQ(OutstandingSpanRecords(), 0);
}

// The upper bound is exclusive: seeds 1 to 40.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomTreeTest, ::testing::Range(1, 41));

}  // namespace

namespace {

using namespace span_reference;

// The samplers' way of calling: the tree is built first, the raster window is set afterwards and
// starts inside the scene, so primitives are first fed rows after their top and spans begin left of
// the window's first column (their depth advanced to it).
class SubWindowTreeTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { ResetSpanCsgState(); }
  void TearDown() override { ResetSpanCsgState(); }
};

TEST_P(SubWindowTreeTest, PixelsInsideTheWindowAgreeWithTheReference) {
  struct Placement {
    float shiftX, shiftY;  // added to the raster position of every point
    RasterWindow window;   // yMax, yMin, xMax, xMin
  };
  // A window inside the scene, and the whole scene moved so that rows and columns run through negative
  // numbers (rounding must go down there, not towards zero).
  const Placement placements[] = {{0, 0, {33, 13, 37, 17}}, {-24, -20, {19, -20, 23, -24}}};
  // The first window covers rows 13 to 33 and columns 17 to 37. The second covers rows -20 to 19
  // and columns -24 to 23, which is the full 48 by 40 raster moved by the same shift as the scene.
  for (const Placement& place : placements) {
    // Seeding again for each placement gives both the same tree. The added 1000 keeps these seeds
    // apart from those of RandomTreeTest.
    std::mt19937 random(static_cast<unsigned>(GetParam()) + 1000u);
    CsgScene scene;
    scene.width = 48;
    scene.height = 40;
    scene.view = kIdentityMatrix;
    // The shift goes into the view matrix, so the engine and the reference both receive it.
    scene.view[12] = 0.137f + place.shiftX;
    scene.view[13] = 0.271f + place.shiftY;
    scene.root = RandomNode(scene, random, 3);
    Reference reference(scene);
    g_spanShadingMode = 2;
    g_rasterWindow = {0, 0, 0, 0};
    CCsgNode* root = BuildSceneTree(scene);
    const RasterWindow window = place.window;
    g_rasterWindow = window;
    int compared = 0, skipped = 0, mismatches = 0;
    std::vector<Interval> engine, expected;
    for (int y = window.yMin; y <= window.yMax; ++y) {
      // A null root or a row above the tree's first leaves the list empty, and the pixel is still
      // compared. A first row reported too late therefore shows up as a mismatch.
      const bool advanced = root != nullptr && y >= root->firstRow;
      if (advanced) CCsgNode::AdvanceScanline(root, y);
      for (int x = window.xMin; x <= window.xMax; ++x) {
        DepthCrossing* list = advanced && x >= root->xMin ? CCsgNode::PixelSpans(root, x) : nullptr;
        // The intervals are copied out before the crossings go back, and the list must not be read
        // after that. The assertion waits until then because a failure leaves the test function at
        // once.
        const bool wellFormed = EngineIntervals(list, engine);
        GiveBackCrossings(list);
        ASSERT_TRUE(wellFormed) << x << "," << y;
        if (!reference.Pixel(x, y, expected)) {
          ++skipped;
          continue;
        }
        ++compared;
        if (!SameIntervals(engine, expected) && ++mismatches < 5)
          ADD_FAILURE() << "shift " << place.shiftX << ": pixel " << x << "," << y << ": engine " << Describe(engine)
                        << " reference " << Describe(expected);
      }
    }
    // The tree must be released before the counts below are taken. They are checked for each
    // placement, so the second one starts with no records or blocks left from the first.
    ReleaseRenderScene(root);
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(compared, 10 * skipped);
    EXPECT_EQ(OutstandingSpanRecords(), 0);
    // The blocks kept for a next scene go once the views have been idle.
    ReleaseIdleSpanPools(SpanPoolClockSeconds() + kSpanPoolsIdleSeconds);
    EXPECT_EQ(SpanPoolBlockCount(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SubWindowTreeTest, ::testing::Range(1, 31));

}  // namespace
