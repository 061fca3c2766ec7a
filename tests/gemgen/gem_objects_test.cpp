// The stones as facet objects: each record carries the mesh unchanged and loads back into it.
#include "gem_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/material_names.h"
#include "model/record_stream.h"
#include "model/type_registry.h"

namespace {

// Save and CreateObjectFromStream take no stream argument and work on whichever stream is current,
// so that setting is shared state. The fixture resets it on both sides of a test, and registers
// the factories before any record is loaded.
class GemObjectTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetRecordStream();
    RegisterObjectFactories();
  }
  void TearDown() override {
    ResetRecordStream();
    FreeMaterialNamePool();
  }
};

TEST_F(GemObjectTest, EveryStoneSavesAndLoadsAsTheSameFacetObject) {
  CSceneObject* library = gemgen::MakeGemLibraryList();
  MemoryRecordStream out;
  // The earlier stream is kept and put back once the list is written, so the current stream does
  // not go on pointing at a local object.
  RecordStream* previous = SetCurrentStream(&out);
  int written = 0;
  for (CSceneObject* o = library; o; o = o->next) {
    o->Save();
    ++written;
  }
  SetCurrentStream(previous);
  EXPECT_EQ(written, gemgen::kGemCount);

  // The second pass reads the records in the order they were written. The library list only sets
  // the number of rounds, while gem picks the mesh to compare with.
  MemoryRecordStream in(out.Bytes());
  previous = SetCurrentStream(&in);
  int gem = 0;
  for (CSceneObject* o = library; o; o = o->next, ++gem) {
    SCOPED_TRACE(gemgen::GemCutName(gem));
    CSceneObject* read = nullptr;
    CreateObjectFromStream(&read);
    ASSERT_NE(read, nullptr);
    // The cast below is valid only for a facet object, so a wrong type code has to end the test
    // here.
    ASSERT_EQ(read->TypeCode(), 4);
    auto* facet = static_cast<CFacetObject*>(read);
    const gemgen::GemMesh mesh = gemgen::BuildGem(gem);
    EXPECT_EQ(facet->state, kStateShown);
    EXPECT_EQ(facet->layer, 0);
    EXPECT_EQ(facet->cvsHidden, 1);
    EXPECT_EQ(facet->flatShaded, 1);
    EXPECT_EQ(facet->normalSign, 1);
    ASSERT_NE(facet->materialName, nullptr);
    EXPECT_STREQ(facet->materialName, gemgen::GemMaterialName(gem));
    ASSERT_EQ(facet->pointCount(), static_cast<int>(mesh.points.size()));
    for (int i = 0; i < facet->pointCount(); ++i) {
      EXPECT_TRUE(EqualVec3(facet->points[i], mesh.points[i])) << "point " << i;
    }
    const std::vector<int32_t> sizes = mesh.FaceSizes(), indices = mesh.FaceIndices();
    ASSERT_EQ(facet->faceCount, mesh.FaceCount());
    EXPECT_EQ(std::vector<int32_t>(facet->faceSizes, facet->faceSizes + facet->faceCount), sizes);
    // The indices of all faces lie end to end in one array, which faceSizes divides into faces.
    EXPECT_EQ(std::vector<int32_t>(facet->faceIndices, facet->faceIndices + indices.size()), indices);
    read->Destroy(1);
  }
  // No bytes left over means the loads together consumed exactly what the saves wrote.
  EXPECT_EQ(in.BytesLeft(), 0);
  SetCurrentStream(previous);
  gemgen::DestroyObjectList(library);
}

TEST_F(GemObjectTest, LibraryListRunsInGemIndexOrder) {
  CSceneObject* library = gemgen::MakeGemLibraryList();
  int gem = 0;
  for (CSceneObject* o = library; o; o = o->next, ++gem) {
    // Stops a list that is too long before its extra index reaches BuildGem.
    ASSERT_LT(gem, gemgen::kGemCount);
    auto* facet = static_cast<CFacetObject*>(o);
    EXPECT_EQ(facet->pointCount(), static_cast<int>(gemgen::BuildGem(gem).points.size()));
    EXPECT_EQ(facet->faceCount, gemgen::BuildGem(gem).FaceCount());
  }
  EXPECT_EQ(gem, gemgen::kGemCount);
  gemgen::DestroyObjectList(library);
}

}  // namespace
