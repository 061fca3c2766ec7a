// The Boolean commands by their ids in a top view of the running program: union and intersection
// of the picked objects, Subtract with its body clicked in the view, Dis-Boolean and the
// subtractors' flag, each with its undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "model/block_object.h"
#include "model/group_object.h"
#include "model/jewel_object.h"
#include "model/surface_object.h"
#include "tools/input/input_view_fixture.h"
#include "tools/transforms/boolean_commands.h"

namespace {

// Goes through Command() like the tool ids, so an undo takes the main frame's route and has run to
// idle before its result is checked.
constexpr int kUndo = 57643;

class BooleanCommandsTest : public InputViewTest {
 protected:
  // Picked by default, because the commands take their operands from the picked objects; pass
  // kStateShown for an object that must not be an operand until it is clicked.
  CSceneObject* Link(CSceneObject* object, int state = kStatePicked) { return LinkObject(object, 0, state); }
  // Tests that click in the view call this after linking and before the first click, so that the
  // redraw with the new objects is already done.
  void Show() {
    RedrawAllViews();
    app->RunUntilIdle();
  }
  // Walks the top level of the list only. A group with a negative state is skipped although it may
  // still be linked, so an empty result means no live group, not that no group object exists.
  std::vector<CGroupObject*> Groups() {
    std::vector<CGroupObject*> groups;
    for (CSceneObject* o = *g_listCell; o; o = o->next)
      if (o->TypeCode() == kTypeGroup && o->state >= 0) groups.push_back(static_cast<CGroupObject*>(o));
    return groups;
  }
  // Types are compared because the children of a new Boolean group are copies, whose pointers the
  // test cannot know beforehand.
  std::vector<int> ChildTypes(CGroupObject* g) {
    std::vector<int> types;
    for (CSceneObject* c = g->children; c; c = c->next) types.push_back(c->TypeCode());
    return types;
  }
  // Counts over the whole recording, not since the last call; 0 before a click and 1 after it
  // shows that the click posted the command.
  int Posted(int id) {
    return static_cast<int>(std::count(shell->postedCommands.begin(), shell->postedCommands.end(), id));
  }
};

TEST_F(BooleanCommandsTest, UnionGroupsCopiesOfThePickedObjectsInListOrderAndUndoGivesThemBack) {
  // The curve is linked second, so the expected block, jewel, surface shows that it is skipped
  // without disturbing the order of the others.
  CSceneObject* block = Link(MakeBlock(0, 0));
  CSceneObject* curve = Link(MakeLine(Vec3(0, 0, 0), Vec3(1, 0, 0)));
  CSceneObject* jewel = Link(new CJewelObject());
  CSceneObject* surface = Link(MakePatch(-4, 0));
  Command(9000);
  std::vector<CGroupObject*> groups = Groups();
  ASSERT_EQ(groups.size(), 1u);
  CGroupObject* g = groups[0];
  EXPECT_EQ(g->booleanKind, kBooleanUnion);
  EXPECT_EQ(g->state, kStatePicked);
  EXPECT_EQ(g->materialName, nullptr);
  EXPECT_EQ(ChildTypes(g), (std::vector<int>{kTypeBlock, kTypeJewel, kTypeSurface}));
  for (CSceneObject* c = g->children; c; c = c->next) EXPECT_EQ(c->state, kStatePicked);
  // The originals are consumed, not freed: the same pointers are read again after the undo.
  EXPECT_EQ(block->state, kStateConsumed);
  EXPECT_EQ(jewel->state, kStateConsumed);
  EXPECT_EQ(surface->state, kStateConsumed);
  EXPECT_EQ(curve->state, kStatePicked);  // curves take no part
  Command(kUndo);
  EXPECT_EQ(block->state, kStatePicked);
  EXPECT_EQ(jewel->state, kStatePicked);
  EXPECT_EQ(surface->state, kStatePicked);
  EXPECT_TRUE(Groups().empty());
}

TEST_F(BooleanCommandsTest, NothingIsMadeWithoutAnOperand) {
  struct Case {
    const char* name;
    int command;
  } cases[] = {{"union", 9000}, {"intersection", 9001}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // Both cases share one test body; a surface left picked by the first would give the second two
    // operands.
    ResetObjectList();
    // Two objects are picked, but the curve does not count, and a single surface is not enough for
    // a group.
    CSceneObject* surface = Link(MakePatch(0, 0));
    Link(MakeLine(Vec3(0, 0, 0), Vec3(1, 0, 0)));
    Command(t.command);
    EXPECT_TRUE(Groups().empty());
    EXPECT_EQ(surface->state, kStatePicked);
  }
}

TEST_F(BooleanCommandsTest, IntersectMakesKindThree) {
  Link(MakePatch(0, 0));
  // The patch ends at x = 3 and the block starts at x = 5; the group is made even though the
  // operands do not overlap.
  Link(MakeBlock(5, 5));
  Command(9001);
  ASSERT_EQ(Groups().size(), 1u);
  EXPECT_EQ(Groups()[0]->booleanKind, kBooleanIntersection);
}

TEST_F(BooleanCommandsTest, SubtractTakesTheClickedBodyFirst) {
  CSceneObject* cutter = Link(MakeBlock(3, 3));
  CSceneObject* body = Link(MakePatch(-4, -1.5f), kStateShown);  // its right edge runs along x = -1
  CSceneObject* rod = Link(MakeLine(Vec3(2, -2, 0), Vec3(2, 2, 0)), kStateShown);
  Show();
  Command(9002);
  EXPECT_EQ(shell->statusTexts.back(), "Pick the object to subtract from...");
  // g_baseTool keeps ownership; the pointer is read only while the tool still waits for its body.
  auto* tool = dynamic_cast<CSubtractPickTool*>(g_baseTool.get());
  ASSERT_NE(tool, nullptr);

  // A curve is no body: its release does nothing.
  Mouse().Click(Vec3(2, 0, 0));
  // The click hit the middle of the rod, which runs from y = -2 to 2 at x = 2, so this is a
  // refused object and not a miss.
  EXPECT_EQ(tool->body, nullptr);
  EXPECT_TRUE(Groups().empty());
  EXPECT_EQ(Posted(3600), 0);
  EXPECT_EQ(rod->state, kStateShown);

  // The patch spans y = -1.5 to 1.5, so this is the middle of its right edge.
  Mouse().Click(Vec3(-1, 0, 0));
  EXPECT_EQ(Posted(3600), 1);
  std::vector<CGroupObject*> groups = Groups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]->booleanKind, kBooleanSubtraction);
  // The cutter was linked before the body, so list order would give block, surface; the clicked
  // body has to come first.
  EXPECT_EQ(ChildTypes(groups[0]), (std::vector<int>{kTypeSurface, kTypeBlock}));
  EXPECT_EQ(groups[0]->children->state, kStatePicked);
  EXPECT_EQ(body->state, kStateConsumed);
  EXPECT_EQ(cutter->state, kStateConsumed);
}

TEST_F(BooleanCommandsTest, SubtractWithNothingElsePickedEndsTheToolAndMakesNothing) {
  // The only picked object is also the one clicked, and a body does not serve as its own cutter.
  CSceneObject* body = Link(MakePatch(-4, -1.5f));
  Show();
  Command(9002);
  Mouse().Click(Vec3(-1, 0, 0));
  EXPECT_EQ(Posted(3600), 1);
  EXPECT_TRUE(Groups().empty());
  EXPECT_EQ(body->state, kStatePicked);
}

// The press, release, double-click and release of a double click all queued at once: the first
// release makes the subtraction, the second finds no body.
TEST_F(BooleanCommandsTest, ADoubleClickOnTheBodyMakesOneSubtraction) {
  Link(MakeBlock(3, 3));
  CSceneObject* body = Link(MakePatch(-4, -1.5f), kStateShown);
  Show();
  Command(9002);
  Mouse().DoubleClick(Vec3(-1, 0, 0));
  std::vector<CGroupObject*> groups = Groups();
  ASSERT_EQ(groups.size(), 1u);
  // A second subtraction would show as another group or a changed child list.
  EXPECT_EQ(ChildTypes(groups[0]), (std::vector<int>{kTypeSurface, kTypeBlock}));
  EXPECT_EQ(groups[0]->state, kStatePicked);
  EXPECT_EQ(body->state, kStateConsumed);
}

TEST_F(BooleanCommandsTest, DisBooleanAppendsEveryChildListInOrderAndUndoTakesThemBack) {
  auto* first = new CGroupObject();
  CSceneObject* a = MakePatch(0, 0);
  CSceneObject* b = MakeBlock(5, 0);
  first->AppendChild(a);
  first->AppendChild(b);
  auto* second = new CGroupObject();
  CSceneObject* c = MakeBlock(0, 5);
  second->AppendChild(c);
  Link(first);
  Link(second);
  Command(9003);
  std::vector<CSceneObject*> tail;
  // The walk can start at second because Dis-Boolean leaves the emptied groups linked, with a
  // negative state, and appends the children behind them.
  for (CSceneObject* o = second->next; o; o = o->next) tail.push_back(o);
  // Pointers are compared here, since the children themselves move to the list and are not copied.
  EXPECT_EQ(tail, (std::vector<CSceneObject*>{a, b, c}));
  EXPECT_LT(first->state, 0);
  EXPECT_LT(second->state, 0);
  Command(kUndo);
  EXPECT_EQ(first->state, kStatePicked);
  EXPECT_EQ(second->state, kStatePicked);
  EXPECT_EQ(second->next, nullptr);
  EXPECT_EQ(first->children, a);
}

TEST_F(BooleanCommandsTest, ShowSubtractorsChangesOnlySubtractionsWhoseFlagDiffers) {
  auto* unionGroup = new CGroupObject();
  unionGroup->AppendChild(MakePatch(0, 0));
  auto* subtraction = new CGroupObject();
  subtraction->booleanKind = kBooleanSubtraction;
  subtraction->AppendChild(MakePatch(0, 0));
  subtraction->AppendChild(MakeBlock(0, 0));
  Link(unionGroup);
  Link(subtraction);
  Command(9004);
  EXPECT_EQ(unionGroup->subtractorsShown, 0);
  EXPECT_EQ(subtraction->subtractorsShown, 1);
  Command(9005);
  EXPECT_EQ(subtraction->subtractorsShown, 0);
  // Undo takes back the last command only: the flag went 0, 1, 0 and returns to 1.
  Command(kUndo);
  EXPECT_EQ(subtraction->subtractorsShown, 1);
}

}  // namespace
