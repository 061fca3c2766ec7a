// The sample ring as the build writes it and as data/samples/ring.ozd ships it: the same bytes, and
// read back through the program's document reader, the parts of a ring on their layers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gem_objects.h"
#include "model/document_file.h"
#include "model/group_object.h"
#include "model/jewel_object.h"
#include "model/material_names.h"
#include "model/record_stream.h"
#include "model/surface_object.h"
#include "model/type_registry.h"
#include "ring_sample.h"

namespace {

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RingSample, TheShippedFileIsTheOneTheBuilderWrites) {
  const std::vector<char> built = FileBytes(ORVANITE_BUILT_RING_SAMPLE);
  ASSERT_FALSE(built.empty());
  // Out of date after a change to the builder: build the target orvanite_update_samples.
  EXPECT_TRUE(built == FileBytes(ORVANITE_SOURCE_RING_SAMPLE));
}

TEST(RingSample, ReadsBackAsABandStonesProfileBlockAndSubtractionOnTheirLayers) {
  ResetRecordStream();
  RegisterObjectFactories();
  CSceneObject* head = nullptr;
  {
    FileRecordStream file(ORVANITE_SOURCE_RING_SAMPLE, "rb");
    ASSERT_TRUE(file.IsOpen());
    RecordStream* previous = SetCurrentStream(&file);
    EXPECT_EQ(ReadObjectList(&head), 1 + gemgen::kRingStoneCount + 3);
    SetCurrentStream(previous);
  }
  std::vector<int> types, layers;
  for (CSceneObject* o = head; o; o = o->next) {
    types.push_back(o->TypeCode());
    layers.push_back(o->layer);
    EXPECT_EQ(o->state, kStateShown);
  }
  EXPECT_EQ(types, (std::vector<int>{3, 99, 99, 99, 99, 99, 99, 99, 99, 2, 5, 32}));
  EXPECT_EQ(layers, (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4}));

  // The band closes around the finger (and around its cross-section) between the two radii.
  const auto* band = static_cast<const CSurfaceObject*>(head);
  EXPECT_EQ(band->uClosed, 1);
  EXPECT_EQ(band->vClosed, 1);
  Vec3 min, max;
  band->GetBoundingBox(min, max, kIdentityMatrix);
  EXPECT_NEAR(max.x, gemgen::kRingOuterRadius, 1e-4);
  EXPECT_NEAR(min.z, -gemgen::kRingOuterRadius, 1e-4);
  EXPECT_NEAR(max.y, gemgen::kRingHalfWidth, 1e-4);
  // The stones are round ones; the subtraction cuts a stone's seat out of its body.
  EXPECT_EQ(static_cast<const CJewelObject*>(head->next)->gemIndex, 0);
  CSceneObject* last = head;
  while (last->next) last = last->next;
  const auto* seat = static_cast<const CGroupObject*>(last);
  EXPECT_TRUE(seat->IsSubtraction());
  EXPECT_EQ(seat->ChildCount(), 2);

  gemgen::DestroyObjectList(head);
  ResetRecordStream();
  FreeMaterialNamePool();
}

}  // namespace
