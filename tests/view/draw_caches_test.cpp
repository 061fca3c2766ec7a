// The tessellations the views keep from frame to frame never show a stale shape: an object changed
// through every path that changes objects (an edit in place, transforms of the whole object and of
// picked points, a level or an end condition, the undo ring both ways, a document loaded again, a
// moved block and jewel of the sample ring) is drawn, in the normal and the mesh wire frame and in
// Fast Shading, exactly as a frame drawn with nothing kept draws it (the normal wire frame's curves
// there one vertex at a time, each point in the pixel of the one before drawn too).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/block_object.h"
#include "model/document_file.h"
#include "model/gem_library.h"
#include "model/object_list.h"
#include "model/group_object.h"
#include "model/scene_model.h"
#include "model/surface_object.h"
#include "platform/gl_context.h"
#include "support/test_paths.h"
#include "support/view_designs.h"
#include "tools/kit/current_view.h"
#include "view/draw_caches.h"
#include "view/draw_context.h"
#include "view/view_renderer.h"
#include "view_test_support.h"

namespace {

// Every kept tessellation of the object list forgotten (blocks keep theirs in their side surfaces,
// Boolean objects in their children).
void ForgetKept(CSceneObject* first) {
  for (CSceneObject* object = first; object; object = object->next) {
    object->drawCache.reset();
    if (auto* block = dynamic_cast<CBlockObject*>(object)) ForgetKept(block->sideSurfaces);
    if (auto* group = dynamic_cast<CGroupObject*>(object)) ForgetKept(group->children);
  }
}

class DrawCachesTest : public ViewStateTest {
 protected:
  void SetUp() override {
    ViewStateTest::SetUp();
    view = MakeView(0, 200, 150);
    view->model = &model;
    SetDrawView(view.get());
    view->MakeCurrent();
  }
  void TearDown() override {
    SetDrawView(nullptr);
    SetCurrentCamera(nullptr);
    view.reset();
    model.NewModel();
    FreeGemLibrary(g_gemLibrary);
    SetGemLibraryPath("");
    ViewStateTest::TearDown();
  }

  std::vector<uint32_t> Frame(int mode) {
    view->renderMode = mode;
    view->MakeCurrent();
    view->ApplyProjection();
    DrawView();
    const Canvas& c = *view->GetCanvas();
    return std::vector<uint32_t>(c.Data(), c.Data() + static_cast<size_t>(c.Width()) * c.Height());
  }
  // Nothing kept, and every wire-frame line through the layer one primitive at a time (a recorder
  // takes the lattices' lines that way).
  std::vector<uint32_t> FreshFrame(int mode) {
    ForgetKept(g_objectListHead);
    std::vector<RecordedPrimitive> recorded;
    SetPrimitiveRecorder(&recorded);
    std::vector<uint32_t> frame = Frame(mode);
    SetPrimitiveRecorder(nullptr);
    return frame;
  }

  CSceneModel model;
  std::unique_ptr<COrvaView> view;
};

struct Change {
  const char* name;
  std::function<void(CSurfaceObject&, CSceneModel&)> apply;
};

TEST_F(DrawCachesTest, AChangedSurfaceIsDrawnAsAFreshFrameDrawsIt) {
  ASSERT_TRUE(OffscreenGLAvailable() || OffscreenGLContext::Create(1, 1) != nullptr);
  Matrix4 shift = kIdentityMatrix;
  shift[12] = 1.5f;
  shift[14] = -0.75f;
  Matrix4 squash = kIdentityMatrix;
  squash[5] = 0.5f;
  const Change changes[] = {
      {"a point moved in place", [](CSurfaceObject& s, CSceneModel&) { s.NetPoint(2, 3).z += 2.0f; }},
      {"the whole object transformed", [&](CSurfaceObject& s, CSceneModel&) { s.Transform(shift, 1); }},
      {"its picked points transformed",
       [&](CSurfaceObject& s, CSceneModel&) {
         s.cvsHidden = 0;  // hidden points are not moved
         s.pickFlags[7] = s.pickFlags[8] = 1;
         s.Transform(squash, 0);
         s.Transform(shift, 0);
       }},
      {"a level lowered", [](CSurfaceObject& s, CSceneModel&) { s.uLevel = 3; }},
      {"closed in v", [](CSurfaceObject& s, CSceneModel&) { s.vClosed = 1; }},
      {"the normal sign turned", [](CSurfaceObject& s, CSceneModel&) { s.normalSign = -1; }},
      {"an edit undone",
       [](CSurfaceObject& s, CSceneModel& m) {
         m.BeginUndoStep();
         RecordUndo(&s, kUndoSavedCopy);
         for (int j = 0; j < s.cols; ++j) s.NetPoint(1, j).z -= 3.0f;
         EXPECT_EQ(m.Undo(), 1);
       }},
      {"an undone edit redone",
       [](CSurfaceObject& s, CSceneModel& m) {
         m.BeginUndoStep();
         RecordUndo(&s, kUndoSavedCopy);
         s.NetPoint(2, 3).z += 2.0f;
         const float was = s.NetPoint(2, 3).z;
         EXPECT_EQ(m.Undo(), 1);
         EXPECT_EQ(m.Redo(), 1);
         EXPECT_EQ(s.NetPoint(2, 3).z, was) << "redone";
       }},
  };
  for (int mode : {0, 20, 100}) {
    for (const Change& change : changes) {
      BuildDesign(12, 0);
      auto* surface = static_cast<CSurfaceObject*>(g_objectListHead);
      Matrix4 toCentre = kIdentityMatrix;  // where every view shows it
      toCentre[12] = -surface->points[0].x;
      toCentre[13] = -surface->points[0].y;
      toCentre[14] = -surface->points[0].z;
      surface->Transform(toCentre, 1);
      // The design as it stood, undone edits included, with everything kept.
      const std::vector<uint32_t> before = Frame(mode);
      change.apply(*surface, model);
      const std::vector<uint32_t> kept = Frame(mode);
      const std::vector<uint32_t> fresh = FreshFrame(mode);
      EXPECT_TRUE(kept == fresh) << change.name << " in mode " << mode;
      // An undone edit shows nothing new, nor a turned normal in a wire frame.
      const std::string name = change.name;
      if (name != "an edit undone" && !(mode != 100 && name == "the normal sign turned")) {
        EXPECT_FALSE(kept == before) << change.name << " shows in mode " << mode;
      }
      model.NewModel();
    }
  }
}

// A normal wire frame draws a surface with fewer samples the smaller it is on screen: views of
// different sizes, drawn by turns, each keep and draw their own curves, and a change shows in both.
TEST_F(DrawCachesTest, NormalWireFramesOfDifferentSizesKeepTheirOwnCurves) {
  BuildDesign(12, 0);
  std::unique_ptr<COrvaView> large = MakeView(0, 1600, 1200);
  large->model = &model;
  auto frameOf = [&](COrvaView& v, bool fresh) {
    SetDrawView(&v);
    v.MakeCurrent();
    v.ApplyProjection();
    v.renderMode = 0;
    std::vector<RecordedPrimitive> recorded;
    if (fresh) {
      ForgetKept(g_objectListHead);
      SetPrimitiveRecorder(&recorded);
    }
    DrawView();
    SetPrimitiveRecorder(nullptr);
    const Canvas& c = *v.GetCanvas();
    return std::vector<uint32_t>(c.Data(), c.Data() + static_cast<size_t>(c.Width()) * c.Height());
  };
  auto* surface = static_cast<CSurfaceObject*>(g_objectListHead);
  for (int round = 0; round < 3; ++round) {
    if (round == 2) surface->NetPoint(2, 2).z += 1.5f;
    const std::vector<uint32_t> small = frameOf(*view, false), big = frameOf(*large, false);
    EXPECT_TRUE(big == frameOf(*large, true)) << round;
    EXPECT_TRUE(small == frameOf(*view, true)) << round;
    // Made again by the fresh frames: drawn once more from what they keep.
    (void)frameOf(*large, false);
    EXPECT_TRUE(frameOf(*view, false) == small) << round;
  }
  SetDrawView(view.get());
}

// Markers, number labels and curves drawn straight to the device paint what they paint one vertex at
// a time (as a recorder takes them), in every orientation, the 3-D view's perspective too.
TEST_F(DrawCachesTest, PointsAndLabelsDrawnDirectlyPaintWhatOneVertexAtATimePaints) {
  BuildDesign(12, 6);
  for (CSceneObject* object = g_objectListHead; object; object = object->next)
    static_cast<CPointListObject*>(object)->cvsHidden = 0;
  for (int orientation : {1, 2, 3, 0}) {
    SetDrawView(nullptr);
    view = MakeView(orientation, 240, 180);
    view->model = &model;
    SetDrawView(view.get());
    for (int mode : {0, 20}) {
      const std::vector<uint32_t> direct = Frame(mode);
      EXPECT_TRUE(direct == FreshFrame(mode)) << orientation << " " << mode;
    }
  }
}

// The mesh wire frame paints what its lines painted before when the view and the net stay as they
// were, and draws the lines again when the view is panned (nets cut by the edge too), zoomed, turned
// or rolled; a surface moved to a layer of another colour takes that colour. A frame drawn again (the
// second time kept, the third painted from what was kept) is what a frame with nothing kept draws.
TEST_F(DrawCachesTest, AMeshWireFrameDrawnAgainShowsWhatAFreshFrameShows) {
  BuildDesign(12, 0);
  auto* surface = static_cast<CSurfaceObject*>(g_objectListHead);
  Matrix4 toCentre = kIdentityMatrix;  // where the view shows it
  toCentre[12] = -surface->points[0].x;
  toCentre[13] = -surface->points[0].y;
  toCentre[14] = -surface->points[0].z;
  surface->Transform(toCentre, 1);
  const struct {
    const char* name;
    std::function<void()> apply;
  } steps[] = {
      {"nothing", [] {}},
      {"moved to another layer", [&] { surface->layer = (surface->layer + 1) % 4; }},
      {"panned", [&] { for (int k = 0; k < 6; ++k) view->OnPanLeft(); }},
      {"zoomed", [&] { for (int k = 0; k < 40; ++k) view->OnZoomIn(); }},
      {"turned", [&] { view->OnFlipUp(); }},
      {"rolled", [&] { view->OnRollLeft(); }},
  };
  std::vector<uint32_t> last = Frame(20);
  for (const auto& step : steps) {
    step.apply();
    const std::vector<uint32_t> first = Frame(20);
    EXPECT_TRUE(Frame(20) == first) << step.name;
    EXPECT_GT(KeptPictureBytes(), 0u) << step.name;
    const std::vector<uint32_t> again = Frame(20);
    EXPECT_TRUE(again == first) << step.name;
    EXPECT_TRUE(again == FreshFrame(20)) << step.name;
    if (std::string(step.name) != "nothing") {
      EXPECT_FALSE(again == last) << step.name << " shows";
    }
    last = again;
  }
  model.NewModel();
  EXPECT_EQ(KeptPictureBytes(), 0u);
}

// A design loaded again from its file after the objects changed shows the file's shapes.
TEST_F(DrawCachesTest, ADocumentLoadedAgainShowsItsOwnShapes) {
  const std::string path = testing_support::ScratchDirectory() + "/design.ozd";
  BuildDesign(12, 3);
  ASSERT_EQ(SaveModel(model, path), 1);
  for (int mode : {0, 20, 100}) {
    const std::vector<uint32_t> saved = Frame(mode);
    for (CSceneObject* object = g_objectListHead; object; object = object->next)
      if (auto* s = dynamic_cast<CSurfaceObject*>(object)) s->NetPoint(3, 3).y += 4.0f;
    (void)Frame(mode);
    ASSERT_EQ(OpenModel(model, path), 1);
    view->model = &model;
    const std::vector<uint32_t> loaded = Frame(mode);
    EXPECT_TRUE(loaded == FreshFrame(mode)) << mode;
    EXPECT_TRUE(loaded == saved) << mode;
  }
}

// The ring's block and jewels moved (the block by its placement, a jewel by its frame) are drawn as a
// fresh frame draws them.
TEST_F(DrawCachesTest, TheRingsMovedBlockAndJewelAreDrawnAsAFreshFrameDrawsThem) {
  SetGemLibraryPath(ORVANITE_SOURCE_DATA_DIR "/gemlib");
  ASSERT_NE(OpenModel(model, ORVANITE_SOURCE_DATA_DIR "/samples/ring.ozd"), 0);
  view->model = &model;
  Matrix4 shift = kIdentityMatrix;
  shift[12] = 2.0f;
  shift[13] = 1.0f;
  for (int type : {static_cast<int>(kTypeBlock), static_cast<int>(kTypeJewel)}) {
    for (int mode : {0, 20, 100}) {
      const std::vector<uint32_t> before = Frame(mode);
      for (CSceneObject* object = g_objectListHead; object; object = object->next)
        if (object->TypeCode() == type) {
          object->Transform(shift, 1);
          break;
        }
      const std::vector<uint32_t> kept = Frame(mode);
      EXPECT_TRUE(kept == FreshFrame(mode)) << type << " in mode " << mode;
      EXPECT_FALSE(kept == before) << type << " moved in mode " << mode;
    }
  }
}

// The kept tessellations stay within their limit: past it surfaces are drawn from a tessellation
// made for the one draw, with the same pixels; the bytes go back as the objects go.
TEST_F(DrawCachesTest, KeptTessellationsStayWithinTheirLimit) {
  BuildDesign(40, 0);
  const std::vector<uint32_t> unlimited[3] = {FreshFrame(0), FreshFrame(20), FreshFrame(100)};
  const size_t all = KeptTessellationBytes();
  EXPECT_GT(all, 0u);
  ForgetKept(g_objectListHead);
  EXPECT_EQ(KeptTessellationBytes(), 0u);
  SetKeptTessellationLimitForTests(all / 3);
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(Frame(0) == unlimited[0]) << round;
    EXPECT_TRUE(Frame(20) == unlimited[1]) << round;
    EXPECT_TRUE(Frame(100) == unlimited[2]) << round;
    EXPECT_LE(KeptTessellationBytes(), all / 3);
    EXPECT_GT(KeptTessellationBytes(), all / 6);
  }
  model.NewModel();
  EXPECT_EQ(KeptTessellationBytes(), 0u);
}

}  // namespace
