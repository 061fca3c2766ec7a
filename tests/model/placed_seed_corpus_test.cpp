// Writes the seeds of the placed classes for the object-record and document-reader fuzz targets (a
// nested Boolean object: a subtraction with shown subtractors inside a union, a jewel and blocks),
// the gem libraries of the gem-library target and the documents of the file-stream target.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>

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

void WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the 32-bit value at a position of a copy of the bytes.
std::vector<uint8_t> Bent(std::vector<uint8_t> bytes, size_t at, int32_t value) {
  const std::vector<uint8_t> v = Le32(value);
  std::copy(v.begin(), v.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return bytes;
}

// Where the first run of these 32-bit values lies at or behind `from`.
size_t FindLe32(const std::vector<uint8_t>& bytes, std::initializer_list<int32_t> values, size_t from) {
  std::vector<uint8_t> run;
  for (int32_t value : values) {
    const std::vector<uint8_t> v = Le32(value);
    run.insert(run.end(), v.begin(), v.end());
  }
  auto it = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), run.begin(), run.end());
  EXPECT_NE(it, bytes.end());
  return static_cast<size_t>(it - bytes.begin());
}

// The gem library as the program ships it, a small one whose jewels point at stones, at themselves
// and past the end, and that one cut short and with a point count bent out of range.
TEST(PlacedSeedCorpus, WritesGemLibraries) {
  ResetRecordStream();
  RegisterObjectFactories();
  const std::string folder = testing_support::ScratchDirectory();
  const std::string path = WriteGemLibrary(
      {NewOctahedron(), NewJewel(0, 2, 2, 2), NewJewel(2, 1, 1, 1), NewJewel(40, 1, 1, 1), NewCurve({}),
       SeedBlock(kBlockEndFillet, kBlockEndSharp, 1)},
      folder);
  const std::vector<uint8_t> small = FileBytes(path);
  ASSERT_GT(small.size(), 100u);
  const std::vector<uint8_t> shipped =
      FileBytes(testing_support::TestSourceDirectory() + std::string("/../data/gemlib"));
  ASSERT_GT(shipped.size(), 1000u);
  // The octahedron's point count: the first 6 behind the signature and its record head.
  const std::vector<uint8_t> bent = Bent(small, FindLe32(small, {6}, 17 + 144), INT_MAX);
  WriteSeed("shipped", shipped, "gem_library");
  WriteSeed("small", small, "gem_library");
  WriteSeed("small_cut", std::vector<uint8_t>(small.begin(), small.end() - 50), "gem_library");
  WriteSeed("small_bent_count", bent, "gem_library");

  LoadGemLibrary(g_gemLibrary);
  ASSERT_EQ(g_gemLibrary.count, 6);
  EXPECT_NE(GemStone(1), nullptr);
  EXPECT_EQ(GemStone(4), nullptr);  // the curve without points is no stone
  WriteBytesToFile(path, bent);
  LoadGemLibrary(g_gemLibrary);
  EXPECT_EQ(GemStone(0), nullptr);  // more points than the file holds: an invalid stone
  ResetGemLibrary();
  FreeMaterialNamePool();
}

// Documents for the target that reads them from a real file: one of every class, that one cut inside
// a record, and bent: a block's contour level at the largest value.
TEST(PlacedSeedCorpus, WritesDocumentsReadFromFiles) {
  ResetRecordStream();
  RegisterObjectFactories();
  CSceneObject* head = nullptr;
  CSceneObject** tail = &head;
  for (CSceneObject* object :
       {static_cast<CSceneObject*>(NewCurve({Vec3(0, 0, 0), Vec3(1, 2, 0), Vec3(3, 1, 0), Vec3(4, 4, 1)})),
        static_cast<CSceneObject*>(NewOctahedron()), static_cast<CSceneObject*>(NewJewel(kGemRound, 1, 1, 1)),
        static_cast<CSceneObject*>(SeedBlock(kBlockEndChamfer, kBlockEndFillet, 1)),
        static_cast<CSceneObject*>(NewGroup(kBooleanSubtraction, {SeedBlock(0, 0, 1), NewOctahedron()}))}) {
    *tail = object;
    tail = &object->next;
  }
  const std::string path = testing_support::ScratchDirectory() + "/every_class.ozd";
  {
    FileRecordStream file(path, "wb");
    RecordStream* previous = SetCurrentStream(&file);
    WriteObjectList(head);
    SetCurrentStream(previous);
    ASSERT_TRUE(file.Close());
  }
  DeleteObjectsUpToState(&head, INT_MAX);
  const std::vector<uint8_t> document = FileBytes(path);
  // The block's contour: size 4 and level 2, the first such pair behind the block's type code.
  const size_t contour = FindLe32(document, {4, 2}, FindLe32(document, {kTypeBlock}, 16));
  const std::vector<uint8_t> largestLevel = Bent(document, contour + 4, INT_MAX);
  WriteSeed("every_class", document, "file_record_stream");
  WriteSeed("every_class_cut", std::vector<uint8_t>(document.begin(), document.begin() + 400), "file_record_stream");
  WriteSeed("block_largest_level", largestLevel, "file_record_stream");

  // The file stream reads what the memory stream reads.
  for (const auto* bytes : {&document, &largestLevel}) {
    WriteBytesToFile(path, *bytes);
    FileRecordStream file(path, "rb");
    RecordStream* previous = SetCurrentStream(&file);
    CSceneObject* read = nullptr;
    EXPECT_EQ(ReadObjectList(&read), 5);
    SetCurrentStream(previous);
    DeleteObjectsUpToState(&read, INT_MAX);
  }
  FreeMaterialNamePool();
}

}  // namespace
