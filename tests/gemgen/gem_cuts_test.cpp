// The library stones: closed, outward, flat-faceted meshes with the proportions of their cuts, in the
// size and orientation the jewels expect.
#include "gem_cuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "support/test_paths.h"

namespace {

using gemgen::FacetRole;
using gemgen::GemMesh;

constexpr double kPi = 3.14159265358979323846;

struct D3 {
  double x = 0, y = 0, z = 0;
};
D3 ToD3(Vec3 v) { return {v.x, v.y, v.z}; }
D3 Sub(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 Cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Norm(D3 a) { return std::sqrt(Dot(a, a)); }
D3 Unit(D3 a) {
  const double n = Norm(a);
  return {a.x / n, a.y / n, a.z / n};
}

// Newell's normal of a face (its length is twice the face's area).
D3 FaceNormal(const GemMesh& mesh, const std::vector<int32_t>& face) {
  D3 n;
  for (size_t i = 0; i < face.size(); ++i) {
    const D3 a = ToD3(mesh.points[face[i]]), b = ToD3(mesh.points[face[(i + 1) % face.size()]]);
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

double SignedVolume(const GemMesh& mesh) {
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
Box BoxOf(const GemMesh& mesh) {
  Box box;
  for (const Vec3& p : mesh.points) {
    box.min = {std::min<double>(box.min.x, p.x), std::min<double>(box.min.y, p.y),
               std::min<double>(box.min.z, p.z)};
    box.max = {std::max<double>(box.max.x, p.x), std::max<double>(box.max.y, p.y),
               std::max<double>(box.max.z, p.z)};
  }
  return box;
}

std::vector<int> FacesWithRole(const GemMesh& mesh, FacetRole role) {
  std::vector<int> result;
  for (int i = 0; i < mesh.FaceCount(); ++i) {
    if (mesh.roles[i] == role) result.push_back(i);
  }
  return result;
}

// The angle in degrees between a face and the girdle plane.
double TiltDegrees(const GemMesh& mesh, int face) {
  return std::acos(std::fabs(Unit(FaceNormal(mesh, mesh.faces[face])).z)) * 180.0 / kPi;
}

class EveryStone : public testing::TestWithParam<int> {
 protected:
  GemMesh mesh_ = gemgen::BuildGem(GetParam());
};

TEST_P(EveryStone, IsClosedWithEveryEdgeSharedByTwoFacesOfOppositeDirection) {
  ASSERT_GT(mesh_.FaceCount(), 0);
  ASSERT_EQ(mesh_.roles.size(), mesh_.faces.size());
  std::map<std::pair<int, int>, int> directed;
  std::vector<int> uses(mesh_.points.size(), 0);
  for (const auto& face : mesh_.faces) {
    ASSERT_GE(face.size(), 3u);
    for (size_t i = 0; i < face.size(); ++i) {
      const int a = face[i], b = face[(i + 1) % face.size()];
      ASSERT_GE(a, 0);
      ASSERT_LT(a, static_cast<int>(mesh_.points.size()));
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
  EXPECT_EQ(static_cast<int>(mesh_.points.size()) - edges + mesh_.FaceCount(), 2);
  // The facet-object layout holds the same faces.
  const std::vector<int32_t> sizes = mesh_.FaceSizes(), indices = mesh_.FaceIndices();
  ASSERT_EQ(static_cast<int>(sizes.size()), mesh_.FaceCount());
  int sum = 0;
  for (int32_t s : sizes) sum += s;
  EXPECT_EQ(sum, static_cast<int>(indices.size()));
}

TEST_P(EveryStone, FacesAreFlatConvexAndPointOutwards) {
  EXPECT_GT(SignedVolume(mesh_), 0.0);
  const Box box = BoxOf(mesh_);
  const double size = std::max({box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z});
  for (int f = 0; f < mesh_.FaceCount(); ++f) {
    const auto& face = mesh_.faces[f];
    const D3 normal = FaceNormal(mesh_, face);
    ASSERT_GT(Norm(normal), 1e-8 * size * size) << "face " << f << " has no area";
    const D3 unit = Unit(normal);
    const D3 first = ToD3(mesh_.points[face[0]]);
    for (int32_t index : face) {
      EXPECT_NEAR(Dot(unit, Sub(ToD3(mesh_.points[index]), first)), 0.0, 2e-6 * size) << "face " << f;
    }
    // Convex, turning the same way as the normal at every corner; the drawing takes its normal from
    // the first three points, so they must not lie on a line.
    for (size_t i = 0; i < face.size(); ++i) {
      const D3 a = ToD3(mesh_.points[face[i]]), b = ToD3(mesh_.points[face[(i + 1) % face.size()]]),
               c = ToD3(mesh_.points[face[(i + 2) % face.size()]]);
      EXPECT_GT(Dot(Cross(Sub(b, a), Sub(c, b)), unit), 0.0) << "face " << f << " corner " << i;
    }
    const D3 a = ToD3(mesh_.points[face[0]]), b = ToD3(mesh_.points[face[1]]),
             c = ToD3(mesh_.points[face[2]]);
    EXPECT_GT(Dot(Unit(Cross(Sub(b, a), Sub(c, a))), unit), 0.999) << "face " << f;
  }
}

// Every face looks up (crown), down (pavilion) or sideways (girdle): the crown and the pavilion each
// lie over the girdle outline without folding, so the stone cannot cross itself.
TEST_P(EveryStone, CrownLooksUpPavilionDownGirdleSideways) {
  for (int f = 0; f < mesh_.FaceCount(); ++f) {
    const D3 n = Unit(FaceNormal(mesh_, mesh_.faces[f]));
    double zMin = 1e30, zMax = -1e30;
    for (int32_t index : mesh_.faces[f]) {
      zMin = std::min<double>(zMin, mesh_.points[index].z);
      zMax = std::max<double>(zMax, mesh_.points[index].z);
    }
    switch (mesh_.roles[f]) {
      case FacetRole::kGirdle:
        EXPECT_NEAR(n.z, 0.0, 1e-6) << "face " << f;
        EXPECT_LT(zMin, 0.0);
        EXPECT_GT(zMax, 0.0);
        break;
      case FacetRole::kTable:
        EXPECT_NEAR(n.z, 1.0, 1e-9);
        break;
      case FacetRole::kStar:
      case FacetRole::kBezel:
      case FacetRole::kUpperGirdle:
      case FacetRole::kCrownStep:
        EXPECT_GT(n.z, 0.05) << "face " << f;
        EXPECT_GE(zMin, 0.0) << "face " << f;
        break;
      default:
        EXPECT_LT(n.z, -0.05) << "face " << f;
        EXPECT_LE(zMax, 0.0) << "face " << f;
        break;
    }
  }
  const std::vector<int> tables = FacesWithRole(mesh_, FacetRole::kTable);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_FLOAT_EQ(mesh_.points[mesh_.faces[tables[0]][0]].z, static_cast<float>(BoxOf(mesh_).max.z));
}

INSTANTIATE_TEST_SUITE_P(GemLibrary, EveryStone, testing::Range(0, gemgen::kGemCount),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(gemgen::GemCutName(info.param));
                         });

// What a placed jewel of each cut shows (library stone times the Jewel command's scale): length along
// x over width along y, total depth over the smaller of the two, table over the same width.
struct Proportions {
  int gem;
  double lengthOverWidth[2];
  double depthOverWidth[2];
  double tableOverWidth[2];
};

const Proportions kProportions[] = {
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

TEST(GemProportions, PlacedStonesHaveTheProportionsOfTheirCuts) {
  for (const Proportions& want : kProportions) {
    SCOPED_TRACE(gemgen::GemCutName(want.gem));
    const GemMesh jewel = gemgen::ScaledToJewel(gemgen::BuildGem(want.gem), want.gem);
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
}

TEST(GemProportions, RoundBrilliantHas57FacetsAndIdealAngles) {
  const GemMesh round = gemgen::BuildRoundBrilliant();
  EXPECT_EQ(round.FacetCount(), 57);
  const std::pair<FacetRole, size_t> counts[] = {
      {FacetRole::kTable, 1},        {FacetRole::kStar, 8},         {FacetRole::kBezel, 8},
      {FacetRole::kUpperGirdle, 16}, {FacetRole::kLowerGirdle, 16}, {FacetRole::kPavilionMain, 8}};
  for (const auto& [role, count] : counts) EXPECT_EQ(FacesWithRole(round, role).size(), count);

  // The girdle is the circle of diameter 2 about the z axis, 2.5 % of it thick, centred on z = 0.
  for (int f : FacesWithRole(round, FacetRole::kGirdle)) {
    for (int32_t index : round.faces[f]) {
      const Vec3 p = round.points[index];
      EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-6);
      EXPECT_NEAR(std::fabs(p.z), 0.025, 1e-6);
    }
  }
  for (int f : FacesWithRole(round, FacetRole::kBezel)) EXPECT_NEAR(TiltDegrees(round, f), 34.5, 0.01);
  for (int f : FacesWithRole(round, FacetRole::kPavilionMain)) EXPECT_NEAR(TiltDegrees(round, f), 40.8, 0.01);
  // Stars are flatter than the bezels, upper girdle facets steeper; the lower girdles steeper than the mains.
  for (int f : FacesWithRole(round, FacetRole::kStar)) EXPECT_LT(TiltDegrees(round, f), 34.5);
  for (int f : FacesWithRole(round, FacetRole::kUpperGirdle)) EXPECT_GT(TiltDegrees(round, f), 34.5);
  for (int f : FacesWithRole(round, FacetRole::kLowerGirdle)) EXPECT_GT(TiltDegrees(round, f), 40.8);

  // Table 53 to 57 % of the diameter from corner to corner; the culet a point on the axis.
  const std::vector<int> tables = FacesWithRole(round, FacetRole::kTable);
  ASSERT_EQ(round.faces[tables[0]].size(), 8u);
  for (int32_t index : round.faces[tables[0]]) {
    const double r = std::hypot(round.points[index].x, round.points[index].y);
    EXPECT_GE(2 * r / 2.0, 0.53);
    EXPECT_LE(2 * r / 2.0, 0.57);
  }
  const Box box = BoxOf(round);
  int culets = 0;
  for (const Vec3& p : round.points) {
    if (p.z == static_cast<float>(box.min.z)) {
      ++culets;
      EXPECT_NEAR(std::hypot(p.x, p.y), 0.0, 1e-6);
    }
  }
  EXPECT_EQ(culets, 1);
}

// The round-jewel count takes a stone's diameter from the jewel's placement alone: so the round stone
// and the oval, which counts as round once it is scaled evenly, have a girdle of diameter 2 about the
// origin in the library.
TEST(GemProportions, RoundAndOvalGirdlesAreTheUnitCircle) {
  for (int gem : {gemgen::kGemRound, gemgen::kGemOval}) {
    SCOPED_TRACE(gemgen::GemCutName(gem));
    const GemMesh mesh = gemgen::BuildGem(gem);
    const Box box = BoxOf(mesh);
    EXPECT_NEAR(box.min.x, -1.0, 1e-6);
    EXPECT_NEAR(box.max.x, 1.0, 1e-6);
    EXPECT_NEAR(box.min.y, -1.0, 1e-6);
    EXPECT_NEAR(box.max.y, 1.0, 1e-6);
    std::vector<bool> onGirdle(mesh.points.size(), false);
    for (int f : FacesWithRole(mesh, FacetRole::kGirdle)) {
      for (int32_t index : mesh.faces[f]) onGirdle[index] = true;
    }
    int girdlePoints = 0;
    for (size_t i = 0; i < mesh.points.size(); ++i) {
      if (!onGirdle[i]) continue;
      ++girdlePoints;
      EXPECT_NEAR(std::hypot(mesh.points[i].x, mesh.points[i].y), 1.0, 1e-6);
    }
    EXPECT_EQ(girdlePoints, 32);
  }
}

TEST(GemProportions, NamesAndMaterialsFollowTheJewelCommand) {
  const char* const names[] = {"Round", "Marquise", "Pear",      "Heart",  "Octagon",
                               "Taper", "Oval",     "Rectangle", "Square", "Triangle"};
  for (int gem = 0; gem < gemgen::kGemCount; ++gem) {
    EXPECT_STREQ(gemgen::GemCutName(gem), names[gem]);
    const bool square =
        gem == gemgen::kGemOctagon || gem == gemgen::kGemTaper || gem == gemgen::kGemRectangle;
    EXPECT_STREQ(gemgen::GemMaterialName(gem), square ? "DiamSqr" : "Diamond");
  }
  EXPECT_EQ(gemgen::BuildGem(-1).FaceCount(), 0);
  EXPECT_EQ(gemgen::BuildGem(gemgen::kGemCount).FaceCount(), 0);
  EXPECT_STREQ(gemgen::GemCutName(25), "");
}

// ADMesh, which knows nothing of our code, finds each stone one closed part with no edge to mend and
// no facet to turn round.
TEST(GemProportions, AdmeshFindsEveryStoneSound) {
  if (std::system("admesh --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "admesh is not installed";
  const std::string folder = testing_support::ScratchDirectory();
  for (int gem = 0; gem < gemgen::kGemCount; ++gem) {
    SCOPED_TRACE(gemgen::GemCutName(gem));
    const std::string stl = folder + "/gem" + std::to_string(gem) + ".stl";
    const std::string report = stl + ".txt";
    {
      std::ofstream out(stl, std::ios::binary);
      out << gemgen::ToAsciiStl(gemgen::BuildGem(gem), gemgen::GemCutName(gem));
    }
    ASSERT_EQ(std::system(("admesh '" + stl + "' > '" + report + "' 2>&1").c_str()), 0);
    std::ifstream in(report);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto value = [&](const std::string& label) {
      const size_t at = text.find(label);
      if (at == std::string::npos) return std::string("missing");
      const size_t colon = text.find(':', at);
      const size_t start = text.find_first_not_of(' ', colon + 1);
      return text.substr(start, text.find_first_of(" \n", start) - start);
    };
    EXPECT_EQ(value("Number of parts"), "1");
    EXPECT_EQ(value("Total disconnected facets"), "0");
    EXPECT_EQ(value("Edges fixed"), "0");
    EXPECT_EQ(value("Facets reversed"), "0");
    EXPECT_EQ(value("Backwards edges"), "0");
    EXPECT_EQ(value("Degenerate facets"), "0");
    EXPECT_GT(std::stod(value("Volume")), 0.0);
  }
}

}  // namespace
