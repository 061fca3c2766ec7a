// Helpers shared by the tests of the placed classes (Boolean objects, jewels, blocks).
#pragma once

#include <string>
#include <vector>

#include "model/block_object.h"
#include "model/curve_object.h"
#include "model/document_file.h"
#include "model/facet_object.h"
#include "model/gem_library.h"
#include "model/group_object.h"
#include "model/jewel_object.h"
#include "model_test_support.h"

// A curve of the given points (picked flags 0), shown.
inline CCurveObject* NewCurve(const std::vector<Vec3>& points, int32_t state = 0) {
  CCurveObject* curve = new CCurveObject();
  // The null arrays ask for a list of the right size without contents, which the loop then fills.
  // With no points the list stays empty and the loop never runs.
  curve->SetPoints(static_cast<int>(points.size()), nullptr, nullptr);
  for (size_t i = 0; i < points.size(); ++i) curve->points[i] = points[i];
  curve->state = state;
  curve->materialName = kMaterialGold;
  return curve;
}

// Children are appended in the order of the vector, so the first one stays the first operand.
// Callers pass fresh objects and keep no pointer for deleting them.
inline CGroupObject* NewGroup(uint8_t kind, std::vector<CSceneObject*> children, int32_t state = 0) {
  CGroupObject* group = new CGroupObject();
  group->booleanKind = kind;
  group->state = state;
  group->materialName = kMaterialGold;
  group->placement = kIdentityMatrix;
  for (CSceneObject* child : children) group->AppendChild(child);
  return group;
}

// The scale goes on the diagonal of a matrix and reaches the jewel through Transform, as an edit
// in the program would. The gem index is stored unchecked, which lets a test ask for a stone that
// is not there.
inline CJewelObject* NewJewel(int32_t gem, float sx, float sy, float sz, const char* material = kMaterialDiamond) {
  CJewelObject* jewel = new CJewelObject();
  jewel->gemIndex = gem;
  jewel->materialName = material;
  Matrix4 m = kIdentityMatrix;
  m[0] = sx;
  m[5] = sy;
  m[10] = sz;
  jewel->Transform(m, 1);
  return jewel;
}

// Writes a gem library file of the objects (in order) and points the library at it.
inline std::string WriteGemLibrary(const std::vector<CSceneObject*>& stones, const std::string& folder) {
  std::string path = folder + "/gemlib";
  CSceneObject* head = nullptr;
  CSceneObject** tail = &head;
  for (CSceneObject* stone : stones) {
    // Clears a link left from earlier use, so that the chain ends at the last stone.
    stone->next = nullptr;
    *tail = stone;
    tail = &stone->next;
  }
  {
    FileRecordStream file(path, "wb");
    RecordStream* previous = SetCurrentStream(&file);
    WriteObjectList(head);
    SetCurrentStream(previous);
    file.Close();
  }
  // The stones are used up here: callers must not touch them after the call. The next pointer is
  // read before Destroy(1) ends the object that holds it.
  while (head) {
    CSceneObject* following = head->next;
    head->Destroy(1);
    head = following;
  }
  FreeGemLibrary(g_gemLibrary);
  SetGemLibraryPath(path);
  return path;
}

// A small closed stone: the octahedron of "radius" 1 (girdle diameter 2 in the x-y plane).
inline CFacetObject* NewOctahedron() {
  CFacetObject* facet = new CFacetObject();
  facet->SetPoints(6, nullptr, nullptr);
  Vec3 p[6] = {Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(0, 0, 0.6f), Vec3(0, 0, -0.9f)};
  for (int i = 0; i < 6; ++i) facet->points[i] = p[i];
  int32_t* sizes = new int32_t[8];
  for (int i = 0; i < 8; ++i) sizes[i] = 3;
  // Eight triangles of three corners make 24 indices. The first four meet at the top point 4, the
  // others at the bottom point 5, and each runs counterclockwise seen from outside. Nothing here
  // deletes the two arrays: they are handed over.
  facet->SetFaces(8, sizes, new int32_t[24]{0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5});
  facet->materialName = kMaterialDiamond;
  return facet;
}

// Puts the earlier recorder back before returning, because the local list it records into dies
// with the call.
inline int CountPrimitives(CSceneObject& object, int mode) {
  std::vector<RecordedPrimitive> drawn;
  std::vector<RecordedPrimitive>* previous = SetPrimitiveRecorder(&drawn);
  object.Draw(mode);
  SetPrimitiveRecorder(previous);
  return static_cast<int>(drawn.size());
}

// Save, load, save again: the two saves must be the same bytes.
inline void ExpectStableRecord(CSceneObject& object) {
  std::vector<uint8_t> first = SaveToBytes(object);
  bool atEnd = false;
  ObjectPtr again = LoadFromBytes(first, &atEnd);
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(atEnd);
  EXPECT_NE(again->state, kStateInvalid);
  EXPECT_EQ(SaveToBytes(*again), first);
  ObjectPtr clone(again->Clone());
  EXPECT_EQ(SaveToBytes(*clone), first);
}
