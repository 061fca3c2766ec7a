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

#include "mesh_checks.h"
#include "support/test_paths.h"

namespace {

using namespace gemtest;

class EveryStone : public testing::TestWithParam<int> {
 protected:
  GemMesh mesh_ = gemgen::BuildGem(GetParam());
};

TEST_P(EveryStone, IsClosedWithEveryEdgeSharedByTwoFacesOfOppositeDirection) {
  ASSERT_EQ(mesh_.roles.size(), mesh_.faces.size());
  ExpectClosedSurface(mesh_);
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

TEST(GemProportions, PlacedStonesHaveTheProportionsOfTheirCuts) {
  for (const Proportions& want : kProportions) {
    SCOPED_TRACE(gemgen::GemCutName(want.gem));
    ExpectPlacedProportions(gemgen::BuildGem(want.gem), want);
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
