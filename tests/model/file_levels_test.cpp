// Drawing levels come from files as any 32-bit value: a design that holds absurd ones must open and
// draw in every wire-frame mode without overflowing, and ordinary levels must draw as they always did.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/shell.h"
#include "model/surface_object.h"
#include "placed_test_support.h"

namespace {

constexpr int kModes[] = {0, 10, 20, 100};

// What one draw produced: the number of primitives and of vertices.
struct Drawn {
  size_t primitives = 0;
  size_t vertices = 0;
  bool operator==(const Drawn&) const = default;
};

void PrintTo(const Drawn& d, std::ostream* os) { *os << "{" << d.primitives << ", " << d.vertices << "}"; }

class FileLevelsTest : public ModelInViewTest<> {
 protected:
  void SetUp() override {
    StartModelTest();
    ResetObjectList();
    ResetRecordingShellHost();
    ShowModel();
    g_drawContext.viewportMatrix = kIdentityMatrix;
    SetModelMatrix(kIdentityMatrix);
  }
  void TearDown() override {
    CloseModel();
    FinishModelTest();
  }

  static Drawn Draw(CSceneObject& object, int mode) {
    std::vector<RecordedPrimitive> drawn;
    std::vector<RecordedPrimitive>* previous = SetPrimitiveRecorder(&drawn);
    object.Draw(mode);
    SetPrimitiveRecorder(previous);
    Drawn d;
    d.primitives = drawn.size();
    for (const RecordedPrimitive& p : drawn) d.vertices += p.vertices.size();
    return d;
  }
};

// A curve, a surface and a filleted block, each with the level; the block's contour carries it
// into its side surfaces and outline curves.
std::vector<CSceneObject*> ObjectsWithLevel(int32_t level) {
  CCurveObject* curve = NewCurve({Vec3(0, 0, 0), Vec3(30, 10, 0), Vec3(60, 0, 0), Vec3(90, 20, 0), Vec3(120, 0, 0)});
  curve->level = level;

  CSurfaceObject* surface = new CSurfaceObject();
  surface->SetPoints(24, nullptr, nullptr);
  surface->rows = 4;
  surface->cols = 6;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 6; ++j)
      surface->NetPoint(i, j) = Vec3(40.0f * static_cast<float>(j), 30.0f * static_cast<float>(i), static_cast<float>(i * j));
  surface->uLevel = level;
  surface->vLevel = level;
  surface->cvsHidden = 0;
  surface->materialName = kMaterialGold;

  CBlockObject* block = new CBlockObject();
  block->placement = kIdentityMatrix;
  block->contourCount = 1;
  block->contourSizes = new int32_t[1]{5};
  block->contourLevels = new int32_t[1]{level};
  block->contourPoints = new Vec3[5]{Vec3(0, 0, 0), Vec3(50, 0, 0), Vec3(60, 40, 0), Vec3(20, 60, 0), Vec3(-10, 30, 0)};
  block->horizontalAxis = 0;
  block->verticalAxis = 1;
  block->depthAxis = 2;
  block->frontEnd = kBlockEndFillet;
  block->backEnd = kBlockEndChamfer;
  block->thickness = 10;
  block->edgeRadius = 2;
  block->materialName = kMaterialGold;
  BuildGeometry(*block);
  return {curve, surface, block};
}

// Per level, per object (curve, surface, block) and per mode (0, 10, 20, 100): what the design read
// back from its file draws.
using LevelDraws = std::vector<std::vector<Drawn>>;

TEST_F(FileLevelsTest, AnyLevelOpensAndDrawsInEveryMode) {
  const std::string path = testing_support::ScratchDirectory() + "/levels.ozd";
  const int32_t levels[] = {INT_MAX, -1, 0, 1 << 30, INT_MIN, 3, 8};
  std::vector<std::pair<int32_t, LevelDraws>> results;
  for (int32_t level : levels) {
    SCOPED_TRACE(level);
    ResetObjectList();
    for (CSceneObject* object : ObjectsWithLevel(level)) AddObject(object, 1)->state = 0;
    ASSERT_EQ(SaveModel(model, path), 1);
    OpenOutcome outcome;
    OpenModel(model, path, &outcome);
    ASSERT_EQ(outcome, OpenOutcome::kRead);
    if (level == INT_MAX) {
      // The reproducer of the overflow the quick iso-curves had, for the fuzz targets to run again.
      std::ifstream in(path, std::ios::binary);
      const std::vector<uint8_t> document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      WriteSeed("largest_levels", document, "document_reader");
      for (CSceneObject* object = g_objectListHead; object; object = object->next) {
        if (object->TypeCode() == kTypeSurface) WriteSeed("surface_largest_levels", SaveToBytes(*object));
        if (object->TypeCode() == kTypeBlock) WriteSeed("block_largest_level", SaveToBytes(*object));
      }
    }
    LevelDraws draws;
    for (CSceneObject* object = g_objectListHead; object; object = object->next) {
      ASSERT_EQ(object->state, 0);
      draws.emplace_back();
      for (int mode : kModes) {
        const Drawn d = Draw(*object, mode);
        // The caps of the draws hold whatever the level: some hundred thousand vertices at most.
        // A negative level draws no samples; everything else draws something.
        if (level != INT_MIN) {
          EXPECT_GT(d.primitives, 0u) << "mode " << mode;
        }
        EXPECT_LE(d.vertices, 600000u) << "mode " << mode;
        draws.back().push_back(d);
      }
    }
    ASSERT_EQ(draws.size(), 3u);
    results.emplace_back(level, draws);
  }
  auto of = [&](int32_t level) -> const LevelDraws& {
    for (const auto& [l, d] : results)
      if (l == level) return d;
    return results.front().second;
  };
  // The largest level draws what the largest the caps allow draws, and a negative level draws as 0:
  // the control net or polygon.
  EXPECT_EQ(of(INT_MAX), of(1 << 30));
  EXPECT_EQ(of(-1), of(0));

  // Ordinary levels draw exactly what they always drew.
  const LevelDraws expected3 = {
      {{10, 41}, {1, 13}, {10, 41}, {9, 41}},
      {{12, 110}, {2, 18}, {26, 320}, {26, 320}},
      {{8, 78}, {2, 32}, {89, 760}, {87, 760}},
  };
  const LevelDraws expected8 = {
      {{10, 61}, {1, 17}, {10, 61}, {9, 61}},
      {{12, 186}, {2, 34}, {66, 2050}, {66, 2050}},
      {{8, 118}, {2, 42}, {164, 1860}, {162, 1860}},
  };
  EXPECT_EQ(of(3), expected3);
  EXPECT_EQ(of(8), expected8);
}

}  // namespace
