// The current camera, the model that follows it, and picking objects under a point of the view.
#include <gtest/gtest.h>

#include "app/layer_table.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/curve_object.h"
#include "model/document_file.h"
#include "model/group_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/tline_object.h"
#include "model_test_support.h"
#include "tools/kit/current_view.h"
#include "tools/kit/tool_services.h"
#include "view/view_camera.h"

namespace {

// A view of 201 x 201 pixels looking down the z axis at 10 pixels per model unit: the model point
// (x, y) lies at the pixel (100 + 10 x, 100 - 10 y).
class PickTest : public ModelInViewTest<> {
 protected:
  void SetUp() override {
    StartModelTest();
    ResetObjectList();
    ResetLayerTable();
    ResetToolSlots();
    LoadBuiltInUIStrings();
    ResetRecordingShellHost();
    camera.worldToView = kIdentityMatrix;
    camera.Resize(201, 201);
    camera.zoomScale = 2.5f;
    ShowModel();
  }
  void TearDown() override {
    SetPrimitiveRecorder(nullptr);
    CloseModel();
    ResetLayerTable();
    FinishModelTest();
  }

  // A straight curve from a to b (its control points hidden, so only the line itself is drawn).
  static CCurveObject* Line(Vec3 a, Vec3 b) {
    CCurveObject* curve = new CCurveObject();
    curve->SetPoints(3, nullptr, nullptr);
    curve->points[0] = a;
    curve->points[1] = Vec3((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
    curve->points[2] = b;
    curve->cvsHidden = 1;
    return curve;
  }
  CSceneObject* AddLine(Vec3 a, Vec3 b) { return AddObject(Line(a, b), 1); }
};

TEST_F(PickTest, ProjectionFollowsTheCamera) {
  PrepareCurrentView();
  Vec3 p = TransformPoint(Vec3(1, 1, 0), GetComposedMatrix());
  EXPECT_FLOAT_EQ(p.x, 110.0f);
  EXPECT_FLOAT_EQ(p.y, 90.0f);

  // A dirty rectangle is clamped into the viewport.
  camera.dirtyRectSet = 1;
  camera.dirtyRect[0] = -5;
  camera.dirtyRect[1] = 10;
  camera.dirtyRect[2] = 300;
  camera.dirtyRect[3] = 150;
  camera.ApplyProjection();
  EXPECT_EQ(camera.dirtyRect[0], 0);
  EXPECT_EQ(camera.dirtyRect[1], 10);
  EXPECT_EQ(camera.dirtyRect[2], 201);
  EXPECT_EQ(camera.dirtyRect[3], 150);
}

TEST_F(PickTest, PicksTheObjectDrawnLastUnderThePoint) {
  CSceneObject* across = AddLine(Vec3(-5, 0, 0), Vec3(5, 0, 0));  // pixels (50..150, 100)
  CSceneObject* down = AddLine(Vec3(0, -5, 0), Vec3(0, 5, 0));    // pixels (100, 50..150)
  CTLineObject* tline = new CTLineObject();                       // pixels (100, any y)
  AddObject(tline, 1);

  struct Case {
    const char* name;
    int x, y, type;
    CSceneObject* expected;
  } cases[] = {
      {"both lines cross there", 100, 100, 0, down},
      {"one line only", 60, 100, 0, across},
      {"within the aperture", 60, 102, 0, across},
      {"just outside it", 60, 103, 0, nullptr},
      {"nothing there", 60, 60, 0, nullptr},
      {"T-lines are not picked with any type", 100, 20, 0, nullptr},
      {"but by their own type", 100, 20, kTypeTLine, tline},
      {"a type nothing has", 100, 100, kTypeSurface, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(PickObjectAt(c.x, c.y, c.type, -1), c.expected) << c.name;

  // Only shown and picked objects on editable layers take part.
  down->state = kStateHidden;
  EXPECT_EQ(PickObjectAt(100, 100, 0, -1), across);
  down->state = -1;
  EXPECT_EQ(PickObjectAt(100, 100, 0, -1), across);
  down->state = kStateShown;
  EXPECT_EQ(PickObjectAt(100, 100, 0, -1), down);
  g_layerTable[down->layer].editable = 0;
  EXPECT_EQ(PickObjectAt(100, 100, 0, -1), nullptr);  // both lie on layer 0
  g_layerTable[0].editable = 1;
  down->layer = 25;  // a layer outside the table counts as locked
  EXPECT_EQ(PickObjectAt(100, 100, 0, -1), across);

  // A shaded view picks its wire frames too.
  camera.renderMode = 300;
  EXPECT_EQ(PickObjectAt(60, 100, 0, -1), across);

  // Without a current camera nothing is picked.
  SetCurrentCamera(nullptr);
  EXPECT_EQ(PickObjectAt(60, 100, 0, -1), nullptr);
}

TEST_F(PickTest, HighlightsThePickedObjectInThePenColour) {
  CSceneObject* across = AddLine(Vec3(-5, 0, 0), Vec3(5, 0, 0));
  std::vector<RecordedPrimitive> drawn;
  SetPrimitiveRecorder(&drawn);
  SetPenColor(0x123456);

  // Colour -1: returned without drawing it again.
  EXPECT_EQ(PickObjectAt(60, 100, 0, -1), across);
  EXPECT_EQ(g_drawContext.pen.colour, 0x123456u);
  size_t pickPass = drawn.size();
  ASSERT_GT(pickPass, 0u);

  struct Case {
    int colour;
    uint32_t pen;
  } cases[] = {{16777216, 255u}, {0x7FFFFFFF, 255u}, {0x00FF00, 0x00FF00u}, {0, 0u}};
  for (const Case& c : cases) {
    drawn.clear();
    EXPECT_EQ(PickObjectAt(60, 100, 0, c.colour), across);
    ASSERT_EQ(drawn.size(), 2 * pickPass) << c.colour;  // the pick pass, then the same draw again
    EXPECT_EQ(drawn.back().penColour, c.pen);
    EXPECT_EQ(g_drawContext.pickMode, 0);
  }
  // A miss draws nothing again.
  drawn.clear();
  EXPECT_EQ(PickObjectAt(60, 60, 0, 16777216), nullptr);
  EXPECT_EQ(drawn.size(), pickPass);
  EXPECT_EQ(g_drawContext.pen.colour, 0u);
}

TEST_F(PickTest, PicksInsideABooleanObject) {
  CGroupObject* group = new CGroupObject();
  CCurveObject* top = Line(Vec3(-5, 3, 0), Vec3(5, 3, 0));     // pixels (50..150, 70)
  CCurveObject* right = Line(Vec3(3, -5, 0), Vec3(3, 5, 0));   // pixels (130, 50..150)
  CGroupObject* nested = new CGroupObject();
  CCurveObject* low = Line(Vec3(-5, -3, 0), Vec3(5, -3, 0));   // pixels (50..150, 130)
  nested->AppendChild(low);
  group->AppendChild(top);
  group->AppendChild(right);
  group->AppendChild(nested);
  AddObject(group, 1);

  // The pick of the whole list finds the Boolean object itself.
  EXPECT_EQ(PickObjectAt(60, 70, 0, -1), group);

  struct Case {
    const char* name;
    int x, y, type;
    CSceneObject* expected;
  } cases[] = {
      {"a child", 60, 70, kTypeCurve, top},
      {"two children cross: the later one", 130, 70, kTypeCurve, right},
      {"inside the nested Boolean object", 60, 130, kTypeCurve, low},
      {"any type", 60, 130, 0, low},
      {"between the children", 60, 100, kTypeCurve, nullptr},
      {"no child of that type", 60, 70, kTypeSurface, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(PickInGroup(group, c.x, c.y, c.type, -1), c.expected) << c.name;

  // Hidden children take no part.
  right->state = kStateHidden;
  EXPECT_EQ(PickInGroup(group, 130, 70, kTypeCurve, -1), top);
  EXPECT_EQ(PickInGroup(group, 130, 100, kTypeCurve, -1), nullptr);
  right->state = kStateShown;

  // A subtraction whose subtracted children are hidden offers its body only.
  group->booleanKind = kBooleanSubtraction;
  EXPECT_EQ(PickInGroup(group, 130, 70, kTypeCurve, -1), top);
  EXPECT_EQ(PickInGroup(group, 130, 100, kTypeCurve, -1), nullptr);
  EXPECT_EQ(PickInGroup(group, 60, 130, kTypeCurve, -1), nullptr);
  group->subtractorsShown = 1;
  EXPECT_EQ(PickInGroup(group, 130, 100, kTypeCurve, -1), right);

  // The child found is drawn again in the pen colour.
  std::vector<RecordedPrimitive> drawn;
  SetPrimitiveRecorder(&drawn);
  EXPECT_EQ(PickInGroup(group, 60, 130, kTypeCurve, 16777216), low);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().penColour, 255u);
  EXPECT_FLOAT_EQ(drawn.back().vertices.front().y, -3.0f);

  // A dissolved Boolean object has no children of its own to pick.
  DissolveGroup(group, 1);
  EXPECT_EQ(PickInGroup(group, 60, 70, kTypeCurve, -1), nullptr);
  DissolveGroup(group, 0);
  EXPECT_EQ(PickInGroup(group, 60, 70, kTypeCurve, -1), top);
}

TEST_F(PickTest, UndoEntriesGoToTheCurrentCamerasModel) {
  CSceneModel other;
  CViewCamera otherView;
  otherView.model = &other;

  CSceneObject* first = AddLine(Vec3(0, 0, 0), Vec3(1, 0, 0));
  EXPECT_EQ(CurrentUndoModel(), &model);
  otherView.MakeCurrent();
  EXPECT_EQ(CurrentUndoModel(), &other);
  BeginUndoStep();
  CSceneObject* second = AddLine(Vec3(0, 1, 0), Vec3(1, 1, 0));
  EXPECT_EQ(UndoWithMessage(), 1);
  EXPECT_EQ(second->state, kStatePicked - 99);
  EXPECT_EQ(first->state, kStatePicked);
  RecordingShellHost& host = ResetRecordingShellHost();
  EXPECT_EQ(UndoWithMessage(), 0);  // the other model holds nothing more
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], GetUIString(10020));

  camera.MakeCurrent();
  EXPECT_EQ(UndoLastStep(), 1);
  EXPECT_EQ(first->state, kStatePicked - 99);

  // A camera with no model bound: the object is linked but nothing is recorded.
  CViewCamera unbound;
  EXPECT_EQ(unbound.MakeCurrent(), &camera);
  EXPECT_EQ(CurrentUndoModel(), nullptr);
  CSceneObject* third = AddLine(Vec3(0, 2, 0), Vec3(1, 2, 0));
  EXPECT_EQ(g_appendCell, &third->next);
  EXPECT_EQ(UndoWithMessage(), 0);

  // Destroying the current camera leaves no camera current; AddObject then hands the object back.
  { CViewCamera brief; brief.MakeCurrent(); }
  EXPECT_EQ(g_currentCamera, nullptr);
  CCurveObject* lonely = Line(Vec3(0, 3, 0), Vec3(1, 3, 0));
  EXPECT_EQ(AddObject(lonely, 1), lonely);
  EXPECT_EQ(g_appendCell, &third->next);
  delete lonely;

  // A model destroyed while its camera is current is no longer recorded into.
  {
    CSceneModel* gone = new CSceneModel();
    CViewCamera view;
    view.model = gone;
    view.MakeCurrent();
    delete gone;
    EXPECT_EQ(view.model, nullptr);
    EXPECT_EQ(UndoWithMessage(), 0);
  }
  camera.MakeCurrent();
}

TEST_F(PickTest, MakingACameraCurrentRelinksTheListCells) {
  CSceneObject* a = AddLine(Vec3(0, 0, 0), Vec3(1, 0, 0));
  CSceneObject* b = AddLine(Vec3(0, 1, 0), Vec3(1, 1, 0));
  // The same camera again touches nothing.
  g_appendCell = &a->next;
  EXPECT_EQ(SetCurrentCamera(&camera), &camera);
  EXPECT_EQ(g_appendCell, &a->next);
  // Another camera points the append cell at the end of the list as it stands.
  CViewCamera other;
  other.model = &model;
  EXPECT_EQ(SetCurrentCamera(&other), &camera);
  EXPECT_EQ(g_appendCell, &b->next);
  EXPECT_EQ(g_listCell, &g_objectListHead);
  EXPECT_EQ(SetCurrentCamera(nullptr), &other);
  EXPECT_EQ(SetCurrentCamera(&camera), nullptr);
}

TEST_F(PickTest, NewAndSaveInstallAPickToolThatBeginsAStep) {
  RecordingShellHost& host = ResetRecordingShellHost();
  model.NewModel();
  ASSERT_FALSE(host.statusTexts.empty());
  EXPECT_EQ(host.statusTexts.back(), GetUIString(10040));

  // Two changes on either side of a save are two steps.
  CSceneObject* a = AddLine(Vec3(0, 0, 0), Vec3(1, 0, 0));
  std::string path = testing_support::ScratchDirectory() + "/steps.ozd";
  ASSERT_EQ(SaveModel(model, path), 1);
  CSceneObject* b = AddLine(Vec3(0, 1, 0), Vec3(1, 1, 0));
  EXPECT_EQ(model.Undo(), 1);
  EXPECT_EQ(b->state, kStatePicked - 99);
  EXPECT_EQ(a->state, kStatePicked);
  EXPECT_EQ(model.Undo(), 1);
  EXPECT_EQ(a->state, kStatePicked - 99);

  // Returning to the pick tool begins a step too.
  model.Redo();
  model.Redo();
  ReturnToPickTool();
  CSceneObject* c = AddLine(Vec3(0, 2, 0), Vec3(1, 2, 0));
  EXPECT_EQ(model.Undo(), 1);
  EXPECT_EQ(c->state, kStatePicked - 99);
  EXPECT_EQ(b->state, kStatePicked);
}

}  // namespace

namespace {

TEST(RedrawAllViewsTest, RepaintsEveryViewOfTheCurrentModel) {
  RedrawAllViews();  // no camera: nothing
  TwoViewModel model;
  model.views[0].model = &model;
  model.views[1].model = &model;
  model.views[1].Resize(201, 101);
  model.views[1].MakeCurrent();
  RedrawAllViews();
  RedrawAllViews();
  EXPECT_EQ(model.views[0].repaints, 2);
  EXPECT_EQ(model.views[1].repaints, 2);
  // The current view is the drawing target's projection again.
  EXPECT_FLOAT_EQ(GetComposedMatrix()[12], 100.0f);
  SetCurrentCamera(nullptr);
  ResetDrawContext();
}

}  // namespace
