// The gem library file as the build writes it and as data/gemlib ships it: read back through the
// program's document reader, it holds the ten stones, closed and in the proportions of their cuts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gem_cuts.h"
#include "gem_objects.h"
#include "mesh_checks.h"
#include "model/document_file.h"
#include "model/facet_object.h"
#include "model/gem_library.h"
#include "model/jewel_count.h"
#include "model/jewel_object.h"
#include "model/material_names.h"
#include "model/record_stream.h"
#include "model/type_registry.h"
#include "support/test_paths.h"

namespace {

using namespace gemtest;

class GemLibraryFile : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ResetRecordStream();
    RegisterObjectFactories();
  }
  void TearDown() override {
    gemgen::DestroyObjectList(head_);
    ResetRecordStream();
    FreeMaterialNamePool();
  }

  // Reads the file through the document reader; the number of objects, or -1.
  int Read(const std::string& path) {
    FileRecordStream file(path, "rb");
    if (!file.IsOpen()) return -2;
    RecordStream* previous = SetCurrentStream(&file);
    const int count = ReadObjectList(&head_);
    SetCurrentStream(previous);
    return count;
  }

  CSceneObject* head_ = nullptr;
};

// The points and faces of a facet object as a mesh (without roles).
gemgen::GemMesh MeshOf(const CFacetObject& facet) {
  gemgen::GemMesh mesh;
  mesh.points.assign(facet.points.begin(), facet.points.end());
  const int32_t* index = facet.faceIndices;
  for (int f = 0; f < facet.faceCount; ++f) {
    mesh.faces.emplace_back(index, index + facet.faceSizes[f]);
    index += facet.faceSizes[f];
  }
  return mesh;
}

TEST_P(GemLibraryFile, HoldsTheTenStonesClosedAndInProportion) {
  ASSERT_EQ(Read(GetParam()), gemgen::kGemCount) << GetParam();
  int gem = 0;
  for (CSceneObject* object = head_; object; object = object->next, ++gem) {
    SCOPED_TRACE(gemgen::GemCutName(gem));
    ASSERT_EQ(object->TypeCode(), 4);
    const auto* facet = static_cast<const CFacetObject*>(object);
    EXPECT_EQ(facet->state, kStateShown);
    EXPECT_EQ(facet->normalSign, 1);
    EXPECT_EQ(facet->flatShaded, 1);
    ASSERT_NE(facet->materialName, nullptr);
    EXPECT_STREQ(facet->materialName, gemgen::GemMaterialName(gem));

    // The stone as read, with the faces' roles of the stone the builders make now: the faces must be
    // the same and the points within rounding, or data/gemlib is out of date (build the target
    // orvanite_update_gemlib).
    const gemgen::GemMesh built = gemgen::BuildGem(gem);
    gemgen::GemMesh read = MeshOf(*facet);
    ASSERT_EQ(read.faces, built.faces);
    ASSERT_EQ(read.points.size(), built.points.size());
    for (size_t i = 0; i < read.points.size(); ++i) {
      EXPECT_NEAR(read.points[i].x, built.points[i].x, 1e-6);
      EXPECT_NEAR(read.points[i].y, built.points[i].y, 1e-6);
      EXPECT_NEAR(read.points[i].z, built.points[i].z, 1e-6);
    }
    read.roles = built.roles;

    ExpectClosedSurface(read);
    EXPECT_GT(SignedVolume(read), 0.0);
    ExpectPlacedProportions(read, kProportions[gem]);
  }
  EXPECT_EQ(gem, gemgen::kGemCount);
}

TEST_P(GemLibraryFile, RoundStoneHasGirdleDiameterTwoAndIdealAngles) {
  ASSERT_GT(Read(GetParam()), 0);
  const auto* facet = static_cast<const CFacetObject*>(head_);
  gemgen::GemMesh read = MeshOf(*facet);
  read.roles = gemgen::BuildRoundBrilliant().roles;
  ASSERT_EQ(read.roles.size(), read.faces.size());
  EXPECT_EQ(read.FacetCount(), 57);
  const Box box = BoxOf(read);
  EXPECT_NEAR(box.max.x - box.min.x, 2.0, 1e-6);
  EXPECT_NEAR(box.max.y - box.min.y, 2.0, 1e-6);
  for (int f : FacesWithRole(read, FacetRole::kBezel)) EXPECT_NEAR(TiltDegrees(read, f), 34.5, 0.01);
  for (int f : FacesWithRole(read, FacetRole::kPavilionMain)) EXPECT_NEAR(TiltDegrees(read, f), 40.8, 0.01);
}

// The program's own library loader reads data/gemlib; jewels placed with the Jewel command's scales
// then show each stone at the size of its cut, and a round jewel's counted diameter is the stone's.
class ShippedLibraryInUse : public testing::Test {
 protected:
  void SetUp() override {
    ResetRecordStream();
    RegisterObjectFactories();
    FreeGemLibrary(g_gemLibrary);
    SetGemLibraryPath(ORVANITE_SOURCE_GEMLIB);
  }
  void TearDown() override {
    FreeGemLibrary(g_gemLibrary);
    SetGemLibraryPath("");
    ResetRecordStream();
    FreeMaterialNamePool();
  }

  // The box of a jewel of the cut placed with the scale (sx, sy, sz).
  static void PlacedBox(int gem, float sx, float sy, float sz, Vec3& min, Vec3& max) {
    CJewelObject jewel;
    jewel.gemIndex = gem;
    jewel.placement = kIdentityMatrix;
    jewel.placement[0] = sx;
    jewel.placement[5] = sy;
    jewel.placement[10] = sz;
    jewel.GetBoundingBox(min, max, kIdentityMatrix);
  }
};

TEST_F(ShippedLibraryInUse, LoaderFindsTenStonesAndJewelsShowThemAtTheirCutsSizes) {
  ASSERT_NE(GemStone(0), nullptr);
  ASSERT_EQ(g_gemLibrary.count, gemgen::kGemCount);
  for (int gem = 0; gem < gemgen::kGemCount; ++gem) {
    SCOPED_TRACE(gemgen::GemCutName(gem));
    CSceneObject* stone = GemStone(gem);
    ASSERT_NE(stone, nullptr);
    ASSERT_EQ(stone->TypeCode(), 4);
    EXPECT_EQ(static_cast<CFacetObject*>(stone)->cvsHidden, 1);

    // Placed as the Jewel command places it, the box is the finished stone's.
    const gemgen::GemScale scale = gemgen::JewelScale(gem);
    Vec3 min, max;
    PlacedBox(gem, scale.x, scale.y, scale.z, min, max);
    const Box want = BoxOf(gemgen::ScaledToJewel(gemgen::BuildGem(gem), gem));
    EXPECT_NEAR(max.x - min.x, want.max.x - want.min.x, 1e-5);
    EXPECT_NEAR(max.y - min.y, want.max.y - want.min.y, 1e-5);
    EXPECT_NEAR(max.z - min.z, want.max.z - want.min.z, 1e-5);
    EXPECT_GT(max.z, 0.0f);  // table up, girdle about z = 0
    EXPECT_LT(min.z, 0.0f);
  }
  EXPECT_EQ(GemStone(gemgen::kGemCount), nullptr);
}

TEST_F(ShippedLibraryInUse, CountedDiameterOfARoundJewelIsItsStonesGirdle) {
  const struct {
    int gem;
    float sx, sy;
    bool counted;
  } cases[] = {
      {gemgen::kGemRound, 1.25f, 1.25f, true},   // a stone of 2.5 mm
      {gemgen::kGemRound, 0.5f, 0.5f, true},
      {gemgen::kGemOval, 0.6f, 0.6f, true},      // the oval scaled evenly is a round stone
      {gemgen::kGemOval, 0.625f, 0.4167f, false},  // as the Jewel command makes it: an oval
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(gemgen::GemCutName(c.gem)) + " " + std::to_string(c.sx));
    CJewelObject jewel;
    jewel.gemIndex = c.gem;
    jewel.placement = kIdentityMatrix;
    jewel.placement[0] = c.sx;
    jewel.placement[5] = c.sy;
    jewel.placement[10] = c.sx;
    JewelCountRecord* records = CollectRoundJewels(&jewel, 0.01f, 1);
    ASSERT_EQ(records != nullptr, c.counted);
    Vec3 min, max;
    jewel.GetBoundingBox(min, max, kIdentityMatrix);
    if (records) {
      EXPECT_NEAR(records->diameter, max.x - min.x, 1e-4);
      EXPECT_NEAR(records->diameter, max.y - min.y, 1e-4);
    }
    FreeJewelCountList(records);
  }
}

// Writing the library: the new file holds what the build's file holds; a folder that is not there
// gives false and leaves nothing behind.
TEST(GemLibraryWriter, WritesTheLibraryOrReportsThatItCannot) {
  const std::string folder = testing_support::ScratchDirectory();
  const std::string path = folder + "/gemlib";
  ASSERT_TRUE(gemgen::WriteGemLibraryFile(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  std::ifstream written(path, std::ios::binary), built(ORVANITE_BUILT_GEMLIB, std::ios::binary);
  const std::string a((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  const std::string b((std::istreambuf_iterator<char>(built)), std::istreambuf_iterator<char>());
  EXPECT_EQ(a.substr(0, 16), "QUILLERNSIGN0100");
  EXPECT_EQ(a.back(), '#');
  EXPECT_EQ(a, b);

  const std::string missing = folder + "/no such folder/gemlib";
  EXPECT_FALSE(gemgen::WriteGemLibraryFile(missing));
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_FALSE(std::filesystem::exists(missing + ".part"));
  ResetRecordStream();
}

INSTANTIATE_TEST_SUITE_P(BuiltAndShipped, GemLibraryFile,
                         testing::Values(ORVANITE_BUILT_GEMLIB, ORVANITE_SOURCE_GEMLIB),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "Built" : "Shipped");
                         });

}  // namespace
