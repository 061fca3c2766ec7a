// Checks shared by the tests of the library stones: mesh measurements and the proportions of cuts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "gem_cuts.h"

namespace gemtest {

using gemgen::FacetRole;
using gemgen::GemMesh;

constexpr double kPi = 3.14159265358979323846;

struct D3 {
  double x = 0, y = 0, z = 0;
};
inline D3 ToD3(Vec3 v) { return {v.x, v.y, v.z}; }
inline D3 Sub(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline D3 Cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Norm(D3 a) { return std::sqrt(Dot(a, a)); }
inline D3 Unit(D3 a) {
  const double n = Norm(a);
  return {a.x / n, a.y / n, a.z / n};
}

// Newell's normal of a face (its length is twice the face's area).
inline D3 FaceNormal(const GemMesh& mesh, const std::vector<int32_t>& face) {
  D3 n;
  for (size_t i = 0; i < face.size(); ++i) {
    const D3 a = ToD3(mesh.points[face[i]]), b = ToD3(mesh.points[face[(i + 1) % face.size()]]);
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

inline double SignedVolume(const GemMesh& mesh) {
  double volume = 0;
  for (const auto& face : mesh.faces) {
    const D3 a = ToD3(mesh.points[face[0]]);
    for (size_t i = 1; i + 1 < face.size(); ++i) {
      volume += Dot(a, Cross(ToD3(mesh.points[face[i]]), ToD3(mesh.points[face[i + 1]]))) / 6.0;
    }
  }
  return volume;
}

struct Box {
  D3 min{1e30, 1e30, 1e30}, max{-1e30, -1e30, -1e30};
};
inline Box BoxOf(const GemMesh& mesh) {
  Box box;
  for (const Vec3& p : mesh.points) {
    box.min = {std::min<double>(box.min.x, p.x), std::min<double>(box.min.y, p.y),
               std::min<double>(box.min.z, p.z)};
    box.max = {std::max<double>(box.max.x, p.x), std::max<double>(box.max.y, p.y),
               std::max<double>(box.max.z, p.z)};
  }
  return box;
}

inline std::vector<int> FacesWithRole(const GemMesh& mesh, FacetRole role) {
  std::vector<int> result;
  for (int i = 0; i < mesh.FaceCount(); ++i) {
    if (mesh.roles[i] == role) result.push_back(i);
  }
  return result;
}

// The angle in degrees between a face and the girdle plane.
inline double TiltDegrees(const GemMesh& mesh, int face) {
  return std::acos(std::fabs(Unit(FaceNormal(mesh, mesh.faces[face])).z)) * 180.0 / kPi;
}

// Every edge is used once in each direction, every point is a corner of three faces or more, and the
// surface is one closed piece without handles; the facet-object layout holds the same faces.
inline void ExpectClosedSurface(const GemMesh& mesh) {
  ASSERT_GT(mesh.FaceCount(), 0);
  ASSERT_EQ(mesh.roles.size(), mesh.faces.size());
  std::map<std::pair<int, int>, int> directed;
  std::vector<int> uses(mesh.points.size(), 0);
  for (const auto& face : mesh.faces) {
    ASSERT_GE(face.size(), 3u);
    for (size_t i = 0; i < face.size(); ++i) {
      const int a = face[i], b = face[(i + 1) % face.size()];
      ASSERT_GE(a, 0);
      ASSERT_LT(a, static_cast<int>(mesh.points.size()));
      ASSERT_NE(a, b);
      ++directed[{a, b}];
      ++uses[a];
    }
  }
  for (const auto& [edge, count] : directed) {
    EXPECT_EQ(count, 1) << "edge " << edge.first << "-" << edge.second << " used twice the same way";
    EXPECT_EQ(directed.count({edge.second, edge.first}), 1u)
        << "edge " << edge.first << "-" << edge.second << " has no opposite";
  }
  for (size_t p = 0; p < uses.size(); ++p) EXPECT_GE(uses[p], 3) << "point " << p << " is not a corner";
  // Euler characteristic of a sphere: the surface is one closed piece without handles.
  const int edges = static_cast<int>(directed.size()) / 2;
  EXPECT_EQ(static_cast<int>(mesh.points.size()) - edges + mesh.FaceCount(), 2);
  // The facet-object layout holds the same faces.
  const std::vector<int32_t> sizes = mesh.FaceSizes(), indices = mesh.FaceIndices();
  ASSERT_EQ(static_cast<int>(sizes.size()), mesh.FaceCount());
  int sum = 0;
  for (int32_t s : sizes) sum += s;
  EXPECT_EQ(sum, static_cast<int>(indices.size()));
}

// What a placed jewel of each cut shows (library stone times the Jewel command's scale): length along
// x over width along y, total depth over the smaller of the two, table over the same width.
struct Proportions {
  int gem;
  double lengthOverWidth[2];
  double depthOverWidth[2];
  double tableOverWidth[2];
};

inline const Proportions kProportions[] = {
    {gemgen::kGemRound, {0.999, 1.001}, {0.58, 0.63}, {0.53, 0.57}},
    {gemgen::kGemMarquise, {1.85, 2.20}, {0.55, 0.66}, {0.53, 0.65}},
    {gemgen::kGemPear, {1.30, 1.75}, {0.55, 0.66}, {0.50, 0.65}},
    {gemgen::kGemHeart, {0.85, 1.00}, {0.55, 0.66}, {0.50, 0.65}},  // its length runs along y
    {gemgen::kGemOctagon, {0.999, 1.001}, {0.55, 0.65}, {0.60, 0.70}},
    {gemgen::kGemTaper, {1.9, 3.1}, {0.40, 0.70}, {0.60, 0.85}},    // over its wide end
    {gemgen::kGemOval, {1.33, 1.66}, {0.55, 0.65}, {0.53, 0.65}},
    {gemgen::kGemRectangle, {1.15, 1.60}, {0.55, 0.66}, {0.60, 0.70}},
    {gemgen::kGemSquare, {0.999, 1.001}, {0.68, 0.80}, {0.65, 0.75}},
    {gemgen::kGemTriangle, {1.05, 1.20}, {0.35, 0.50}, {0.50, 0.80}},  // side over height
};

// The stone placed as the Jewel command places it has the proportions `want` gives; the library
// stone's roles must be set (the table is looked up by them).
inline void ExpectPlacedProportions(const GemMesh& library, const Proportions& want) {
  const GemMesh jewel = gemgen::ScaledToJewel(library, want.gem);
  const Box box = BoxOf(jewel);
  const double length = box.max.x - box.min.x, width = box.max.y - box.min.y, depth = box.max.z - box.min.z;
  const double ratio = length / width;
  double reference = std::min(length, width);
  if (want.gem == gemgen::kGemTaper) reference = width;
  if (want.gem == gemgen::kGemTriangle) reference = length;  // the side
  Box table;
  const std::vector<int> tables = FacesWithRole(jewel, FacetRole::kTable);
  ASSERT_EQ(tables.size(), 1u);
  for (int32_t index : jewel.faces[tables[0]]) {
    const Vec3 p = jewel.points[index];
    table.min = {std::min<double>(table.min.x, p.x), std::min<double>(table.min.y, p.y), 0};
    table.max = {std::max<double>(table.max.x, p.x), std::max<double>(table.max.y, p.y), 0};
  }
  double tableWidth = reference == length ? table.max.x - table.min.x : table.max.y - table.min.y;
  if (want.gem == gemgen::kGemTaper) {
    // At the wide end the table's and the girdle's widths are both measured across y.
    double wideTable = 0, narrowGirdle = 1e30;
    for (int32_t index : jewel.faces[tables[0]]) {
      const Vec3 p = jewel.points[index];
      if (p.x < 0) wideTable = std::max<double>(wideTable, 2 * std::fabs(p.y));
    }
    for (const Vec3& p : jewel.points) {
      if (p.x > 0.99f && p.z > 0) narrowGirdle = std::min<double>(narrowGirdle, 2 * std::fabs(p.y));
    }
    tableWidth = wideTable;
    EXPECT_LT(narrowGirdle, 0.8 * width) << "the taper narrows";
  }
  EXPECT_GE(ratio, want.lengthOverWidth[0]);
  EXPECT_LE(ratio, want.lengthOverWidth[1]);
  EXPECT_GE(depth / reference, want.depthOverWidth[0]);
  EXPECT_LE(depth / reference, want.depthOverWidth[1]);
  EXPECT_GE(tableWidth / reference, want.tableOverWidth[0]);
  EXPECT_LE(tableWidth / reference, want.tableOverWidth[1]);
}

}  // namespace gemtest
