// Misc > Facet Object run by their ids in a design of the running program: the shading flag and the
// flipped normals of the picked meshes with their undo and redraw, and Extend to Solid's new
// meshes.
#include "tools/copy/facet_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/facet_object.h"
#include "tools/tool_in_view.h"
#include "view/draw_context.h"

namespace {

constexpr int kFlatShaded = 9020;
constexpr int kSmoothShaded = 9021;
constexpr int kFlipNormal = 9022;
constexpr int kExtendToSolid = 9023;
constexpr int kUndo = 57643;

std::vector<float> Coords(Vec3 p) { return {p.x, p.y, p.z}; }

class FacetCommandsTest : public ToolInViewTest {
 protected:
  void SetUp() override {
    ToolInViewTest::SetUp();
    view = NewDesign();
    ASSERT_NE(view, nullptr);
  }
  // A picked unit square of two triangles at (x0, 0), its points shown or not.
  CFacetObject* Mesh(float x0, int flat = 1, int cvsHidden = 1, int state = kStatePicked) {
    auto* mesh = new CFacetObject();
    const Vec3 points[4] = {Vec3(x0, 0, 0), Vec3(x0 + 1, 0, 0), Vec3(x0 + 1, 1, 0), Vec3(x0, 1, 0)};
    mesh->SetPoints(4, points);
    mesh->SetFaces(2, new int32_t[2]{3, 3}, new int32_t[6]{0, 1, 2, 0, 2, 3});
    mesh->flatShaded = flat;
    mesh->cvsHidden = cvsHidden;
    LinkObject(mesh, 0, state);
    return mesh;
  }
  // Every undo entry the design's ring holds.
  int UndoEntries() {
    int n = 0;
    for (UndoEntry* slot : CurrentUndoModel()->undoRing)
      for (UndoEntry* e = slot; e; e = e->next) ++n;
    return n;
  }
  // Whether the command draws anything in the views.
  bool Redraws(int command) {
    RedrawAllViews();
    app->RunUntilIdle();
    std::vector<RecordedPrimitive> drawn;
    SetPrimitiveRecorder(&drawn);
    Command(command);
    SetPrimitiveRecorder(nullptr);
    return !drawn.empty();
  }
  COrvaView* view = nullptr;
};

TEST_F(FacetCommandsTest, ShadingChangesOnlyMeshesWhoseFlagDiffersAndRedrawsOnlyThen) {
  CFacetObject* a = Mesh(0);
  CFacetObject* b = Mesh(2);
  CFacetObject* unpicked = Mesh(4, 1, 1, kStateShown);
  // Already flat: nothing recorded, nothing drawn.
  EXPECT_FALSE(Redraws(kFlatShaded));
  EXPECT_EQ(UndoEntries(), 0);

  EXPECT_TRUE(Redraws(kSmoothShaded));
  EXPECT_EQ(a->flatShaded, 0);
  EXPECT_EQ(b->flatShaded, 0);
  EXPECT_EQ(unpicked->flatShaded, 1);
  EXPECT_EQ(UndoEntries(), 2);
  // One more Smooth-Shaded changes nothing and adds no step: one Undo makes both flat again.
  EXPECT_FALSE(Redraws(kSmoothShaded));
  EXPECT_EQ(UndoEntries(), 2);
  Command(kUndo);
  EXPECT_EQ(a->flatShaded, 1);
  EXPECT_EQ(b->flatShaded, 1);
  EXPECT_EQ(a->state, kStatePicked);
  EXPECT_EQ(b->state, kStatePicked);
}

TEST_F(FacetCommandsTest, FlipNormalTwiceRestoresAndOneUndoTakesAFlipBack) {
  CFacetObject* a = Mesh(0);
  CFacetObject* b = Mesh(2);
  b->normalSign = -1;
  EXPECT_TRUE(Redraws(kFlipNormal));
  EXPECT_EQ(a->normalSign, -1);
  EXPECT_EQ(b->normalSign, 1);
  Command(kFlipNormal);
  EXPECT_EQ(a->normalSign, 1);
  EXPECT_EQ(b->normalSign, -1);
  Command(kUndo);
  EXPECT_EQ(a->normalSign, -1);
  EXPECT_EQ(b->normalSign, 1);
  // With no mesh picked nothing is drawn.
  a->state = b->state = kStateShown;
  EXPECT_FALSE(Redraws(kFlipNormal));
  EXPECT_EQ(a->normalSign, -1);
}

TEST_F(FacetCommandsTest, ExtendToSolidMakesOneReversedOffsetCopyPerPickedMeshAndUndoBringsTheSourcesBack) {
  CFacetObject* a = Mesh(0, 0, 0);  // smooth, points shown
  CFacetObject* b = Mesh(2, 1, 1);
  app->dialogs.Expect(210).SetText(1302, "0").SetText(1303, "0").SetText(1304, "1").Ok();
  Command(kExtendToSolid);
  std::vector<CFacetObject*> made;
  for (CSceneObject* o = g_objectListHead; o; o = o->next)
    if (o != a && o != b) made.push_back(static_cast<CFacetObject*>(o));
  ASSERT_EQ(made.size(), 2u);  // the new meshes are not extended again
  EXPECT_LT(a->state, 0);
  EXPECT_LT(b->state, 0);
  const CFacetObject* sources[2] = {a, b};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const CFacetObject& source = *sources[k];
    const CFacetObject& mesh = *made[static_cast<size_t>(k)];
    EXPECT_EQ(mesh.TypeCode(), kTypeFacet);
    EXPECT_EQ(mesh.state, kStatePicked);
    EXPECT_EQ(mesh.cvsHidden, source.cvsHidden);
    EXPECT_EQ(mesh.flatShaded, source.flatShaded);
    EXPECT_EQ(mesh.normalSign, 1);
    ASSERT_EQ(mesh.pointCount(), 8);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Coords(mesh.points[i]), Coords(source.points[i]));
      EXPECT_EQ(Coords(mesh.points[4 + i]), Coords(Vec3(source.points[i].x, source.points[i].y, 1.0f)));
    }
    ASSERT_EQ(mesh.faceCount, 4);
    EXPECT_EQ(std::vector<int32_t>(mesh.faceSizes, mesh.faceSizes + 4), (std::vector<int32_t>{3, 3, 3, 3}));
    EXPECT_EQ(std::vector<int32_t>(mesh.faceIndices, mesh.faceIndices + 12),
              (std::vector<int32_t>{0, 1, 2, 0, 2, 3, 6, 5, 4, 7, 6, 4}));
  }
  Command(kUndo);
  EXPECT_EQ(a->state, kStatePicked);
  EXPECT_EQ(b->state, kStatePicked);
  for (CFacetObject* mesh : made) EXPECT_LT(mesh->state, 0);
}

}  // namespace
