// The pieces every tool shares: new objects and the picked objects, tools made only on the heap,
// a camera that goes while a tool is bound to it, and the rules of a drag (the dragging flag, a
// release taken as navigation, Undo and Redo in the middle of a drag).
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "manufacturing/nc_path.h"
#include "model/facet_object.h"
#include "tools/copy/facet_commands.h"
#include "tools/input/pick_tools.h"
#include "tools/kit/point_input.h"
#include "tools/kit/tool_dialog.h"
#include "tools/tool_in_view.h"

namespace {

int ListCount() {
  int n = 0;
  for (CSceneObject* o = g_objectListHead; o; o = o->next) ++n;
  return n;
}

// One triangle, picked.
CFacetObject* LinkTriangle() {
  auto* mesh = new CFacetObject();
  const Vec3 corners[3] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
  mesh->SetPoints(3, corners);
  mesh->SetFaces(1, new int32_t[1]{3}, new int32_t[3]{0, 1, 2});
  return static_cast<CFacetObject*>(LinkObject(mesh, 0, kStatePicked));
}

class ToolKitTest : public ToolTest {
 protected:
  CSceneModel model;
  CViewCamera camera;
};

// Only MakeTool makes the key that base and command tools are built with.
static_assert(!std::is_default_constructible_v<ToolKey>);
static_assert(!std::is_constructible_v<CPickTool, int>);
static_assert(std::is_constructible_v<CPickTool, const ToolKey&, int>);

TEST_F(ToolKitTest, ANewObjectJoinsTheDesignOrIsFreedAndTheCommandsThatMakeOnesChangeNothingWithoutAView) {
  // No view current: nothing to record the object in, so it goes (the sanitizer build sees a leak).
  EXPECT_EQ(AddNewObject(std::make_unique<CFacetObject>()), nullptr);
  CFacetObject* source = LinkTriangle();
  ExtendFacetsToSolid(0, 0, 1);
  EXPECT_EQ(ListCount(), 1);
  EXPECT_EQ(source->state, kStatePicked);  // the source stays when no solid was made
  EXPECT_EQ(CreateNcPathObject("path.nc", 1.0f), nullptr);
  EXPECT_EQ(ListCount(), 1);
  const int32_t serial = g_nextSerial;
  EXPECT_EQ(AddObjectCopy(source), nullptr);  // no clone is made that nothing would own
  EXPECT_EQ(g_nextSerial, serial);
  EXPECT_EQ(ListCount(), 1);

  // With a view the new object is linked, picked, on the current layer, and returned.
  ShowModel(camera, model);
  g_currentLayer = 3;
  CFacetObject* added = AddNewObject(std::make_unique<CFacetObject>());
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->state, kStatePicked);
  EXPECT_EQ(added->layer, 3);
  EXPECT_EQ(ListCount(), 2);
}

TEST_F(ToolKitTest, PickedObjectsAreASnapshotThatWalksOnWhileTheListChanges) {
  ShowModel(camera, model);
  CSceneObject* a = LinkObject(MakeLine(Vec3(0, 0, 0), Vec3(1, 0, 0)), 0, kStatePicked);
  LinkObject(MakeLine(Vec3(0, 1, 0), Vec3(1, 1, 0)));
  CFacetObject* mesh = LinkTriangle();
  EXPECT_EQ(PickedObjects(), (std::vector<CSceneObject*>{a, mesh}));
  EXPECT_EQ(PickedObjectsOf<CFacetObject>(kTypeFacet), std::vector<CFacetObject*>{mesh});
  // Unpicking and adding while walking the copy visits exactly the objects picked at the start.
  int visited = 0;
  for (CSceneObject* object : PickedObjects()) {
    object->state = kStateShown;
    AddObjectCopy(object);
    ++visited;
  }
  EXPECT_EQ(visited, 2);
  EXPECT_EQ(PickedObjects().size(), 2u);  // the two copies
}

TEST_F(ToolKitTest, ACameraThatGoesWithNoOtherViewOfItsModelLeavesItsToolUnbound) {
  auto going = std::make_unique<CViewCamera>();
  ShowModel(*going, model);
  auto* tool = MakeTool<LoggingTool>("bound", &log);
  ASSERT_EQ(g_baseTool.get(), tool);
  tool->ownerModel = &model;
  tool->boundCamera = going.get();
  going.reset();
  EXPECT_EQ(tool->boundCamera, nullptr);
  EXPECT_EQ(g_currentCamera, nullptr);
}

TEST_F(ToolKitTest, AToolDialogTakesTheSlotOfItsLevel) {
  struct CommandDialog : CToolDialog {
    explicit CommandDialog(const ToolKey& key) : CToolDialog(key, DialogTemplate(), kToolCommand) {}
  };
  ShowModel(camera, model);
  CInteractiveTool* base = CreatePickTool();
  InstallBaseTool(base);
  auto* dialog = MakeTool<CommandDialog>();
  EXPECT_EQ(g_commandTool.get(), dialog);
  EXPECT_EQ(g_baseTool.get(), base);  // the base tool stays under a command tool
}

// The running program: designs with views, the mouse through the real message path.
class ToolKitInViewTest : public ToolInViewTest {};

TEST_F(ToolKitInViewTest, AClosingViewHandsItsBoundToolToAnotherViewOfItsDesignElseLetsGo) {
  COrvaView* first = NewDesign();
  Command(kCmdWindowNew);
  COrvaView* second = ActiveView();
  ASSERT_NE(second, first);
  COrvaView* other = NewDesign();  // another design, which stays current from here on
  ASSERT_EQ(g_currentCamera, other);

  auto* tool = MakeTool<LoggingTool>("bound", &log);
  InstallBaseTool(tool);
  tool->ownerModel = first->model;
  tool->boundCamera = first;

  Close(first);  // not the active view: the current camera does not change
  EXPECT_EQ(g_currentCamera, other);
  EXPECT_EQ(tool->boundCamera, second);
  Close(second);  // the design's last view, and with it the design

  // The other design's view works on (under the sanitizer build: nothing reaches freed memory).
  ViewDriver mouse(*app, other);
  mouse.Click(Pixel{100, 100});
  EXPECT_EQ(g_currentCamera, other);
}

TEST_F(ToolKitInViewTest, ADragSetsTheDraggingFlagOnlyWhileItRunsAndWhileItsToolStays) {
  COrvaView* view = NewDesign();
  ViewDriver mouse(*app, view);
  mouse.Press(Pixel{100, 100});
  mouse.Move(Pixel{150, 140});
  app->RunUntilIdle();
  EXPECT_EQ(g_drawContext.dragging, 1);  // a rubber band
  mouse.Release(Pixel{150, 140});
  app->RunUntilIdle();
  EXPECT_EQ(g_drawContext.dragging, 0);

  // The tool replaced mid-drag (Space, Pick) leaves nothing set for the views, and the new tool
  // takes the next drag.
  mouse.Press(Pixel{100, 100}, kMkControl);  // a lasso
  app->RunUntilIdle();
  EXPECT_EQ(g_drawContext.dragging, 1);
  Command(3600);
  EXPECT_EQ(g_drawContext.dragging, 0);
  FreeRetiredTools();
  mouse.Move(Pixel{150, 140}, kMkControl);
  mouse.Release(Pixel{150, 140}, kMkControl);
  app->RunUntilIdle();
  EXPECT_EQ(g_drawContext.dragging, 0);
}

TEST_F(ToolKitInViewTest, ADragReleasedWithTabHeldEndsAsItsReleaseWouldAndTheToolTakesTheNextOne) {
  COrvaView* view = NewDesign();
  CSceneObject* line = LinkObject(MakeLine(Vec3(-1, 0, 0), Vec3(1, 0, 0)));
  CSceneObject* far = LinkObject(MakeLine(Vec3(-1, 5, 0), Vec3(1, 5, 0)));
  RedrawAllViews();
  app->RunUntilIdle();
  ViewDriver mouse(*app, view);
  mouse.Press(mouse.At(Vec3(-2, -1, 0)));
  app->RunUntilIdle();
  mouse.Move(mouse.At(Vec3(2, 1, 0)));
  app->RunUntilIdle();
  mouse.KeyDown(kVkTab);
  app->RunUntilIdle();
  mouse.Release(mouse.At(Vec3(2, 1, 0)));
  mouse.KeyUp(kVkTab);
  app->RunUntilIdle();
  EXPECT_EQ(line->state, kStatePicked);  // the band's pick was made
  EXPECT_EQ(g_drawContext.dragging, 0);
  mouse.Drag({Vec3(-2, 4, 0), Vec3(2, 6, 0)});
  EXPECT_EQ(far->state, kStatePicked);  // and the next band is the tool's as ever
}

TEST_F(ToolKitInViewTest, UndoAndRedoInTheMiddleOfADragEndItFirstSoTheStepBeforeItStays) {
  COrvaView* view = NewDesign();
  CSceneObject* a = LinkObject(MakeLine(Vec3(-1, 0, 0), Vec3(1, 0, 0)));
  CSceneObject* b = LinkObject(MakeLine(Vec3(-1, 5, 0), Vec3(1, 5, 0)));
  RedrawAllViews();
  app->RunUntilIdle();
  ViewDriver mouse(*app, view);
  mouse.Click(Vec3(0, 0, 0));
  ASSERT_EQ(a->state, kStatePicked);

  // A band over b, and Undo before the button comes up: the band's pick is made and undone; the
  // click on a, the step before the drag, stays.
  mouse.Press(mouse.At(Vec3(-2, 4, 0)));
  app->RunUntilIdle();
  mouse.Move(mouse.At(Vec3(2, 6, 0)));
  app->RunUntilIdle();
  Command(kCmdEditUndo);
  EXPECT_EQ(b->state, kStateShown);
  EXPECT_EQ(a->state, kStatePicked);
  EXPECT_EQ(g_drawContext.dragging, 0);
  mouse.Release(mouse.At(Vec3(2, 6, 0)));  // the late release finds no drag
  app->RunUntilIdle();
  EXPECT_EQ(b->state, kStateShown);

  // Redo brings the band's pick back; one more Undo and Redo walk the same two steps.
  Command(kCmdEditRedo);
  EXPECT_EQ(b->state, kStatePicked);
  Command(kCmdEditUndo);
  Command(kCmdEditUndo);
  EXPECT_EQ(a->state, kStateShown);
  EXPECT_EQ(b->state, kStateShown);
}

}  // namespace
