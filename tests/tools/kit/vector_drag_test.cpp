// The vector drag's left drag in the view plane and the axis memory it reports, driven through a
// view of the running program by a tool that only drags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/kit/snapping.h"
#include "tools/kit/tool_drags.h"
#include "tools/tool_in_view.h"
#include "view/current_view.h"
#include "view/draw_context.h"

namespace {

// A base tool whose left drags are vector drags, in the plane (inPlane) or with the axis memory.
class DraggingTool : public CInteractiveTool {
 public:
  DraggingTool(const ToolKey& key, bool inPlane) : CInteractiveTool(key, kToolBase), inPlane_(inPlane) {}
  void OnLButtonDown(uint32_t, int x, int y) override {
    PrepareCurrentView();
    if (inPlane_) drag.PressLeftInPlane(x, y);
    else drag.PressLeft(x, y);
    constraints.push_back(drag.constraint);
  }
  void OnMouseMove(uint32_t flags, int x, int y) override {
    if (!drag.Running()) return;
    PrepareCurrentView();
    drag.MoveTo(flags, x, y);
    constraints.push_back(drag.constraint);
  }
  void OnLButtonUp(uint32_t, int, int) override {
    releases.push_back("left");
    drag.End();
  }
  void OnRButtonUp(uint32_t, int, int) override { releases.push_back("right"); }

  VectorDrag drag{this};
  std::vector<int> constraints;
  std::vector<std::string> releases;

 private:
  bool inPlane_;
};

class VectorDragTest : public ToolInViewTest {
 protected:
  void SetUp() override {
    ToolInViewTest::SetUp();
    view = NewDesign();
    ASSERT_NE(view, nullptr);
    view->SetWindowRect(Rect{0, 0, 501, 501});
    app->RunUntilIdle();
    view->SetStandardView(1);  // front: X across, Z up, grid step 0.5
    view->Redraw();
    app->RunUntilIdle();
  }
  DraggingTool* Install(bool inPlane) {
    auto* tool = MakeTool<DraggingTool>(inPlane);
    InstallBaseTool(tool);
    return tool;
  }
  COrvaView* view = nullptr;
};

TEST_F(VectorDragTest, ALeftDragInThePlaneFollowsTheMouseAcrossBothAxes) {
  DraggingTool* tool = Install(true);
  ViewDriver mouse = In(view);
  mouse.Press(mouse.At(Vec3(0, 0, 0)));
  app->RunUntilIdle();
  mouse.Move(mouse.At(Vec3(2, 0, 3)));
  app->RunUntilIdle();
  EXPECT_EQ(tool->drag.kind, 3);
  EXPECT_EQ(tool->drag.depthAxis, 1);
  EXPECT_EQ(tool->drag.Button(), 1);
  EXPECT_NEAR(tool->drag.vector.x, 2.0f, 1e-5);
  EXPECT_NEAR(tool->drag.vector.z, 3.0f, 1e-5);
  EXPECT_EQ(tool->drag.vector.y, 0.0f);
  EXPECT_EQ(g_drawContext.dragging, 1);
  // Ended from outside (Undo mid-drag, a TAB release): the left release runs.
  EXPECT_TRUE(EndActiveDragAsReleased());
  EXPECT_EQ(tool->releases, std::vector<std::string>{"left"});
  EXPECT_EQ(g_drawContext.dragging, 0);
  mouse.Release(mouse.At(Vec3(2, 0, 3)));
  app->RunUntilIdle();
}

TEST_F(VectorDragTest, ALeftDragReportsTheAxisMemoryFromTentativeToDecided) {
  DraggingTool* tool = Install(false);
  In(view).Drag(std::vector<Vec3>{Vec3(0, 0, 0), Vec3(0.1f, 0, 0.5f), Vec3(0.2f, 0, 2.0f)});
  // The press starts the memory, half a unit up is tentative on Z, two units decide Z.
  EXPECT_EQ(tool->constraints, (std::vector<int>{-1, -1 - 2, 2}));
  EXPECT_EQ(tool->drag.vector.x, 0.0f);
  EXPECT_NEAR(tool->drag.vector.z, 2.0f, 1e-5);
}

TEST_F(VectorDragTest, ADragThatAsksRaisesTheDraggingFlagOnlyOutsideRenderedViews) {
  DraggingTool* tool = Install(false);
  struct Case {
    int renderMode;
    ToolDrag::Shading shading;
    int dragging;
  };
  const Case cases[] = {
      {0, ToolDrag::kAnyView, 1},         {0, ToolDrag::kWireFrameOnly, 1},
      {100, ToolDrag::kWireFrameOnly, 1}, {101, ToolDrag::kWireFrameOnly, 0},
      {101, ToolDrag::kAnyView, 1},
  };
  CViewCamera* previous = SetCurrentCamera(view);
  for (const Case& c : cases) {
    view->renderMode = c.renderMode;
    tool->drag.Begin(1, 10, 10, c.shading);
    EXPECT_EQ(g_drawContext.dragging, c.dragging) << c.renderMode << " " << c.shading;
    tool->drag.End();
    EXPECT_EQ(g_drawContext.dragging, 0);
  }
  view->renderMode = 0;
  SetCurrentCamera(previous);
}

}  // namespace
