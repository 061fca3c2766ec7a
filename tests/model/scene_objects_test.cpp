/*
 * Checks how curves, surfaces, facet meshes and T-lines survive being written as byte records and
 * read back, and how they transform, clone, swap, draw and get picked. Small Make functions build
 * a filled-in object per class; tests save these, or spell out a record by hand with the Bytes
 * builder and load it. Expected offsets, flag bits and coordinates follow from the values set in
 * the Make functions, so a change there means new numbers in the tests that use them. The tests
 * also share global state such as the type registry, the material name pool, the primitive
 * recorder and the model matrix.
 */
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

#include "model/curve_object.h"
#include "model/facet_object.h"
#include "model/surface_object.h"
#include "model/tline_object.h"
#include "model_test_support.h"

namespace {

// Wraps each test in the shared start and finish calls. The registry test finds its seven
// factories without registering them itself, so the start call has to leave them in place.
class SceneObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { StartModelTest(); }
  void TearDown() override { FinishModelTest(); }
};

// Reads a little-endian 32-bit value, for example 9D FF FF FF as -99. The top byte is made
// unsigned before the shift, since a byte of 0x80 or more would otherwise move into the sign bit
// of an int. The caller must make sure that four bytes follow the position.
int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}

// Most fields get values of their own, so that one lost on the way through a record shows up as a
// difference. Other tests lean on the numbers: only point 1 is picked, x runs from -4 to 1, and
// the frame's origin has x = 7.
CCurveObject* MakeCurve() {
  CCurveObject* curve = new CCurveObject();
  const Vec3 p[3] = {Vec3(0, 0, 0), Vec3(1, 2, 3), Vec3(-4, 0.5f, 9)};
  const int32_t f[3] = {0, 1, 0};
  curve->SetPoints(3, p, f);
  curve->state = 1;
  curve->layer = 3;
  curve->closed = 1;
  curve->level = 5;
  curve->startFree = 1;
  curve->materialName = kMaterialGold;
  curve->mappingType = 2;
  curve->nonDeformable = 1;
  curve->superSubtractor = 1;
  curve->axisFrame[12] = 7;
  curve->mappingFrame = kIdentityMatrix;
  return curve;
}

// A net of 2 rows and 3 columns. Point i has x = i % 3, y = i / 3 and z = i / 4, so point 4 is (1,
// 1, 1). Rows times columns must not exceed the number of points, or the saved record loads as
// invalid.
CSurfaceObject* MakeSurface() {
  CSurfaceObject* surface = new CSurfaceObject();
  surface->SetPoints(6, nullptr, nullptr);
  for (int i = 0; i < 6; ++i) surface->points[i] = Vec3(static_cast<float>(i % 3), static_cast<float>(i / 3), 0.25f * i);
  surface->pickFlags[4] = 1;
  surface->rows = 2;
  surface->cols = 3;
  surface->uClosed = 1;
  surface->vLevel = 3;
  surface->uReserved = 5;
  surface->normalSign = -1;
  surface->surfaceFlag = 1;
  surface->cvsHidden = 0;
  surface->materialName = kMaterialDiamond;
  return surface;
}

// A triangle and a quadrilateral over four points: the sizes 3 and 4 add up to the 7 indices.
// Point 0 is not set and stays at the origin. The arrays pass to the mesh, so a test may build new
// ones but must not delete these.
CFacetObject* MakeFacet() {
  CFacetObject* facet = new CFacetObject();
  facet->SetPoints(4, nullptr, nullptr);
  facet->points[1] = Vec3(1, 0, 0);
  facet->points[2] = Vec3(0, 1, 0);
  facet->points[3] = Vec3(0, 0, 1);
  facet->SetFaces(2, new int32_t[2]{3, 4}, new int32_t[7]{0, 1, 2, 0, 1, 3, 2});
  facet->cvsHidden = 0;
  facet->flatShaded = 0;
  facet->nonDeformable = 1;
  facet->layer = 19;
  return facet;
}

// A plane square to the y axis. The fixed coordinate lies in the origin of the axis frame at
// element 12 + axis, here 13, so this one stands at y = -2.5.
CTLineObject* MakeTLine() {
  CTLineObject* line = new CTLineObject();
  line->axis = 1;
  line->axisFrame[13] = -2.5f;
  line->state = 0;
  line->jewelFlag = 1;
  return line;
}

// Goes from object to bytes to object to bytes, then does the same with a clone of the loaded
// object. Comparing whole records covers the fields that the single checks leave out, and the case
// name in each message tells which class failed.
TEST_F(SceneObjectTest, EveryClassSavesLoadsAndSavesTheSameBytes) {
  struct Case {
    const char* name;
    std::function<CSceneObject*()> make;
    int typeCode;
  } cases[] = {
      {"curve", MakeCurve, 2},
      {"surface", MakeSurface, 3},
      {"facet", MakeFacet, 4},
      {"tline", MakeTLine, 90},
  };
  for (const Case& c : cases) {
    ObjectPtr original(c.make());
    std::vector<uint8_t> first = SaveToBytes(*original);
    EXPECT_EQ(I32At(first, 0), c.typeCode) << c.name;
    // Starts as true, so the check below passes only if loading sets it to false: the reader must
    // not ask for more bytes than the saver wrote.
    bool atEnd = true;
    ObjectPtr loaded = LoadFromBytes(first, &atEnd);
    ASSERT_NE(loaded, nullptr) << c.name;
    EXPECT_FALSE(atEnd) << c.name;
    EXPECT_EQ(loaded->TypeCode(), c.typeCode) << c.name;
    EXPECT_EQ(loaded->state, original->state) << c.name;
    EXPECT_EQ(loaded->layer, original->layer) << c.name;
    EXPECT_EQ(SaveToBytes(*loaded), first) << c.name;
    // A clone writes the same record too.
    ObjectPtr clone(loaded->Clone());
    EXPECT_EQ(SaveToBytes(*clone), first) << c.name;
  }
}

// Pins the byte positions of a record. The type code is at 0, the state word at 4, the axis frame
// at 8 (16 floats, 64 bytes), the flags word at 72, the name's length at 140 and its text at 144.
// What follows moves with the length of the name: "Gold" takes 4 bytes, which puts the point count
// at 148.
TEST_F(SceneObjectTest, RecordHeadLayout) {
  ObjectPtr curve(MakeCurve());
  std::vector<uint8_t> b = SaveToBytes(*curve);
  // The state word holds the layer in its upper half and the state in its lower: layer 3 and state
  // 1 give 0x00030001.
  EXPECT_EQ(I32At(b, 4), (3 << 16) | 1);
  // Floats are compared by their bit patterns: 0x3F800000 is 1.0 and 0x40E00000 is 7.0.
  EXPECT_EQ(I32At(b, 8), 0x3F800000);              // axis frame element 0
  EXPECT_EQ(I32At(b, 8 + 12 * 4), 0x40E00000);     // origin x = 7
  // The low byte is the mapping type, 2. Above it, 5 is bit 8 for non-deformable and bit 10 for
  // the super subtractor; bit 9, the jewel flag, stays clear.
  EXPECT_EQ(I32At(b, 72), (5 << 8) | 2);           // super subtractor, non-deformable, cylindrical
  EXPECT_EQ(I32At(b, 140), 4);
  EXPECT_EQ(std::string(b.begin() + 144, b.begin() + 148), "Gold");
  EXPECT_EQ(I32At(b, 148), 3);                      // point count
  // Payload after the points: start free, end free, closed, level, then the i16 CVs-hidden.
  size_t after = 152 + 3 * 16;
  // Each point takes 16 bytes, three floats and its pick flag, so three points end at 152 + 48 =
  // 200. The payload adds four 32-bit values and one 16-bit value, which makes the record 218
  // bytes long.
  EXPECT_EQ(I32At(b, after), 1);
  EXPECT_EQ(I32At(b, after + 8), 1);
  EXPECT_EQ(I32At(b, after + 12), 5);
  EXPECT_EQ(b.size(), after + 16 + 2);
}

// The word -99 is 0xFFFFFF9D. Its lower half is read without a sign, 0xFF9D = 65437, and its upper
// half with one, -1. Such a layer is no valid index, so code must ask IsLayerIndex before using
// it, yet saving joins both halves to -99 again.
TEST_F(SceneObjectTest, NegativeStateWordLoadsOnLayerMinusOne) {
  Bytes b;
  b.Head(2, -99).I32(1).Point(1, 1, 1).I32(0).I32(0).I32(0).I32(8).I16(0);
  ObjectPtr curve = LoadFromBytes(b.data);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->state, 65437);
  EXPECT_EQ(curve->layer, -1);
  EXPECT_FALSE(IsLayerIndex(curve->layer));
  EXPECT_EQ(I32At(SaveToBytes(*curve), 4), -99);
}

// The first record's word 769 is 0x301: mapping type 1 in the low byte, then bit 8 for
// non-deformable and bit 9 for the jewel flag. Bit 10, the super subtractor, is clear.
TEST_F(SceneObjectTest, FlagsWordBits) {
  Bytes b;
  b.Head(90, 0, 769).I32(0);
  ObjectPtr line = LoadFromBytes(b.data);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->mappingType, 1);
  EXPECT_EQ(line->nonDeformable, 1);
  EXPECT_EQ(line->jewelFlag, 1);
  EXPECT_EQ(line->superSubtractor, 0);
  EXPECT_EQ(I32At(SaveToBytes(*line), 72), 769);
  // An empty name loads as null and is written back with n = 0.
  EXPECT_EQ(line->materialName, nullptr);
  EXPECT_EQ(I32At(SaveToBytes(*line), 140), 0);

  // Bits 16 to 31 ride in non-deformable's bits 8 to 23 and are written back.
  Bytes high;
  high.Head(90, 0, static_cast<int32_t>(0xFFFF0103u)).I32(0);
  ObjectPtr other = LoadFromBytes(high.data);
  EXPECT_EQ(other->nonDeformable, 0xFFFF01);
  EXPECT_EQ(I32At(SaveToBytes(*other), 72), static_cast<int32_t>(0xFFFF0103u));
}

// A facet mesh keeps three settings of its own in the upper half of the flags word. 0x10000 stands
// for shown control points and 0x20000 for smooth shading, both the reverse of their fields;
// 0x40000 stands for a normal sign of -1. Shown, flat and -1 therefore give 0x50000.
TEST_F(SceneObjectTest, FacetFlagBits) {
  struct Case {
    int cvsHidden, flatShaded, normalSign;
    int32_t bits;
  } cases[] = {
      {0, 0, 1, 0x30000},
      {1, 1, -1, 0x40000},
      {1, 1, 1, 0},
      {0, 1, -1, 0x50000},
  };
  for (const Case& c : cases) {
    CFacetObject* facet = new CFacetObject();
    ObjectPtr owner(facet);
    facet->cvsHidden = c.cvsHidden;
    facet->flatShaded = c.flatShaded;
    facet->normalSign = c.normalSign;
    facet->nonDeformable = 1;
    std::vector<uint8_t> b = SaveToBytes(*facet);
    // The extra 0x100 is non-deformable, set above. The mesh bits travel in the same field while
    // the head is written, so both have to come out of one word without disturbing each other.
    EXPECT_EQ(I32At(b, 72), c.bits | 0x100);
    EXPECT_EQ(facet->nonDeformable, 1);  // given back after the head
    ObjectPtr loaded = LoadFromBytes(b);
    CFacetObject* back = dynamic_cast<CFacetObject*>(loaded.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->cvsHidden, c.cvsHidden);
    EXPECT_EQ(back->flatShaded, c.flatShaded);
    EXPECT_EQ(back->normalSign, c.normalSign);
    EXPECT_EQ(back->nonDeformable, 1);
    // A facet object of 0 faces (and no points) is a valid empty mesh.
    EXPECT_EQ(back->state, 0);
    EXPECT_EQ(back->faceCount, 0);
    EXPECT_EQ(back->faceSizes, nullptr);
    EXPECT_EQ(back->faceIndices, nullptr);
  }
}

// Builds a 2 x 2 net with two trim loops by hand. A loop is a count, a flag and that many pairs of
// floats, and a count of -1 ends the list. A count of 0 does not end it: it is an empty loop that
// keeps its flag and has no array.
TEST_F(SceneObjectTest, SurfaceWithTrimLoops) {
  Bytes b;
  b.Head(3).I32(4);
  for (int i = 0; i < 4; ++i) b.Point(static_cast<float>(i), 0, 0);
  b.I32(2).I32(2);                          // rows, cols
  b.I32(0).I32(0).I32(0).I32(8).I32(8);     // u
  b.I32(0).I32(0).I32(0).I32(8).I32(8);     // v
  b.I32(1).I16(3);                          // normal sign, CVs hidden and surface flag
  b.I32(3).I32(7).F32(0).F32(0).F32(1).F32(0).F32(1).F32(1);  // a loop of 3 pairs
  b.I32(0).I32(9);                          // an empty loop
  b.I32(-1);
  ObjectPtr loaded = LoadFromBytes(b.data);
  CSurfaceObject* surface = dynamic_cast<CSurfaceObject*>(loaded.get());
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->state, 0);
  EXPECT_EQ(surface->cvsHidden, 1);
  EXPECT_EQ(surface->surfaceFlag, 1);
  ASSERT_NE(surface->trimLoops, nullptr);
  EXPECT_EQ(surface->trimLoops->count, 3);
  EXPECT_EQ(surface->trimLoops->flag, 7);
  // Three pairs are six floats, so element 5 is the last one of the loop.
  EXPECT_EQ(surface->trimLoops->points[5], 1.0f);
  ASSERT_NE(surface->trimLoops->next, nullptr);
  EXPECT_EQ(surface->trimLoops->next->count, 0);
  EXPECT_EQ(surface->trimLoops->next->points, nullptr);
  EXPECT_EQ(surface->trimLoops->next->next, nullptr);

  // The clone has loops of its own.
  ObjectPtr clone(surface->Clone());
  CSurfaceObject* copy = static_cast<CSurfaceObject*>(clone.get());
  ASSERT_NE(copy->trimLoops, nullptr);
  EXPECT_NE(copy->trimLoops->points, surface->trimLoops->points);
  // Deletes the clone first and then reads the original's loop: with a shared array this would
  // read freed memory.
  clone.reset();
  EXPECT_EQ(surface->trimLoops->points[4], 1.0f);

  // Saving writes the loops as they were read: the record comes back byte for byte.
  std::vector<uint8_t> saved = SaveToBytes(*surface);
  EXPECT_EQ(saved, b.data);
  ObjectPtr again = LoadFromBytes(saved);
  ASSERT_NE(static_cast<CSurfaceObject*>(again.get())->trimLoops, nullptr);
  EXPECT_EQ(static_cast<CSurfaceObject*>(again.get())->trimLoops->next->flag, 9);
}

// Records that cannot be trusted: every one gives an invalid object, and nothing reads or writes
// outside its arrays (the asan preset runs this too).
TEST_F(SceneObjectTest, BrokenRecordsGiveInvalidObjects) {
  // The fixed end of a curve record: start free, end free, closed, level 8 and the 16-bit word for
  // hidden points, 18 bytes in all. Cutting 30 bytes from a curve of two points therefore also
  // takes 12 of the last point's 16.
  auto curveTail = [](Bytes& b) { b.I32(0).I32(0).I32(0).I32(8).I16(0); };
  // The ten zeros stand for the five u and five v fields. The trim loops are left out, so each
  // case has to add its own list or its end mark -1.
  auto surfaceTail = [](Bytes& b, int32_t rows, int32_t cols) {
    b.I32(rows).I32(cols);
    for (int i = 0; i < 10; ++i) b.I32(0);
    b.I32(1).I16(0);
  };
  // Places the points along x and stops before the face count, where the facet cases begin to go
  // wrong.
  auto facetHead = [](Bytes& b, int points) {
    b.Head(4).I32(points);
    for (int i = 0; i < points; ++i) b.Point(static_cast<float>(i), 0, 0);
  };
  // Several cases aim at sums that look right after wrapping. A net of 65536 x 65536 is 2^32,
  // which is 0 in 32 bits; -1 x -1 is 1, just the one point given; face sizes of twice 0x7FFFFFFF
  // plus 4 wrap to 2. Checks must therefore look at each factor or size and count in 64 bits.
  struct Case {
    const char* name;
    std::function<Bytes()> build;
  } cases[] = {
      {"curve without points", [&] { Bytes b; b.Head(2).I32(0); curveTail(b); return b; }},
      {"curve with negative count", [&] { Bytes b; b.Head(2).I32(-5); curveTail(b); return b; }},
      {"curve with huge count", [&] { Bytes b; b.Head(2).I32(0x7FFFFFFF).Point(1, 1, 1); curveTail(b); return b; }},
      {"curve cut in its points", [&] { Bytes b; b.Head(2).I32(2).Point(1, 1, 1).Point(2, 2, 2); curveTail(b); return b.Cut(30); }},
      {"curve cut before its i16", [&] { Bytes b; b.Head(2).I32(1).Point(1, 1, 1); curveTail(b); return b.Cut(1); }},
      {"head cut in its name", [&] { Bytes b; b.Head(2, 0, 0, "Platinum"); return b.Cut(3); }},
      {"name longer than the input", [&] { Bytes b; b.Head(2).Cut(4).I32(1000000).Text("x"); return b; }},
      {"head only", [&] { Bytes b; b.I32(2).I32(0); return b; }},
      {"surface without rows", [&] { Bytes b; b.Head(3).I32(1).Point(0, 0, 0); surfaceTail(b, 0, 1); b.I32(-1); return b; }},
      {"surface with negative cols", [&] { Bytes b; b.Head(3).I32(1).Point(0, 0, 0); surfaceTail(b, 1, -1); b.I32(-1); return b; }},
      {"surface with fewer points than its net", [&] { Bytes b; b.Head(3).I32(3).Point(0, 0, 0).Point(1, 0, 0).Point(2, 0, 0); surfaceTail(b, 2, 2); b.I32(-1); return b; }},
      {"surface net overflowing 32 bits", [&] { Bytes b; b.Head(3).I32(1).Point(0, 0, 0); surfaceTail(b, 65536, 65536); b.I32(-1); return b; }},
      {"surface net of -1 x -1", [&] { Bytes b; b.Head(3).I32(1).Point(0, 0, 0); surfaceTail(b, -1, -1); b.I32(-1); return b; }},
      {"surface trim loop with huge count", [&] { Bytes b; b.Head(3).I32(1).Point(0, 0, 0); surfaceTail(b, 1, 1); b.I32(0x10000000).I32(0).F32(1).F32(1); return b; }},
      {"surface trim loops without their end", [&] { Bytes b; b.Head(3).I32(1).Point(0, 0, 0); surfaceTail(b, 1, 1); b.I32(1).I32(0).F32(1).F32(1); return b; }},
      {"surface trim loop cut in its pairs", [&] { Bytes b; b.Head(3).I32(1).Point(0, 0, 0); surfaceTail(b, 1, 1); b.I32(2).I32(0).F32(1).F32(1).F32(1); return b; }},
      {"facet with negative face count", [&] { Bytes b; facetHead(b, 3); b.I32(-1); return b; }},
      {"facet with huge face count", [&] { Bytes b; facetHead(b, 3); b.I32(0x7FFFFFFF).I32(3); return b; }},
      {"facet with negative face size", [&] { Bytes b; facetHead(b, 3); b.I32(2).I32(3).I32(-3).I32(0).I32(1).I32(2); return b; }},
      {"facet whose sizes overflow 32 bits", [&] { Bytes b; facetHead(b, 3); b.I32(3).I32(0x7FFFFFFF).I32(0x7FFFFFFF).I32(4).I32(0).I32(1).I32(2); return b; }},
      {"facet with too few indices", [&] { Bytes b; facetHead(b, 3); b.I32(1).I32(3).I32(0).I32(1); return b; }},
      {"facet index past its points", [&] { Bytes b; facetHead(b, 3); b.I32(1).I32(3).I32(0).I32(1).I32(3); return b; }},
      {"facet negative index", [&] { Bytes b; facetHead(b, 3); b.I32(1).I32(3).I32(0).I32(-1).I32(2); return b; }},
      {"facet with faces but no points", [&] { Bytes b; facetHead(b, 0); b.I32(1).I32(3).I32(0).I32(0).I32(0); return b; }},
      {"facet cut in its sizes", [&] { Bytes b; facetHead(b, 3); b.I32(2).I32(3); return b; }},
      {"t-line axis 3", [&] { Bytes b; b.Head(90).I32(3); return b; }},
      {"t-line axis -1", [&] { Bytes b; b.Head(90).I32(-1); return b; }},
      {"t-line cut in its axis", [&] { Bytes b; b.Head(90).I32(1); return b.Cut(2); }},
  };
  for (const Case& c : cases) {
    ObjectPtr object = LoadFromBytes(c.build().data);
    // A broken record still yields an object, marked invalid, and not null. Null is what an
    // unknown type code gives.
    ASSERT_NE(object, nullptr) << c.name;
    EXPECT_EQ(object->state, kStateInvalid) << c.name;
    // What an invalid object holds is still safe to use.
    Vec3 min, max;
    object->GetBoundingBox(min, max, kIdentityMatrix);
    object->Draw(0);
    object->Draw(10);
    object->Draw(20);
    // Cloning and saving the clone have no result to compare here; they run so that a bad array or
    // count would show itself.
    ObjectPtr clone(object->Clone());
    SaveToBytes(*clone);
    // A mesh refused for its faces must hold none of them, since a face count left over from the
    // record would send later loops past the arrays.
    if (auto* facet = dynamic_cast<CFacetObject*>(object.get())) {
      EXPECT_EQ(facet->faceCount, 0) << c.name;
    }
    if (auto* points = dynamic_cast<CPointListObject*>(object.get())) {
      if (points->pointCount() > 0) {
        EXPECT_NE(points->points.data(), nullptr) << c.name;
      }
    }
  }
}

TEST_F(SceneObjectTest, MaterialNamesAreLatin1InRecords) {
  // One record byte per character; the bytes above 127 are Latin-1 characters.
  Bytes b;
  b.Head(90, 0, 0, std::string("Or\xE9 \xFF", 5)).I32(0);
  ObjectPtr line = LoadFromBytes(b.data);
  ASSERT_NE(line->materialName, nullptr);
  EXPECT_STREQ(line->materialName, "Or\xC3\xA9 \xC3\xBF");
  EXPECT_EQ(SaveToBytes(*line), b.data);

  // Names in memory are UTF-8. Whatever has no Latin-1 byte becomes a single '?', however many
  // bytes it took: the three bytes of the first name's sign shrink to one, and a broken sequence
  // does not swallow the letter behind it. The second literal is split because "b" would otherwise
  // be read as part of the hex escape.
  struct Case {
    const char* name;
    std::string written;
  } cases[] = {
      {"\xE2\x82\xAC" "uro", "?uro"},    // above 255: '?'
      {"a\xC3" "b", "a?b"},               // a sequence cut short
      {"\x80x", "?x"},                    // a stray continuation byte
      {"\xC0\x80y", "?y"},                // an overlong zero does not cut the name
  };
  for (const Case& c : cases) {
    CTLineObject t;
    t.materialName = c.name;
    std::vector<uint8_t> saved = SaveToBytes(t);
    EXPECT_EQ(I32At(saved, 140), static_cast<int32_t>(c.written.size())) << c.written;
    EXPECT_EQ(std::string(saved.begin() + 144, saved.begin() + 144 + static_cast<long>(c.written.size())), c.written);
  }

  // A name reads up to its first 0 byte and at most 1023 characters, so it is always terminated.
  std::string longName(1500, 'g');
  // The zero at 1200 lies behind the limit of 1023 characters, so the limit is what cuts this
  // name. The short name further down tests the other end, a zero that comes first.
  longName[1200] = 0;
  Bytes lb;
  lb.Head(90, 0, 0, longName).I32(0);
  ObjectPtr longLine = LoadFromBytes(lb.data);
  ASSERT_NE(longLine->materialName, nullptr);
  EXPECT_EQ(std::string(longLine->materialName).size(), 1023u);
  EXPECT_EQ(longLine->state, 0);
  EXPECT_EQ(I32At(SaveToBytes(*longLine), 140), 1023);
  // The explicit length 5 keeps the zero and the letters behind it in the string; without it the
  // literal would end at "ab".
  std::string cutAtZero("ab\0cd", 5);
  Bytes zb;
  zb.Head(90, 0, 0, cutAtZero).I32(0);
  EXPECT_STREQ(LoadFromBytes(zb.data)->materialName, "ab");
}

TEST_F(SceneObjectTest, MaterialNamePoolGrowsAndKeepsNames) {
  // Starts from an empty pool, because the counts below are exact and names from earlier loads
  // would shift them.
  FreeMaterialNamePool();
  InitMaterialNamePool();
  EXPECT_EQ(g_materialNamePool.capacity, 10);
  std::vector<const char*> names;
  // Ten names fill the pool and the eleventh makes it grow to 20. The pointers taken before that
  // must still lead to their texts afterwards, since objects hold them directly.
  for (int i = 0; i < 11; ++i) names.push_back(PoolMaterialName("m" + std::to_string(i)));
  EXPECT_EQ(g_materialNamePool.count, 11);
  EXPECT_EQ(g_materialNamePool.capacity, 20);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(std::string(names[static_cast<size_t>(i)]), "m" + std::to_string(i));
  // A null name takes a slot as well, which brings the count from 11 to 12.
  RegisterMaterialName(nullptr);
  EXPECT_EQ(g_materialNamePool.count, 12);

  // Two objects loaded with the same name hold two pooled texts.
  Bytes b;
  b.Head(90, 0, 0, "Silver").I32(0);
  ObjectPtr a = LoadFromBytes(b.data);
  ObjectPtr c = LoadFromBytes(b.data);
  EXPECT_NE(a->materialName, c->materialName);
  EXPECT_STREQ(a->materialName, c->materialName);
  // 12 entries plus one for each of the two loads: equal names are not merged.
  EXPECT_EQ(g_materialNamePool.count, 14);
}

// Pins the order of the list as well as its contents, so adding a class means changing both the
// list and the count of 7.
TEST_F(SceneObjectTest, TypeRegistryOrderAndUnknownCodes) {
  std::vector<int> order;
  for (CObjectFactory* f = g_typeRegistry; f; f = f->next) order.push_back(f->typeCode);
  EXPECT_EQ(order, (std::vector<int>{90, 3, 5, 4, 99, 2, 32}));
  RegisterObjectFactories();  // a second call adds nothing
  int n = 0;
  for (CObjectFactory* f = g_typeRegistry; f; f = f->next) ++n;
  EXPECT_EQ(n, 7);

  for (int32_t code : {0, 1, 7, 33, 98}) {
    Bytes b;
    b.I32(code).I32(0x12345678);
    MemoryRecordStream in(b.data);
    SetCurrentStream(&in);
    // A pointer that is not null, so the test can tell that the call itself writes null for an
    // unknown code. It is never followed.
    CSceneObject* object = reinterpret_cast<CSceneObject*>(1);
    CreateObjectFromStream(&object);
    EXPECT_EQ(object, nullptr) << code;
    // Only the four bytes of the type code have been consumed, so a caller can go on reading from
    // a known place.
    EXPECT_EQ(ReadI32(), 0x12345678) << code;  // right behind the type code
    SetCurrentStream(nullptr);
  }
  // Each factory makes its class with the defaults.
  ObjectPtr surface(FindObjectFactory(3)->Create());
  EXPECT_EQ(surface->TypeCode(), 3);
  EXPECT_EQ(static_cast<CSurfaceObject*>(surface.get())->cvsHidden, 1);
  ObjectPtr facet(FindObjectFactory(4)->Create());
  EXPECT_EQ(static_cast<CFacetObject*>(facet.get())->cvsHidden, 1);
  ObjectPtr curve(FindObjectFactory(2)->Create());
  EXPECT_EQ(static_cast<CCurveObject*>(curve.get())->level, 8);
  for (int32_t code : {32, 99, 5}) {
    ObjectPtr placed(FindObjectFactory(code)->Create());
    EXPECT_EQ(placed->TypeCode(), code);
    EXPECT_EQ(placed->Kind(), kKindPlaced);
  }
}

// Points and mapping frame take the full matrix: point (1, 2, 3) goes to (1*2 + 1, 2*3, 3*4) = (3,
// 6, 12). The axis frame keeps axes of length 1 and only its origin is scaled and moved, from 7 to
// 7*2 + 1 = 15.
TEST_F(SceneObjectTest, TransformKeepsUnitAxesAndMovesPoints) {
  ObjectPtr owner(MakeCurve());
  CCurveObject* curve = static_cast<CCurveObject*>(owner.get());
  Matrix4 scale = kIdentityMatrix;
  scale[0] = 2;
  scale[5] = 3;
  scale[10] = 4;
  scale[12] = 1;
  EXPECT_EQ(curve->Transform(scale, 1), 3);
  EXPECT_EQ(curve->points[1].x, 3);
  EXPECT_EQ(curve->points[1].y, 6);
  EXPECT_EQ(curve->points[1].z, 12);
  EXPECT_EQ(curve->mappingFrame[0], 2);
  EXPECT_EQ(curve->mappingFrame[10], 4);
  EXPECT_EQ(curve->axisFrame[0], 1);
  EXPECT_EQ(curve->axisFrame[5], 1);
  EXPECT_EQ(curve->axisFrame[12], 15);  // the origin moves by the full matrix

  // A scale of 0 leaves the x axis without a length to divide by; the frame must keep its old axis
  // here.
  Matrix4 flat = kIdentityMatrix;
  flat[0] = 0;
  CTLineObject line;
  line.Transform(flat, 1);
  EXPECT_EQ(line.axisFrame[0], 1);

  // Whole 0 moves only the picked points, and nothing while the control points are hidden.
  Matrix4 move = kIdentityMatrix;
  move[13] = 10;
  Vec3 before0 = curve->points[0];
  // Only point 1 is picked, yet the result is 3, so it must not be read as the number of points
  // moved. The picked point goes from y = 6 to 16.
  EXPECT_EQ(curve->Transform(move, 0), 3);
  EXPECT_EQ(curve->points[0].y, before0.y);
  EXPECT_EQ(curve->points[1].y, 16);
  curve->cvsHidden = 1;
  EXPECT_EQ(curve->Transform(move, 0), 0);
  EXPECT_EQ(curve->points[1].y, 16);
}

// Writes through the clone and looks at the original, which shows a shared array at once. The swap
// is checked by address: the arrays change hands without being copied.
TEST_F(SceneObjectTest, ClonesOwnTheirArraysAndSwapExchangesThem) {
  ObjectPtr owner(MakeFacet());
  CFacetObject* facet = static_cast<CFacetObject*>(owner.get());
  ObjectPtr cloneOwner(facet->Clone());
  CFacetObject* clone = static_cast<CFacetObject*>(cloneOwner.get());
  EXPECT_NE(clone->points.data(), facet->points.data());
  EXPECT_NE(clone->faceIndices, facet->faceIndices);
  clone->points[1].x = 50;
  clone->faceIndices[0] = 3;
  EXPECT_EQ(facet->points[1].x, 1);
  EXPECT_EQ(facet->faceIndices[0], 0);

  CFacetObject other;
  // Linked on purpose before the swap: the place in a list belongs to the object and not to its
  // contents, and exchanging it would tear the list.
  other.next = facet;
  facet->next = nullptr;
  Vec3* points = facet->points.data();
  facet->SwapContents(&other);
  EXPECT_EQ(other.points.data(), points);
  EXPECT_EQ(other.faceCount, 2);
  EXPECT_EQ(facet->pointCount(), 0);
  EXPECT_EQ(other.next, facet);  // next stays
  other.SwapContents(facet);
  EXPECT_EQ(facet->points.data(), points);

  ObjectPtr curveOwner(MakeCurve());
  CCurveObject* curve = static_cast<CCurveObject*>(curveOwner.get());
  ObjectPtr curveClone(curve->Clone());
  static_cast<CCurveObject*>(curveClone.get())->points[0].x = 99;
  EXPECT_EQ(curve->points[0].x, 0);
}

// A copy skips the faces only while they are the ones it already holds: faces set again, or taken
// from another mesh by a swap, reach the copy.
TEST_F(SceneObjectTest, CopiesIntoASavedCopyKeepItsFacesOnlyWhileTheyStand) {
  ObjectPtr owner(MakeFacet());
  CFacetObject* facet = static_cast<CFacetObject*>(owner.get());
  ObjectPtr copyOwner(facet->Clone());
  CFacetObject* copy = static_cast<CFacetObject*>(copyOwner.get());
  // Joins the sizes and the indices to one list, so that one comparison covers both. The number of
  // indices is the sum of the sizes; the first mesh gives 3, 4 and then seven indices.
  auto facesOf = [](const CFacetObject& mesh) {
    std::vector<int32_t> faces(mesh.faceSizes, mesh.faceSizes + mesh.faceCount);
    int32_t total = 0;
    for (int32_t size : faces) total += size;
    faces.insert(faces.end(), mesh.faceIndices, mesh.faceIndices + total);
    return faces;
  };

  facet->points[1].x = 7;  // a moved point, the same faces
  ASSERT_TRUE(facet->CopyInto(*copy));
  EXPECT_EQ(copy->points[1].x, 7);
  EXPECT_EQ(facesOf(*copy), facesOf(*facet));

  // The same counts, other faces.
  facet->SetFaces(2, new int32_t[2]{4, 3}, new int32_t[7]{3, 2, 1, 0, 3, 1, 2});
  ASSERT_TRUE(facet->CopyInto(*copy));
  EXPECT_EQ(facesOf(*copy), (std::vector<int32_t>{4, 3, 3, 2, 1, 0, 3, 1, 2}));

  ObjectPtr otherOwner(MakeFacet());
  CFacetObject* other = static_cast<CFacetObject*>(otherOwner.get());
  // The copy was up to date a moment ago and now holds other faces. Whatever marks its faces as
  // current has to move with them in the swap, or the next copy would skip them.
  copy->SwapContents(other);  // the copy now holds the first faces again
  EXPECT_EQ(facesOf(*copy), (std::vector<int32_t>{3, 4, 0, 1, 2, 0, 1, 3, 2}));
  ASSERT_TRUE(facet->CopyInto(*copy));
  EXPECT_EQ(facesOf(*copy), facesOf(*facet));

  // Loaded faces are new faces too.
  ObjectPtr loaded = LoadFromBytes(SaveToBytes(*other));
  ASSERT_TRUE(facet->CopyInto(*loaded));
  EXPECT_EQ(facesOf(*static_cast<CFacetObject*>(loaded.get())), facesOf(*facet));
}

// The points and their pick flags are one list: every way of sizing it sizes both, copies what it is
// given, and a count that cannot be allocated leaves a consistent list.
static_assert(!std::is_copy_assignable_v<PointListArray<Vec3>> && !std::is_move_assignable_v<PointListArray<Vec3>>,
              "only the point list sizes its arrays");

TEST_F(SceneObjectTest, PointsAndFlagsKeepOneCount) {
  // Both arrays must agree with the count, and an empty list must have null arrays, not empty
  // allocations.
  auto expectSize = [](const CPointListObject& list, int32_t count, const char* what) {
    EXPECT_EQ(list.pointCount(), count) << what;
    EXPECT_EQ(list.points.size(), count) << what;
    EXPECT_EQ(list.pickFlags.size(), count) << what;
    EXPECT_EQ(list.points.data() == nullptr, count == 0) << what;
    EXPECT_EQ(list.pickFlags.data() == nullptr, count == 0) << what;
  };
  CCurveObject curve;
  Vec3 given[3] = {Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(7, 8, 9)};
  int32_t flags[3] = {0, 1, 1};
  ASSERT_TRUE(curve.SetPoints(3, given, flags));
  given[0].x = 99;  // the list holds copies
  flags[0] = 7;
  expectSize(curve, 3, "given arrays");
  EXPECT_EQ(curve.points[0].x, 1);
  EXPECT_EQ(curve.pickFlags[0], 0);
  EXPECT_EQ(curve.pickFlags[2], 1);

  // Growing keeps the old points and flags and sets the new ones to zero; shrinking keeps the
  // front of the list.
  ASSERT_TRUE(curve.ResizePoints(5));
  expectSize(curve, 5, "grown");
  EXPECT_EQ(curve.points[2].z, 9);
  EXPECT_EQ(curve.pickFlags[2], 1);
  EXPECT_EQ(curve.points[4].x, 0);
  EXPECT_EQ(curve.pickFlags[4], 0);
  ASSERT_TRUE(curve.ResizePoints(2));
  expectSize(curve, 2, "shrunk");
  EXPECT_EQ(curve.points[1].y, 5);

  // Counts beyond a 32-bit count or the array limit are refused without allocating.
  for (int64_t huge : {int64_t{1} << 31, kMaxKernelArrayBytes / static_cast<int64_t>(sizeof(Vec3)) + 1}) {
    EXPECT_FALSE(curve.ResizePoints(huge));
    expectSize(curve, 2, "refused resize keeps the points");
    EXPECT_FALSE(curve.SetPoints(huge));
    expectSize(curve, 0, "refused count");
    ASSERT_TRUE(curve.SetPoints(2, given));
  }
  // No points, or fewer, is a valid request: the call succeeds and leaves an empty list.
  for (int64_t none : {int64_t{0}, int64_t{-4}}) {
    ASSERT_TRUE(curve.SetPoints(2));
    EXPECT_TRUE(curve.SetPoints(none));
    expectSize(curve, 0, "no points");
  }
  ASSERT_TRUE(curve.SetPoints(2));
  // The argument 0 frees the contents but not the object itself, which lives on the stack here.
  curve.Destroy(0);
  expectSize(curve, 0, "destroyed contents");

  // A record's count below 1 reads as no points and saves as 0: a mesh of no points and no faces
  // loads valid either way and writes the same record.
  auto emptyFacet = [](int32_t count) {
    Bytes b;
    b.Head(4).I32(count).I32(0);
    return b;
  };
  ObjectPtr negative = LoadFromBytes(emptyFacet(-5).data);
  ObjectPtr zero = LoadFromBytes(emptyFacet(0).data);
  ASSERT_NE(negative, nullptr);
  EXPECT_NE(negative->state, kStateInvalid);
  expectSize(*static_cast<CPointListObject*>(negative.get()), 0, "negative count");
  EXPECT_EQ(SaveToBytes(*negative), SaveToBytes(*zero));
}

TEST_F(SceneObjectTest, BoundingBoxes) {
  ObjectPtr owner(MakeCurve());
  Matrix4 move = kIdentityMatrix;
  move[12] = 10;
  Vec3 min, max;
  // The matrix moves the box by 10: x from -4 to 1 becomes 6 to 11.
  owner->GetBoundingBox(min, max, move);
  EXPECT_EQ(min.x, 6);
  EXPECT_EQ(max.x, 11);
  EXPECT_EQ(min.z, 0);
  EXPECT_EQ(max.z, 9);
  CCurveObject empty;
  // Without points the box stays inside out, with its minimum above its maximum. A caller has to
  // expect this before taking a size or a centre from it.
  empty.GetBoundingBox(min, max, kIdentityMatrix);
  EXPECT_EQ(min.x, 1e30f);
  EXPECT_EQ(max.x, -1e30f);

  CTLineObject line;
  line.axis = 0;
  line.axisFrame[12] = 5;
  // The T-line does not apply the matrix: x stays 5 in spite of the move by 10. Along the two
  // other axes the plane reaches from -10000 to 10000.
  line.GetBoundingBox(min, max, move);
  EXPECT_EQ(min.x, 5);
  EXPECT_EQ(max.x, 5);
  EXPECT_EQ(min.y, -10000);
  EXPECT_EQ(max.z, 10000);
}

// A transform that turns the T-line's plane square to another world axis turns its axis with it; one
// that would leave it square to none leaves the T-line as it was.
TEST_F(SceneObjectTest, ATLineTurnsItsAxisWithAQuarterTurnFlipOrMirror) {
  constexpr double kQuarter = 3.14159265358979323846 / 2;
  Matrix4 mirrorX = kIdentityMatrix;
  mirrorX[0] = -1;
  Matrix4 grow = kIdentityMatrix;
  grow[0] = grow[5] = grow[10] = 2;
  grow[12] = 1;
  Matrix4 flatten = kIdentityMatrix;
  flatten[5] = 0;  // every y to 0: the plane x = 3 becomes a line
  struct Case {
    const char* name;
    Matrix4 m;
    int axis;
    float value;
  };
  // Each case starts with the plane x = 3. A quarter turn about z carries it to y = 3, one about y
  // to z = -3, and the scale and move give 3*2 + 1 = 7. In the last two cases axis and value must
  // both stay as they were.
  const Case cases[] = {
      {"a quarter turn about z", AxisRotationMatrix(kQuarter, 2), 1, 3},
      {"the other quarter turn about z", AxisRotationMatrix(-kQuarter, 2), 1, -3},
      {"a quarter turn about y", AxisRotationMatrix(kQuarter, 1), 2, -3},
      {"a quarter turn about its own axis", AxisRotationMatrix(kQuarter, 0), 0, 3},
      {"a half turn about z", AxisRotationMatrix(2 * kQuarter, 2), 0, -3},
      {"a mirror across x", mirrorX, 0, -3},
      {"a scale and a move", grow, 0, 7},
      {"a turn of 45 degrees: left out", AxisRotationMatrix(kQuarter / 2, 2), 0, 3},
      {"a scale to a line: left out", flatten, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTLineObject line;
    line.axis = 0;
    line.axisFrame[12] = 3;
    line.Transform(c.m, 1);
    EXPECT_EQ(line.axis, c.axis);
    // Compared with a tolerance, because the sine and cosine of a rounded angle are not exactly 0
    // and 1.
    EXPECT_NEAR(line.FixedValue(), c.value, 1e-5);
    Vec3 min, max;
    line.GetBoundingBox(min, max, kIdentityMatrix);
    EXPECT_NEAR(PointAxis(min, c.axis), c.value, 1e-5);
    EXPECT_NEAR(PointAxis(max, c.axis), c.value, 1e-5);
  }
}

// The plane is drawn as a single line, and only where the view looks along it. The move by 3 takes
// it from x = 5 to 8 first.
TEST_F(SceneObjectTest, TLineDrawsAcrossViewsThatSeeItEdgeOn) {
  std::vector<RecordedPrimitive> drawn;
  SetPrimitiveRecorder(&drawn);
  CTLineObject line;
  line.axis = 0;
  line.axisFrame[12] = 5;
  Matrix4 move = kIdentityMatrix;
  move[12] = 3;
  line.Transform(move, 1);
  EXPECT_EQ(line.FixedValue(), 8);

  // Top view: the world's z is the depth axis.
  SetModelMatrix(kIdentityMatrix);
  line.Draw(0);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].mode, 1);
  ASSERT_EQ(drawn[0].vertices.size(), 2u);
  EXPECT_EQ(drawn[0].vertices[0].x, 8);
  EXPECT_EQ(drawn[0].vertices[0].y, -10000);
  EXPECT_EQ(drawn[0].vertices[1].y, 10000);
  EXPECT_EQ(drawn[0].vertices[1].z, 0);

  // Right view: x goes into the depth, the plane faces the viewer.
  Matrix4 right;
  right[2] = 1;  // world x -> view z
  right[4] = 1;  // world y -> view x
  right[9] = 1;  // world z -> view y
  SetModelMatrix(right);
  drawn.clear();
  line.Draw(0);
  EXPECT_TRUE(drawn.empty());

  // An axis out of range draws nothing.
  line.axis = 7;
  SetModelMatrix(kIdentityMatrix);
  line.Draw(0);
  EXPECT_TRUE(drawn.empty());
  // The recorder points at a local list, so it has to be taken off before the test returns.
  SetPrimitiveRecorder(nullptr);
}

// Large meshes are thinned out when drawn. Mode 10 shows one face in 12 and mode -1 one in 6, both
// rounded up: 5000 faces give 417 and 834. Using the same triangle for each face is enough, since
// only primitives are counted.
TEST_F(SceneObjectTest, FacetMeshDrawForms) {
  const int faces = 5000;
  CFacetObject facet;
  facet.SetPoints(3, nullptr, nullptr);
  int32_t* sizes = new int32_t[faces];
  int32_t* indices = new int32_t[3 * faces];
  for (int f = 0; f < faces; ++f) {
    sizes[f] = 3;
    indices[3 * f] = 0;
    indices[3 * f + 1] = 1;
    indices[3 * f + 2] = 2;
  }
  facet.SetFaces(faces, sizes, indices);
  std::vector<RecordedPrimitive> drawn;
  SetPrimitiveRecorder(&drawn);
  SetModelMatrix(kIdentityMatrix);
  struct Case {
    int mode;
    size_t polylines;
    int primitiveMode;
  } cases[] = {
      {10, (faces + 11) / 12, 1},
      {0, faces, 1},    // above 4096 faces: first edges
      {20, faces, 2},
      {-1, (faces + 5) / 6, 2},
  };
  for (const Case& c : cases) {
    drawn.clear();
    facet.Draw(c.mode);
    size_t count = 0;
    for (const RecordedPrimitive& p : drawn) {
      // Counts only the kind of primitive the case is about, so others drawn along with it do not
      // disturb the result.
      if (p.mode == c.primitiveMode) ++count;
    }
    EXPECT_EQ(count, c.polylines) << c.mode;
  }
  SetPrimitiveRecorder(nullptr);
}

TEST_F(SceneObjectTest, CurveDrawShowsMarkersAndNumbers) {
  CCurveObject curve;
  curve.SetPoints(6, nullptr, nullptr);
  // The last three points fall together at x = 3, yet the line and the markers below must still
  // have all six vertices.
  for (int i = 0; i < 6; ++i) curve.points[i] = Vec3(static_cast<float>(i < 3 ? i : 3), 0, 0);
  curve.level = 1;
  std::vector<RecordedPrimitive> drawn;
  SetPrimitiveRecorder(&drawn);
  SetModelMatrix(kIdentityMatrix);
  curve.Draw(10);
  ASSERT_EQ(drawn.size(), 1u);  // quick: the curve alone
  EXPECT_EQ(drawn[0].vertices.size(), 6u);
  drawn.clear();
  curve.cvsHidden = 1;
  curve.Draw(0);
  EXPECT_EQ(drawn.size(), 1u);  // hidden points: no markers or numbers
  drawn.clear();
  curve.Draw(100);              // a shaded mode shows them anyway
  // The curve comes first, then one primitive with the markers of all six points, and the numbers
  // after it.
  EXPECT_GT(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].mode, 0);
  EXPECT_EQ(drawn[1].vertices.size(), 6u);
  SetPrimitiveRecorder(nullptr);
}

// The order of calls matters: rectangle, BeginPick, candidate, drawing, EndPick. Hits made while
// drawing are booked to the current candidate, and two draws of it count once. Identity matrices
// make view and window coordinates the same, so the line at x = 5 lies inside the rectangle from 3
// to 7.
TEST_F(SceneObjectTest, PickPassRecordsAnObjectOnce) {
  g_drawContext.viewportMatrix = kIdentityMatrix;
  SetModelMatrix(kIdentityMatrix);
  CTLineObject line;
  line.axis = 0;
  line.axisFrame[12] = 5;
  SetPickRect(3, 3, 7, 7);
  BeginPick();
  SetPickCandidate(&line);
  line.Draw(0);
  line.Draw(0);
  EXPECT_EQ(EndPick(), 1);
  EXPECT_EQ(GetPickHit(0), &line);
  EXPECT_EQ(GetPickHit(1), nullptr);

  // The rectangle now starts at x = 10, right of the line, and the new pass must not carry over
  // the earlier hit.
  SetPickRect(10, 3, 14, 7);
  BeginPick();
  SetPickCandidate(&line);
  line.Draw(0);
  EXPECT_EQ(EndPick(), 0);
}

}  // namespace
