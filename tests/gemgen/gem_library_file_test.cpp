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
  mesh.points.assign(facet.points, facet.points + facet.pointCount);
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
