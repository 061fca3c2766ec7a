// The UVMap (253) and Project Mapping (232) dialogs through commands 6100 and 6101 of the routing
// table, answered by control id: the extent measured by a box in the view, the direction drawn as
// a vector, the swap of a reversed extent, a refused number, and UV-Map started from the dialog and
// finished by a click on the target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapping_fixture.h"
#include "tools/kit/box_pick_tool.h"
#include "tools/kit/pick_callback_tool.h"
#include "tools/kit/point_input.h"
#include "tools/mapping/mapping_commands.h"
#include "tools/mapping/uv_map.h"

namespace {

class MappingDialogsTest : public MappingViewTest {
 protected:
  void SetUp() override {
    MappingViewTest::SetUp();
    Turn(3);
    app->dialogs.onUnexpected = [](const std::string& what) { ADD_FAILURE() << "unexpected " << what; };
  }
  bool Logged(const std::string& line) const {
    for (const std::string& l : app->dialogs.log)
      if (l == line) return true;
    return false;
  }
};

}  // namespace

// "Mapping direction and extent" ends the dialog with 1003 and starts the box pick on the
// remembered extent; the box dragged taller reopens the dialog with "Vertical", a square box with
// "Horizontal".
TEST_F(MappingDialogsTest, TheBoxOfTheViewReopensTheUvMapDialogWithItsExtent) {
  struct Case {
    float newTop;
    int checkedRadio;
  };
  for (const Case& c : {Case{20, 1502}, Case{10, 1501}}) {
    SCOPED_TRACE(c.newTop);
    g_uvCornerA = Vec3(0, 0, 0);
    g_uvCornerB = Vec3(10, 10, 10);
    app->dialogs.Expect(253).Click(1001);
    Command(kCmdUvMap);
    EXPECT_TRUE(Logged("dialog 253 ended 1003"));
    ASSERT_NE(dynamic_cast<CBoxPickTool*>(GetTool(0)), nullptr);
    EXPECT_EQ(shell->statusTexts.back(), "Determine bounding box... Press right mouse button to finish!");
    if (c.newTop != 10) Mouse().Drag({Vec3(5, 10, 0), Vec3(5, 15, 0), Vec3(5, c.newTop, 0)});
    Mouse().RightClick(Vec3(5, 5, 0));
    EXPECT_FLOAT_EQ(g_uvCornerB.y, c.newTop);
    std::string top;
    int radio = 0, automatic = -1;
    app->dialogs.Expect(253)
        .Call([&](Dialog& d) {
          top = d.GetItemText(1304);
          radio = d.IsChecked(c.checkedRadio);
          automatic = d.IsChecked(1101);
        })
        .Cancel();
    Command(kCmdUvMap);  // the command the box pick posted
    EXPECT_FLOAT_EQ(std::stof(top), c.newTop);
    EXPECT_EQ(radio, 1);
    EXPECT_EQ(automatic, 0);
  }
}

// Right below left: OK maps with the two swapped and remembers them so; the pick of the target
// then maps the picked curve onto it with that extent.
TEST_F(MappingDialogsTest, AReversedExtentIsSwappedAndTheNextPickMaps) {
  CSurfaceObject* flat = AddSurface(4, 4, [](int i, int j) {
    return Vec3(-6.0f + 4.0f * static_cast<float>(i), -3.0f + 2.0f * static_cast<float>(j), 0);
  });
  CCurveObject* source = AddCurve({Vec3(-2, -1, 0), Vec3(2, 1, 0)}, kStatePicked);
  Show();
  app->dialogs.Expect(253).SetText(1301, "5").SetText(1302, "1").Ok();
  Command(kCmdUvMap);
  EXPECT_FLOAT_EQ(g_uvCornerA.x, 1.0f);
  EXPECT_FLOAT_EQ(g_uvCornerB.x, 5.0f);
  EXPECT_FLOAT_EQ(g_uvExtent[0], 1.0f);
  EXPECT_FLOAT_EQ(g_uvExtent[1], 5.0f);
  // Typing went into the edits, and the focus entering them cleared the automatic choice: the
  // explicit extent [1, 5] (of a square box: Horizontal) maps, the source's x = -2 and 2 past its
  // start onto -15 and -3.
  EXPECT_EQ(g_uvDirection, 0);
  EXPECT_EQ(g_overrideTool, &g_pickCallbackTool);
  EXPECT_EQ(shell->statusTexts.back(), "Pick a curve or surface for UV-mapping...");
  Mouse().Click(Vec3(-6, 0, 0));  // the target's left edge
  EXPECT_EQ(g_overrideTool, nullptr);
  EXPECT_NEAR(source->points[0].x, -15.0f, 1e-3);
  EXPECT_NEAR(source->points[1].x, -3.0f, 1e-3);
  EXPECT_EQ(flat->state, kStateShown);
  EXPECT_EQ(WaitCursorCount(), 0);
}

// "Arbitrary" ends with 1001 and starts the vector input; the vector drawn in the view comes back
// in the direction edits with the fifth radio chosen.
TEST_F(MappingDialogsTest, ArbitraryTakesTheDrawnVectorIntoTheDialog) {
  app->dialogs.Expect(232).Click(1001);
  Command(kCmdProjectMap);
  EXPECT_TRUE(Logged("dialog 232 ended 1001"));
  ASSERT_EQ(g_overrideTool, &g_vectorInputTool);
  // A right drag gives a free vector in the view's plane (a left one keeps to one axis).
  Mouse().Drag({Vec3(0, 0, 0), Vec3(1, 2, 0), Vec3(3, 4, 0)}, 0, Button::kRight);
  EXPECT_EQ(g_overrideTool, nullptr);
  std::string h, v;
  int fifth = 0;
  app->dialogs.Expect(232)
      .Call([&](Dialog& d) {
        h = d.GetItemText(1302);
        v = d.GetItemText(1303);
        fifth = d.IsChecked(1505);
      })
      .Ok();
  Command(kCmdProjectMap);  // the command the vector input posted
  EXPECT_NEAR(std::stof(h), 3.0f, 0.051f);
  EXPECT_NEAR(std::stof(v), 4.0f, 0.051f);
  EXPECT_EQ(fifth, 1);
  auto* tool = dynamic_cast<CProjectMapTool*>(GetTool(0));
  ASSERT_NE(tool, nullptr);
  EXPECT_NEAR(tool->direction.x, 3.0f, 0.051f);
  EXPECT_NEAR(tool->direction.y, 4.0f, 0.051f);
  EXPECT_EQ(tool->reverse, 0);
}

// The choice gives the direction and the reverse flag of the pick tool.
TEST_F(MappingDialogsTest, TheChoiceGivesTheDirectionAndTheReverseFlag) {
  struct Case {
    int radio;
    Vec3 direction;
    int reverse;
  };
  for (const Case& c : {Case{1501, Vec3(0, 1, 0), 0}, Case{1502, Vec3(0, 1, 0), 1}, Case{1503, Vec3(1, 0, 0), 1},
                        Case{1504, Vec3(1, 0, 0), 0}}) {
    SCOPED_TRACE(c.radio);
    app->dialogs.Expect(232).Click(c.radio).Click(1507).Ok();
    Command(kCmdProjectMap);
    auto* tool = dynamic_cast<CProjectMapTool*>(GetTool(0));
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(PointsDiffer(tool->direction, c.direction));
    EXPECT_EQ(tool->reverse, c.reverse);
    EXPECT_EQ(tool->justTouch, 1);
  }
}

// A text that is no number in an extent edit: the focus moving on shows "Please enter a number."
// once (the focus the framework puts back tells no one) and clears the automatic choice.
TEST_F(MappingDialogsTest, ANumberThatIsNoneIsRefusedOnce) {
  int automatic = -1;
  app->dialogs.Expect(253)
      .SetText(1301, "abc")
      .Focus(1302)
      .Call([&](Dialog& d) { automatic = d.IsChecked(1101); })
      .Cancel();
  app->backend.messageBoxAnswers = {kIdOk};
  Command(kCmdUvMap);
  ASSERT_EQ(app->backend.messageBoxTexts.size(), 1u);
  EXPECT_EQ(app->backend.messageBoxTexts[0], "Please enter a number.");
  EXPECT_EQ(automatic, 0);
  // Cancel leaves the remembered extent as it was.
  EXPECT_FLOAT_EQ(g_uvCornerA.x, 0.0f);
}

// The extent button with a text that is no number: its message, and the dialog stays open for
// correction (no box pick starts, the remembered extent stays).
TEST_F(MappingDialogsTest, TheExtentButtonKeepsTheDialogOpenAfterARefusedNumber) {
  bool stillOpen = false;
  size_t before = 0, after = 0;
  app->dialogs.Expect(253)
      .SetText(1302, "12x")
      .Call([&](Dialog&) { before = app->backend.messageBoxTexts.size(); })
      .Click(1001)
      .Call([&](Dialog& d) {
        stillOpen = !d.Ended();
        after = app->backend.messageBoxTexts.size();
      })
      .Cancel();
  app->backend.messageBoxAnswers = {kIdOk, kIdOk, kIdOk};
  Command(kCmdUvMap);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(after, before + 1);
  ASSERT_FALSE(app->backend.messageBoxTexts.empty());
  EXPECT_EQ(app->backend.messageBoxTexts.back(), "Please enter a number.");
  EXPECT_FALSE(Logged("dialog 253 ended 1003"));
  EXPECT_EQ(dynamic_cast<CBoxPickTool*>(GetTool(0)), nullptr);
  EXPECT_FLOAT_EQ(g_uvCornerB.x, 10.0f);
}

// A double click on "Map onto ALL unpicked curves and surfaces" acts as OK: with nothing picked,
// nothing changes; with a picked curve and a target, the copy is mapped and picked.
TEST_F(MappingDialogsTest, ADoubleClickOnAllMapsOntoEveryUnpickedTarget) {
  AddSurface(4, 4, [](int i, int j) {
    return Vec3(-6.0f + 4.0f * static_cast<float>(i), -3.0f + 2.0f * static_cast<float>(j), 0);
  });
  CCurveObject* source = AddCurve({Vec3(-2, -1, 0), Vec3(2, 1, 0)});
  app->dialogs.Expect(253).DoubleClick(1401, 1);
  Command(kCmdUvMap);
  EXPECT_TRUE(Logged("dialog 253 ended 1"));
  EXPECT_EQ(source->state, kStateShown);
  EXPECT_TRUE(PickedObjects(0).empty());
  source->state = kStatePicked;
  app->dialogs.Expect(253).DoubleClick(1401, 1);
  Command(kCmdUvMap);
  EXPECT_LT(source->state, 0);
  ASSERT_EQ(PickedObjects(kTypeCurve).size(), 1u);
  EXPECT_EQ(WaitCursorCount(), 0);
}
