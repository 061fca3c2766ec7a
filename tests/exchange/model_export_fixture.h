// What the tests of the model's exporters stand on: a design built object by object into a list of
// its own, a fresh layer table, a scratch folder for the files written, and the objects and the gem
// library freed at the end.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/layer_table.h"
#include "model/facet_object.h"
#include "model/placed_test_support.h"
#include "support/test_paths.h"

// A mesh of the given points and faces (sizes, then corner indices face by face) in gold.
inline CFacetObject* NewMesh(const std::vector<Vec3>& points, const std::vector<int32_t>& sizes,
                             const std::vector<int32_t>& corners, int32_t state = kStateShown) {
  CFacetObject* mesh = new CFacetObject();
  mesh->SetPoints(static_cast<int64_t>(points.size()), points.data());
  mesh->SetFaces(static_cast<int>(sizes.size()), new int32_t[sizes.size()], new int32_t[corners.size()]);
  std::copy(sizes.begin(), sizes.end(), mesh->faceSizes);
  std::copy(corners.begin(), corners.end(), mesh->faceIndices);
  mesh->state = state;
  mesh->materialName = kMaterialGold;
  return mesh;
}

class ModelExportTest : public ::testing::Test {
 public:
  void SetUp() override {
    StartModelTest();
    ResetLayerTable();
    dir = testing_support::ScratchDirectory();
  }
  void TearDown() override {
    DeleteObjectsUpToState(&head, 0x7FFFFFFF);
    ResetLayerTable();
    FreeGemLibrary(g_gemLibrary);
    ResetGemLibrary();
    FinishModelTest();
  }
  // Appends the object to the design.
  CSceneObject* Add(CSceneObject* object) {
    CSceneObject** cell = &head;
    while (*cell) cell = &(*cell)->next;
    *cell = object;
    return object;
  }

  CSceneObject* head = nullptr;
  std::string dir;
};
