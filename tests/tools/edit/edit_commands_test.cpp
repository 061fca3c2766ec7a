// The Edit, Pick-by-type and Restore commands run by their ids in a design of the running program:
// the states and flags they change, their undo in one step, the deletion history, and the jewels
// inside Boolean objects.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/layer_table.h"
#include "model/block_object.h"
#include "model/facet_object.h"
#include "model/group_object.h"
#include "model/jewel_object.h"
#include "model/scene_model.h"
#include "model/surface_object.h"
#include "model/tline_object.h"
#include "platform/messages.h"
#include "tools/edit/edit_commands.h"
#include "tools/input/pick_tools.h"
#include "tools/tool_in_view.h"
#include "view/draw_context.h"

namespace {

constexpr int kUndo = 57643;

class EditCommandsTest : public ToolInViewTest {
 protected:
  void SetUp() override {
    ToolInViewTest::SetUp();
    view = NewDesign();
    ASSERT_NE(view, nullptr);
  }
  CSceneObject* Link(CSceneObject* object, int state = kStateShown, int layer = 0) {
    return LinkObject(object, layer, state);
  }
  CSceneObject* Curve(int state = kStateShown, int layer = 0) {
    return Link(MakeLine(Vec3(0, 0, 0), Vec3(1, 0, 0)), state, layer);
  }
  std::vector<int> States(const std::vector<CSceneObject*>& objects) {
    std::vector<int> states;
    for (CSceneObject* o : objects) states.push_back(o->state);
    return states;
  }
  COrvaView* view = nullptr;
};

TEST_F(EditCommandsTest, StateCommandsChangeTheirStatesAndOneUndoTakesThemBack) {
  struct Case {
    int command;
    std::vector<int> after;
  } cases[] = {
      {2002, {0, 3, 2, 3, 4, -1}},  // Hide
      {2003, {0, 1, 0, 1, 4, -1}},  // Unhide: a hidden picked object comes back picked
      {2004, {2, 3, 0, 1, 4, -1}},  // Swap hide leaves removed and deleted objects alone
      {7200, {0, 1, 2, 3, 1, -1}},  // Restore removed curves
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.command);
    ResetObjectList();
    const std::vector<int> before = {0, 1, 2, 3, 4, -1};
    std::vector<CSceneObject*> objects;
    for (int state : before) objects.push_back(Curve(state));
    Command(t.command);
    EXPECT_EQ(States(objects), t.after);
    Command(kUndo);
    EXPECT_EQ(States(objects), before);
  }
}

TEST_F(EditCommandsTest, PickByTypePicksShownObjectsOfItsTypeOnEditableLayers) {
  CSceneObject* curve = Curve();
  CSceneObject* surface = Link(new CSurfaceObject());
  auto* union_ = new CGroupObject();
  union_->AppendChild(MakeLine(Vec3(0, 0, 0), Vec3(1, 0, 0)));
  CSceneObject* group = Link(union_);
  CSceneObject* block = Link(new CBlockObject());
  CSceneObject* jewel = Link(new CJewelObject());
  CSceneObject* tline = Link(new CTLineObject());
  CSceneObject* facet = Link(new CFacetObject());
  CSceneObject* flagged = Link(new CSurfaceObject());
  flagged->jewelFlag = 1;
  CSceneObject* locked = Curve(kStateShown, 5);
  CSceneObject* hidden = Curve(kStateHidden);
  g_layerTable[5].editable = 0;
  const std::vector<CSceneObject*> all = {curve, surface, group, block, jewel, tline, facet, flagged, locked, hidden};
  struct Case {
    int command;
    std::vector<CSceneObject*> picked;
  } cases[] = {
      {3610, {curve, surface, group, block, jewel, facet, flagged}},  // never T-lines
      {3611, {curve}},
      {3612, {surface, flagged}},
      {3613, {group}},
      {3614, {block}},
      {3615, {jewel, flagged}},
      {3616, {tline}},
      {3617, {facet}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.command);
    for (CSceneObject* o : all) o->state = o == hidden ? kStateHidden : kStateShown;
    Command(t.command);
    std::vector<CSceneObject*> picked;
    for (CSceneObject* o : all)
      if (o->state == kStatePicked) picked.push_back(o);
    EXPECT_EQ(picked, t.picked);
    EXPECT_EQ(hidden->state, kStateHidden);
  }
}

TEST_F(EditCommandsTest, FlagCommandsSetOnlyWhereTheyMay) {
  struct Case {
    int command;
    int32_t CSceneObject::*flag;
    int32_t start;
    int32_t curveAfter, surfaceAfter;
  } cases[] = {
      {2202, &CSceneObject::jewelFlag, 0, 0, 1},  // Be Jewel: never a curve
      {2203, &CSceneObject::jewelFlag, 1, 0, 0},
      {2300, &CSceneObject::superSubtractor, 0, 0, 1},
      {2301, &CSceneObject::superSubtractor, 1, 0, 0},
      {2401, &CSceneObject::nonDeformable, 0, 1, 1},
      {2400, &CSceneObject::nonDeformable, 1, 0, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.command);
    ResetObjectList();
    CSceneObject* curve = Curve(kStatePicked);
    CSceneObject* surface = Link(new CSurfaceObject(), kStatePicked);
    CSceneObject* unpicked = Link(new CSurfaceObject());
    curve->*t.flag = surface->*t.flag = unpicked->*t.flag = t.start;
    Command(t.command);
    EXPECT_EQ(curve->*t.flag, t.curveAfter);
    EXPECT_EQ(surface->*t.flag, t.surfaceAfter);
    EXPECT_EQ(unpicked->*t.flag, t.start);
    Command(kUndo);
    EXPECT_EQ(surface->*t.flag, t.start);
  }
}

TEST_F(EditCommandsTest, HideCvReachesTheMembersOfNestedBooleanObjects) {
  auto* inner = new CGroupObject();
  auto* deep = MakeLine(Vec3(0, 0, 0), Vec3(1, 0, 0), true);
  inner->AppendChild(deep);
  auto* outer = new CGroupObject();
  auto* child = MakeLine(Vec3(0, 1, 0), Vec3(1, 1, 0), true);
  outer->AppendChild(child);
  outer->AppendChild(inner);
  Link(outer, kStatePicked);
  auto* loose = static_cast<CCurveObject*>(Link(MakeLine(Vec3(0, 2, 0), Vec3(1, 2, 0), true), kStatePicked));
  Command(2100);
  EXPECT_EQ(deep->cvsHidden, 1);
  EXPECT_EQ(child->cvsHidden, 1);
  EXPECT_EQ(loose->cvsHidden, 1);
  Command(2101);
  EXPECT_EQ(deep->cvsHidden, 0);
  EXPECT_EQ(loose->cvsHidden, 0);
  // One Undo gives the Boolean object its members back as they were, under its own one entry.
  Command(2100);
  Command(kUndo);
  auto* first = static_cast<CCurveObject*>(outer->children);
  auto* nested = static_cast<CCurveObject*>(static_cast<CGroupObject*>(first->next)->children);
  EXPECT_EQ(first->cvsHidden, 0);
  EXPECT_EQ(nested->cvsHidden, 0);
  EXPECT_EQ(loose->cvsHidden, 0);
}

// Hide CV on a Boolean object, then a change of the object undone and a new step begun (which drops
// that change's redo with the members it held), then Hide CV undone: its entry is the Boolean
// object's own, so nothing refers to the members that went.
TEST_F(EditCommandsTest, UndoingHideCvOfABooleanObjectAfterItsOwnUndoTouchesNoFreedMember) {
  auto* group = new CGroupObject();
  group->AppendChild(MakeLine(Vec3(0, 0, 0), Vec3(1, 0, 0), true));
  Link(group, kStatePicked);
  auto* other = static_cast<CCurveObject*>(Link(MakeLine(Vec3(0, 2, 0), Vec3(1, 2, 0), true), kStateShown));
  Command(2100);
  BeginUndoStep();
  RecordUndo(group, kUndoSavedCopy);
  group->subtractorsShown = 1;
  Command(kUndo);
  BeginUndoStep();
  RecordUndo(other, kUndoSavedCopy);
  Command(kUndo);
  Command(kUndo);
  EXPECT_EQ(static_cast<CCurveObject*>(group->children)->cvsHidden, 0);
}

TEST_F(EditCommandsTest, HideAndShowJewelGoIntoUnionsAndSubtractionBodies) {
  // A union of a jewel and a ring: the jewel child only.
  auto* unionGroup = new CGroupObject();
  unionGroup->booleanKind = kBooleanUnion;
  auto* unionJewel = new CJewelObject();
  auto* ring = new CSurfaceObject();
  unionGroup->AppendChild(unionJewel);
  unionGroup->AppendChild(ring);
  Link(unionGroup, kStatePicked);
  // A subtraction whose body is a jewel counts as a jewel itself: it is hidden whole.
  auto* jewelCut = new CGroupObject();
  jewelCut->booleanKind = kBooleanSubtraction;
  jewelCut->AppendChild(new CJewelObject());
  jewelCut->AppendChild(new CSurfaceObject());
  Link(jewelCut, kStatePicked);
  // A subtraction whose body is a union of a jewel and a ring: through the body to the jewel.
  auto* subtraction = new CGroupObject();
  subtraction->booleanKind = kBooleanSubtraction;
  auto* body = new CGroupObject();
  auto* bodyJewel = new CJewelObject();
  auto* bodyRing = new CSurfaceObject();
  body->AppendChild(bodyJewel);
  body->AppendChild(bodyRing);
  subtraction->AppendChild(body);
  subtraction->AppendChild(new CSurfaceObject());
  Link(subtraction, kStatePicked);
  // An intersection is left alone.
  auto* intersection = new CGroupObject();
  intersection->booleanKind = kBooleanIntersection;
  auto* crossedJewel = new CJewelObject();
  intersection->AppendChild(crossedJewel);
  intersection->AppendChild(new CSurfaceObject());
  Link(intersection, kStatePicked);
  CSceneObject* loose = Link(new CJewelObject(), kStatePicked);

  Command(2200);
  EXPECT_EQ(unionJewel->state, kStateHidden);
  EXPECT_EQ(ring->state, kStateShown);
  EXPECT_EQ(unionGroup->state, kStatePicked);
  EXPECT_EQ(jewelCut->state, kStateHiddenPicked);
  EXPECT_EQ(bodyJewel->state, kStateHidden);
  EXPECT_EQ(bodyRing->state, kStateShown);
  EXPECT_EQ(subtraction->state, kStatePicked);
  EXPECT_EQ(crossedJewel->state, kStateShown);
  EXPECT_EQ(loose->state, kStateHiddenPicked);

  Command(2201);
  EXPECT_EQ(unionJewel->state, kStateShown);
  EXPECT_EQ(jewelCut->state, kStatePicked);
  EXPECT_EQ(bodyJewel->state, kStateShown);
  EXPECT_EQ(loose->state, kStatePicked);
}

// A jewel-flagged surface consumed as a section (removed, 4) is not a hidden jewel: Show Jewel
// leaves it removed, and Restore removed curves still finds it.
TEST_F(EditCommandsTest, ShowJewelLeavesARemovedJewelRemoved) {
  CSceneObject* section = Link(new CSurfaceObject(), kStateRemoved);
  section->jewelFlag = 1;
  CSceneObject* hidden = Link(new CJewelObject(), kStateHidden);
  Command(2201);
  EXPECT_EQ(section->state, kStateRemoved);
  EXPECT_EQ(hidden->state, kStateShown);
  Command(7200);
  EXPECT_EQ(section->state, kStatePicked);
}

TEST_F(EditCommandsTest, DeleteWithNothingPickedKeepsTheDeletionHistory) {
  CSceneObject* first = Curve(kStatePicked);
  Command(2000);
  EXPECT_EQ(first->state, -1);
  CSceneObject* other = Curve(kStateShown);
  struct Way {
    const char* name;
    bool key;
  } ways[] = {{"command", false}, {"Delete key", true}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Command(3610);  // something else in between ...
    other->state = kStateShown;  // ... and nothing picked
    if (way.key) {
      ViewDriver(*app, view).KeyDown(kVkDelete);
      app->RunUntilIdle();
    } else {
      Command(2000);
    }
    EXPECT_EQ(first->state, -1);
    EXPECT_EQ(other->state, kStateShown);
    EXPECT_NE(dynamic_cast<CPickTool*>(g_baseTool.get()), nullptr);
  }
  Command(2001);  // Undelete brings the earlier deletion back
  EXPECT_EQ(first->state, kStatePicked);
}

TEST_F(EditCommandsTest, TwoDeletionsComeBackInTurn) {
  CSceneObject* a = Curve(kStatePicked);
  Command(2000);
  CSceneObject* b = Curve(kStatePicked);
  Command(2000);
  EXPECT_EQ(a->state, -2);
  EXPECT_EQ(b->state, -1);
  Command(2001);
  EXPECT_EQ(b->state, kStatePicked);
  EXPECT_EQ(a->state, -1);
  b->state = kStateShown;
  Command(2001);
  EXPECT_EQ(a->state, kStatePicked);
  Command(kUndo);
  EXPECT_EQ(a->state, -1);
}

// The flag commands and a Delete with nothing picked leave the picture alone; the pick, hide and
// restore commands redraw it even when nothing changes.
TEST_F(EditCommandsTest, WhichCommandsRedraw) {
  CSceneObject* curve = Curve(kStateHidden);
  Curve();
  RedrawAllViews();
  app->RunUntilIdle();
  struct Case {
    int command;
    bool redraws;
  } cases[] = {{2000, false}, {2202, false}, {2203, false}, {2300, false}, {2401, false}, {2400, false},
               {3614, true},  {2002, true},  {2003, true},  {7200, true}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.command);
    curve->state = kStateHidden;
    std::vector<RecordedPrimitive> drawn;
    SetPrimitiveRecorder(&drawn);
    Command(t.command);
    SetPrimitiveRecorder(nullptr);
    EXPECT_EQ(!drawn.empty(), t.redraws);
  }
}

}  // namespace
