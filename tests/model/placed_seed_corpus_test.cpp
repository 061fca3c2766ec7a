// Writes the seeds of the placed classes for the object-record and document-reader fuzz targets: a
// nested Boolean object (a subtraction with shown subtractors inside a union), a jewel and blocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "placed_test_support.h"

namespace {

CBlockObject* SeedBlock(int front, int back, int contours) {
  CBlockObject* block = new CBlockObject();
  block->contourCount = contours;
  block->contourSizes = new int32_t[contours];
  block->contourLevels = new int32_t[contours];
  block->contourPoints = new Vec3[4 * contours];
  for (int k = 0; k < contours; ++k) {
    block->contourSizes[k] = 4;
    block->contourLevels[k] = 2;
    float s = 1.0f + k;
    block->contourPoints[4 * k + 0] = Vec3(0, 0, 0);
    block->contourPoints[4 * k + 1] = Vec3(s, 0, 0);
    block->contourPoints[4 * k + 2] = Vec3(s, s, 0);
    block->contourPoints[4 * k + 3] = Vec3(0, s, 0);
  }
  block->frontEnd = front;
  block->backEnd = back;
  block->edgeRadius = 0.2f;
  block->thickness = 1;
  block->materialName = kMaterialGold;
  BuildGeometry(*block);
  return block;
}

TEST(PlacedSeedCorpus, WritesRecordsOfTheBooleanJewelAndBlockClasses) {
  ResetRecordStream();
  RegisterObjectFactories();

  ObjectPtr jewel(NewJewel(kGemRound, 0.5f, 0.5f, 0.5f));
  ObjectPtr block(SeedBlock(kBlockEndFillet, kBlockEndChamfer, 2));
  ObjectPtr sharp(SeedBlock(kBlockEndSharp, kBlockEndSharp, 1));
  CGroupObject* subtraction =
      NewGroup(kBooleanSubtraction, {SeedBlock(0, 1, 1), NewJewel(kGemRound, 0.3f, 0.3f, 0.3f)}, 1);
  subtraction->subtractorsShown = 1;
  ObjectPtr nested(NewGroup(kBooleanUnion, {subtraction, NewCurve({Vec3(0, 0, 0), Vec3(1, 1, 1)})}));

  std::vector<uint8_t> jewelBytes = SaveToBytes(*jewel);
  std::vector<uint8_t> blockBytes = SaveToBytes(*block);
  std::vector<uint8_t> sharpBytes = SaveToBytes(*sharp);
  std::vector<uint8_t> groupBytes = SaveToBytes(*nested);
  WriteSeed("jewel", jewelBytes, "object_records");
  WriteSeed("block", blockBytes, "object_records");
  WriteSeed("block_sharp", sharpBytes, "object_records");
  WriteSeed("boolean_nested", groupBytes, "object_records");
  WriteSeed("boolean_cut", std::vector<uint8_t>(groupBytes.begin(), groupBytes.end() - 40), "object_records");

  const std::string signature = "QUILLERNSIGN0100";
  std::vector<uint8_t> document(signature.begin(), signature.end());
  for (const auto* bytes : {&jewelBytes, &blockBytes, &groupBytes}) {
    document.push_back(':');
    document.insert(document.end(), bytes->begin(), bytes->end());
  }
  document.push_back('#');
  WriteSeed("placed_objects", document, "document_reader");

  for (const auto* bytes : {&jewelBytes, &blockBytes, &sharpBytes, &groupBytes}) {
    ObjectPtr object = LoadFromBytes(*bytes);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->state, kStateInvalid);
    EXPECT_EQ(SaveToBytes(*object), *bytes);
  }
  FreeMaterialNamePool();
}

}  // namespace
