// The span-CSG engine against a brute-force reference: one ray per pixel against every triangle,
// combined by point membership between consecutive crossing depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "render/csg_scene.h"
#include "render/render_primitives.h"
#include "render/span_csg.h"

namespace {

struct RefCrossing {
  double depth;
  int direction;
};

struct Interval {
  double entry;
  double exit;
};

constexpr double kDepthTolerance = 0.02;
constexpr double kEdgeMargin = 3e-3;

float Snapped(float y) {
  const float f = std::floor(y + 0.001f);
  return (y - f < 0.001f) ? f : y;
}

// The crossing of one raster-space triangle with pixel (x, y), following the engine's coverage rule:
// rows top <= y < bottom, columns floor(left + 0.9999) <= x < floor(right + 0.9999). Sets ambiguous
// when the pixel lies so close to a coverage boundary that float stepping may decide either way.
bool TriangleCrossing(const Vec3 v[3], int x, int y, RefCrossing& out, bool& ambiguous) {
  const double py[3] = {Snapped(v[0].y), Snapped(v[1].y), Snapped(v[2].y)};
  const double top = std::min({py[0], py[1], py[2]});
  const double bottom = std::max({py[0], py[1], py[2]});
  const double fy = y;
  if (!(top <= fy && fy < bottom)) return false;
  double xl = 1e30, xr = -1e30, dl = 0, dr = 0;
  for (int e = 0; e < 3; ++e) {
    const int f = (e + 1) % 3;
    const double y0 = py[e], y1 = py[f];
    if (y0 == y1) {
      if (y0 == fy) {
        for (int k : {e, f}) {
          if (v[k].x < xl) xl = v[k].x, dl = v[k].z;
          if (v[k].x > xr) xr = v[k].x, dr = v[k].z;
        }
      }
      continue;
    }
    if (fy < std::min(y0, y1) || fy > std::max(y0, y1)) continue;
    const double t = (fy - y0) / (y1 - y0);
    const double ex = v[e].x + (v[f].x - v[e].x) * t;
    const double ed = v[e].z + (v[f].z - v[e].z) * t;
    if (ex < xl) xl = ex, dl = ed;
    if (ex > xr) xr = ex, dr = ed;
  }
  const double a = xl + 0.9999, b = xr + 0.9999;
  const double firstX = std::floor(a), endX = std::floor(b);
  for (double edge : {a, b}) {
    const double nearest = std::round(edge);
    if (std::fabs(edge - nearest) < kEdgeMargin && std::fabs(x - nearest) <= 1.0) ambiguous = true;
  }
  if (!(firstX <= x && x < endX)) return false;
  if (xr - xl < 1e-3) {
    ambiguous = true;
    return false;
  }
  const double cross = (static_cast<double>(v[1].x) - v[0].x) * (py[2] - py[0]) - (py[1] - py[0]) * (static_cast<double>(v[2].x) - v[0].x);
  out.direction = cross < 0 ? 1 : -1;
  out.depth = dl + (dr - dl) * (x - xl) / (xr - xl);
  return true;
}

class Reference {
 public:
  explicit Reference(const CsgScene& scene) : scene_(scene) {
    raster_.resize(scene.nodes.size());
    for (size_t n = 0; n < scene.nodes.size(); ++n)
      for (const SceneTriangle& t : scene.nodes[n].triangles) {
        std::array<Vec3, 3> r;
        for (int k = 0; k < 3; ++k) r[static_cast<size_t>(k)] = TransformPoint(t.p[k], scene.view);
        raster_[n].push_back(r);
      }
  }

  // The intervals at a pixel; false when the pixel is too close to a coverage boundary to judge.
  bool Pixel(int x, int y, std::vector<Interval>& out) {
    bool ambiguous = false;
    crossings_.assign(scene_.nodes.size(), {});
    depths_.clear();
    for (size_t n = 0; n < scene_.nodes.size(); ++n)
      for (const auto& t : raster_[n]) {
        RefCrossing c;
        if (TriangleCrossing(t.data(), x, y, c, ambiguous)) {
          crossings_[n].push_back(c);
          depths_.push_back(c.depth);
        }
      }
    if (ambiguous) return false;
    std::sort(depths_.begin(), depths_.end(), std::greater<>());
    depths_.erase(std::unique(depths_.begin(), depths_.end()), depths_.end());
    mids_.clear();
    for (size_t k = 0; k + 1 < depths_.size(); ++k) mids_.push_back(0.5 * (depths_[k] + depths_[k + 1]));
    const std::vector<bool> inside = Inside(scene_.root);
    out.clear();
    for (size_t k = 0; k < mids_.size(); ++k) {
      if (!inside[k]) continue;
      if (k > 0 && inside[k - 1])
        out.back().exit = depths_[k + 1];
      else
        out.push_back({depths_[k], depths_[k + 1]});
    }
    return true;
  }

 private:
  // Membership by winding count, with the engine's rule that a run left open at the far end is lost.
  std::vector<bool> Winding(std::vector<RefCrossing> list) {
    std::sort(list.begin(), list.end(), [](const RefCrossing& a, const RefCrossing& b) { return a.depth > b.depth; });
    double closedUpTo = 1e30;  // depth of the farthest crossing at which the running sum is zero
    int sum = 0;
    for (size_t k = 0; k < list.size(); ++k) {
      sum += list[k].direction;
      const bool groupEnds = k + 1 == list.size() || list[k + 1].depth != list[k].depth;
      if (groupEnds && sum == 0) closedUpTo = list[k].depth;
    }
    std::vector<bool> inside(mids_.size(), false);
    for (size_t m = 0; m < mids_.size(); ++m) {
      int s = 0;
      for (const RefCrossing& c : list)
        if (c.depth > mids_[m]) s += c.direction;
      inside[m] = s != 0 && mids_[m] > closedUpTo;
    }
    return inside;
  }

  std::vector<bool> Inside(int index) {
    const CsgScene::Node& node = scene_.nodes[static_cast<size_t>(index)];
    if (node.op == kCsgLeaf) return Winding(crossings_[static_cast<size_t>(index)]);
    if (node.op == kCsgUnionOfLeaves) {
      std::vector<RefCrossing> all;
      for (int c : node.children)
        all.insert(all.end(), crossings_[static_cast<size_t>(c)].begin(), crossings_[static_cast<size_t>(c)].end());
      return Winding(all);
    }
    std::vector<bool> result = Inside(node.children[0]);
    for (size_t k = 1; k < node.children.size(); ++k) {
      const std::vector<bool> other = Inside(node.children[k]);
      for (size_t m = 0; m < result.size(); ++m) {
        if (node.op == kCsgUnion) result[m] = result[m] || other[m];
        if (node.op == kCsgIntersection) result[m] = result[m] && other[m];
        if (node.op == kCsgDifference) result[m] = result[m] && !other[m];
      }
    }
    return result;
  }

  const CsgScene& scene_;
  std::vector<std::vector<std::array<Vec3, 3>>> raster_;
  std::vector<std::vector<RefCrossing>> crossings_;
  std::vector<double> depths_;
  std::vector<double> mids_;
};

// Touching intervals merged and slivers dropped, so that both sides describe the same point set.
std::vector<Interval> Normalised(std::vector<Interval> in) {
  std::vector<Interval> out;
  for (const Interval& i : in) {
    if (i.entry - i.exit < kDepthTolerance) continue;
    if (!out.empty() && out.back().exit - i.entry < kDepthTolerance)
      out.back().exit = i.exit;
    else
      out.push_back(i);
  }
  return out;
}

std::string Describe(const std::vector<Interval>& list) {
  std::string s;
  for (const Interval& i : list) s += "[" + std::to_string(i.entry) + ", " + std::to_string(i.exit) + "] ";
  return s.empty() ? "(none)" : s;
}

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
  s.view[12] = 0.137f;
  s.view[13] = 0.271f;
  return s;
}

CsgScene Binary(uint8_t op, std::vector<SceneTriangle> a, std::vector<SceneTriangle> b) {
  CsgScene s = Raster();
  const int la = s.AddLeaf(std::move(a));
  const int lb = s.AddLeaf(std::move(b));
  s.root = s.AddNode(op, {la, lb});
  return s;
}

struct SceneCase {
  std::string name;
  CsgScene (*make)();
};

const SceneCase kScenes[] = {
    {"single_box", [] {
       CsgScene s = Raster();
       s.root = s.AddLeaf(Box(5.3f, 6.6f, 0, 30.4f, 25.2f, 10));
       return s;
     }},
    {"open_surface", [] {
       CsgScene s = Raster();
       s.root = s.AddLeaf({{{Vec3(3.3f, 2.2f, 1), Vec3(40.6f, 5.1f, 2), Vec3(12.8f, 33.9f, 3)}}});
       return s;
     }},
    {"two_boxes_in_one_leaf", [] {
       CsgScene s = Raster();
       std::vector<SceneTriangle> t = Box(5.3f, 6.6f, 0, 30.4f, 25.2f, 10);
       AddBox(t, Vec3(15.7f, 12.4f, 5), Vec3(40.2f, 35.3f, 20));
       s.root = s.AddLeaf(std::move(t));
       return s;
     }},
    {"union_of_leaves", [] {
       return Binary(kCsgUnionOfLeaves, Box(5.3f, 6.6f, 0, 30.4f, 25.2f, 10), Box(15.7f, 12.4f, 5, 40.2f, 35.3f, 20));
     }},
    {"touching_union", [] {
       return Binary(kCsgUnion, Box(5.3f, 6.6f, 0, 30.4f, 25.2f, 10), Box(15.7f, 12.4f, 10, 40.2f, 35.3f, 20));
     }},
    {"touching_intersection", [] {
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
       return Binary(kCsgDifference, Box(3.3f, 3.6f, 0, 44.4f, 36.2f, 30), Box(10.7f, 9.4f, 10, 30.2f, 25.3f, 20));
     }},
    {"container_removed", [] {
       return Binary(kCsgDifference, Box(10.7f, 9.4f, 10, 30.2f, 25.3f, 20), Box(3.3f, 3.6f, 0, 44.4f, 36.2f, 30));
     }},
    {"equal_entry_union", [] {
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
       CsgScene s = Raster(64, 56);
       const int sphere = s.AddLeaf(Sphere(31.3f, 27.6f, 0, 22.1f));
       const int c1 = s.AddLeaf(Cylinder(Vec3(31.1f, 27.4f, -30), Vec3(0, 0, 1), 7.3f, 60));
       const int c2 = s.AddLeaf(Cylinder(Vec3(2.2f, 27.9f, 1.3f), Vec3(1, 0.05f, 0.02f), 5.1f, 60));
       const int c3 = s.AddLeaf(Cylinder(Vec3(31.6f, 1.2f, -20), Vec3(0.1f, 0.7f, 0.7f), 4.2f, 70));
       const int cuts = s.AddNode(kCsgUnion, {c1, c2, c3});
       s.root = s.AddNode(kCsgDifference, {sphere, cuts});
       return s;
     }},
    {"rows_apart_union", [] {
       CsgScene s = Raster();
       const int a = s.AddLeaf(Box(5.3f, 2.6f, 0, 30.4f, 9.2f, 10));
       const int b = s.AddLeaf(Box(15.7f, 20.4f, 5, 40.2f, 27.3f, 20));
       const int c = s.AddLeaf(Sphere(20.2f, 33.1f, 3, 4.4f));
       s.root = s.AddNode(kCsgUnion, {a, b, c});
       return s;
     }},
    {"intersection_child_ends", [] {
       CsgScene s = Raster();
       const int a = s.AddLeaf(Box(5.3f, 2.6f, 0, 30.4f, 18.2f, 10));
       const int b = s.AddLeaf(Box(8.7f, 10.4f, 5, 40.2f, 37.3f, 20));
       const int inter = s.AddNode(kCsgIntersection, {a, b});
       const int c = s.AddLeaf(Box(2.7f, 30.4f, 5, 12.2f, 37.3f, 20));
       s.root = s.AddNode(kCsgUnion, {inter, c});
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

class SpanReferenceTest : public ::testing::TestWithParam<SceneCase> {
 protected:
  void SetUp() override { ResetSpanCsgState(); }
  void TearDown() override { ResetSpanCsgState(); }
};

TEST_P(SpanReferenceTest, EveryPixelAgreesWithTheReference) {
  const CsgScene scene = GetParam().make();
  Reference reference(scene);
  int compared = 0, skipped = 0, covered = 0;
  std::vector<Interval> expected;
  ScanScene(scene, [&](int x, int y, const DepthCrossing* list) {
    std::vector<Interval> engine;
    double previousExit = 1e30;
    for (const DepthCrossing* c = list; c != nullptr; c = c->next->next) {
      ASSERT_NE(c->next, nullptr) << "odd crossing count at " << x << "," << y;
      ASSERT_GE(c->depth, c->next->depth) << "entry behind exit at " << x << "," << y;
      ASSERT_LE(c->depth, previousExit) << "pairs overlap or out of order at " << x << "," << y;
      ASSERT_NE(c->span, nullptr);
      previousExit = c->next->depth;
      engine.push_back({c->depth, c->next->depth});
    }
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
  EXPECT_GT(compared, 20 * skipped) << "too many pixels on coverage boundaries to judge";
  if (GetParam().name != "open_surface" && GetParam().name != "container_removed" &&
      GetParam().name != "touching_intersection") {
    EXPECT_GT(covered, 20);
  }
  EXPECT_EQ(OutstandingSpanRecords(), 0);
  EXPECT_EQ(SpanPoolBlockCount(), 0);
  EXPECT_EQ(g_renderSceneCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SpanReferenceTest, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return info.param.name; });

}  // namespace
