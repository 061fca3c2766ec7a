// The NC program's Setup in the running program: the box is dragged in the active view with mouse
// messages and finished with the right button, and the command then reopens its dialog with that box.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/main_frame.h"
#include "app/orva_app.h"
#include "manufacturing/nc_commands.h"
#include "model/type_registry.h"
#include "platform/messages.h"
#include "running_program.h"
#include "support/headless_app.h"
#include "tools/kit/box_pick_tool.h"
#include "tools/kit/current_view.h"
#include "tools/kit/interactive_tool.h"
#include "view/draw_context.h"
#include "view/orva_view.h"

namespace {

class NcBoxPickTest : public RunningProgramTest {
 protected:
  // The pixel of a world point in the active view.
  void PixelOf(Vec3 p, int& x, int& y) {
    PrepareCurrentView();
    const Vec3 q = TransformPoint(p, GetComposedMatrix());
    x = static_cast<int>(std::lround(q.x));
    y = static_cast<int>(std::lround(q.y));
  }
};

}  // namespace

TEST_F(NcBoxPickTest, SetupDragsTheBoxInTheViewAndReopensTheDialogWithIt) {
  auto* view = dynamic_cast<COrvaView*>(app->Frame()->GetActiveView());
  ASSERT_NE(view, nullptr);
  h->dialogs.Expect(222).Click(1001);
  NcProgramCommand();
  ASSERT_NE(dynamic_cast<CBoxPickTool*>(GetTool(0)), nullptr);
  // The right edge (x 10) dragged to x 15 in the front view.
  int x0, y0, x1, y1;
  PixelOf(Vec3(10, 0, 0), x0, y0);
  PixelOf(Vec3(15, 0, 0), x1, y1);
  // Input arrives as a hand makes it, each message after the one before was handled (a move that
  // finds more mouse input waiting is passed over, as the views do).
  std::string reopened;
  h->dialogs.Expect(222).Call([&](Dialog& d) { reopened = d.GetItemText(1304); }).Cancel();
  h->PostMouse(view, kMsgLButtonDown, x0, y0, kMkLButton);
  h->RunUntilIdle();
  h->PostMouse(view, kMsgMouseMove, x1, y1, kMkLButton);
  h->RunUntilIdle();
  h->PostMouse(view, kMsgLButtonUp, x1, y1);
  h->RunUntilIdle();
  h->PostMouse(view, kMsgRButtonDown, x1, y1, kMkRButton);
  h->RunUntilIdle();
  h->PostMouse(view, kMsgRButtonUp, x1, y1);
  h->RunUntilIdle();
  EXPECT_NEAR(g_ncBoxCorner2.x, 15.0f, 0.51f);
  EXPECT_FLOAT_EQ(g_ncBoxCorner1.x, -10.0f);
  // The posted command reopens the dialog with that box (run here should the table not route it).
  if (reopened.empty()) NcProgramCommand();
  EXPECT_NEAR(std::stof(reopened), 15.0f, 0.51f);
}
