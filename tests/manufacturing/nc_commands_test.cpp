// The NC program and Show NC program commands end to end: the dialog answered by control id, the box
// picked in the views, the program written, and its path shown.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "command_support.h"
#include "exchange/exchange_test_support.h"
#include "manufacturing/nc_commands.h"
#include "manufacturing/nc_path.h"
#include "platform/messages.h"
#include "slc_support.h"
#include "support/test_paths.h"
#include "support/write_failure.h"
#include "tools/kit/box_pick_tool.h"
#include "tools/kit/interactive_tool.h"
#include "view/draw_context.h"

using command_test::CommandTest;

namespace {

struct Seen {
  std::string box[6];
  std::string steps[5];
  std::string name, scale, rounding, tipRadius, tipAngle, feedRate;
  bool tipEnabled = true;
};

void Look(Dialog& d, Seen& s) {
  for (int k = 0; k < 6; ++k) s.box[k] = d.GetItemText(1301 + k);
  for (int k = 0; k < 5; ++k) s.steps[k] = d.GetItemText(1307 + k);
  s.name = d.GetItemText(1312);
  s.scale = d.GetItemText(1319);
  s.rounding = d.GetItemText(1318);
  s.tipRadius = d.GetItemText(1322);
  s.tipAngle = d.GetItemText(1323);
  s.feedRate = d.GetItemText(1324);
  s.tipEnabled = d.IsItemEnabled(1322) && d.IsItemEnabled(1323);
}

}  // namespace

TEST_F(CommandTest, NcProgramSetupPicksTheBoxAndOkWritesTheProgramThatShowNcDraws) {
  slc_test::AddBoxSolid(Vec3(-1, -1, -1), Vec3(1, 1, 0.5f));
  const std::string dir = testing_support::ScratchDirectory();
  // The first run shows the defaults; Setup hands over to the box-pick tool.
  Seen first;
  h.dialogs.Expect(222).Call([&](Dialog& d) { Look(d, first); }).Click(1001);
  NcProgramCommand();
  EXPECT_EQ(first.box[0], "-10");
  EXPECT_EQ(first.box[5], "10");
  EXPECT_EQ(first.steps[0], "0.1");
  EXPECT_EQ(first.steps[3], "1");
  EXPECT_EQ(first.name, "orva");
  EXPECT_EQ(first.rounding, "0.001");
  EXPECT_EQ(first.tipRadius, "0.5");
  EXPECT_EQ(first.tipAngle, "30");
  EXPECT_EQ(first.feedRate, "100");
  EXPECT_FALSE(first.tipEnabled);
  auto* tool = dynamic_cast<CBoxPickTool*>(GetTool(0));
  ASSERT_NE(tool, nullptr);
  // The user drags the box to -2..3 and finishes with the right button (corners come back ordered).
  tool->cornerA = Vec3(3, 3, 1);
  tool->cornerB = Vec3(-2, -2, -2);
  tool->OnRButtonDown(kMkRButton, 10, 10);
  EXPECT_FLOAT_EQ(g_ncBoxCorner1.x, -2);
  EXPECT_FLOAT_EQ(g_ncBoxCorner2.z, 1);
  // The posted command reopens the dialog with that box; OK writes part.nc.
  Seen second;
  h.dialogs.Expect(222)
      .Call([&](Dialog& d) { Look(d, second); })
      .SetText(1312, dir + "/part")
      .SetText(1307, "0.25")
      .SetText(1308, "0.25")
      .SetText(1324, "250")
      .Select(1201, 2)
      .Call([&](Dialog& d) { EXPECT_TRUE(d.IsItemEnabled(1322)); })
      .Ok();
  NcProgramCommand();
  EXPECT_EQ(second.box[0], "-2");
  EXPECT_EQ(second.box[5], "1");
  std::ifstream in(dir + "/part.nc", std::ios::binary);
  const std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The feed rate typed in the dialog follows G94, which would otherwise leave it at zero.
  ASSERT_EQ(program.rfind("G90\r\nG94\r\nF250\r\nM03\r\n", 0), 0u);
  EXPECT_NE(program.find("M02\r\n"), std::string::npos);
  // Show NC offers that file and scale and draws its points.
  Seen shown;
  std::string offered;
  h.dialogs.Expect(224).Call([&](Dialog& d) { offered = d.GetItemText(1301); }).Ok();
  ShowNcPathCommand();
  EXPECT_EQ(offered, dir + "/part");
  auto* path = dynamic_cast<CNcPathObject*>(g_objectListHead->next);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->path, dir + "/part.nc");
  std::vector<RecordedPrimitive> drawn;
  std::vector<RecordedPrimitive>* before = SetPrimitiveRecorder(&drawn);
  path->Draw(0);
  SetPrimitiveRecorder(before);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_GT(drawn[0].vertices.size(), 10u);
}

// The program's heights run from the top of the box (0 there, cuts below); Show NC puts them back
// into the design's coordinates, so the path stands on the part: over its flat top the ball cutter's
// tip touches the top, and beside it the floor of the box. A part off the middle shows that Negative
// mode's mirrored X is put back too.
TEST_F(CommandTest, ShowNcDrawsTheCutterTipsOnThePartsTopSurface) {
  slc_test::AddBoxSolid(Vec3(1, -1, -1), Vec3(3, 1, 0.5f));
  const std::string dir = testing_support::ScratchDirectory();
  for (int negative : {0, 1}) {
    SCOPED_TRACE(negative ? "negative" : "positive");
    // NC program with its defaults (the box from -10 to 10, a ball cutter of 1 mm), then Show NC.
    if (negative) {
      h.dialogs.Expect(222).SetText(1312, dir + "/mould").Click(1517).Ok();
    } else {
      h.dialogs.Expect(222).SetText(1312, dir + "/part").Ok();
    }
    NcProgramCommand();
    ASSERT_EQ(NcMachiningDialog().negative, negative);
    h.dialogs.Expect(224).Ok();
    ShowNcPathCommand();
    CNcPathObject* shown = nullptr;
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (auto* path = dynamic_cast<CNcPathObject*>(o)) shown = path;
    ASSERT_NE(shown, nullptr);
    std::vector<RecordedPrimitive> drawn;
    std::vector<RecordedPrimitive>* before = SetPrimitiveRecorder(&drawn);
    shown->Draw(0);
    SetPrimitiveRecorder(before);
    ASSERT_EQ(drawn.size(), 1u);

    float topLow = 1e9f, topHigh = -1e9f, floorLow = 1e9f;
    int onTop = 0;
    const std::vector<Vec3>& line = drawn[0].vertices;
    for (size_t k = 0; k < line.size(); ++k) {
      const Vec3& v = line[k];
      if (v.x >= 1.05f && v.x <= 2.95f && std::fabs(v.y) <= 0.95f) {
        ++onTop;
        topLow = std::fmin(topLow, v.z);
        topHigh = std::fmax(topHigh, v.z);
      } else if (v.x < 0.4f || v.x > 3.6f || std::fabs(v.y) > 1.6f) {
        floorLow = std::fmin(floorLow, v.z);
      }
      // A flat run over the top is one straight cut whose ends may lie just off the top: the points
      // of the cuts (both ends below the safe height) count where they pass over it.
      if (negative || k == 0 || !(v.z < shown->boxMax.z - 0.01f) || !(line[k - 1].z < shown->boxMax.z - 0.01f)) continue;
      for (int t = 1; t < 20; ++t) {
        const float u = static_cast<float>(t) / 20.0f;
        const Vec3 q(line[k - 1].x + (v.x - line[k - 1].x) * u, line[k - 1].y + (v.y - line[k - 1].y) * u,
                     line[k - 1].z + (v.z - line[k - 1].z) * u);
        if (q.x >= 1.05f && q.x <= 2.95f && std::fabs(q.y) <= 0.95f) {
          ++onTop;
          topLow = std::fmin(topLow, q.z);
        }
      }
    }
    ASSERT_GT(onTop, 0);
    if (!negative) {
      // The cuts come down to the top and no further; the passes above it stay above it.
      EXPECT_NEAR(topLow, 0.5f, 0.002f);
      EXPECT_NEAR(floorLow, -10.0f, 0.002f);  // beside the part the cutter goes down to the box bottom
      EXPECT_NEAR(shown->boxMax.z, 12.0f, 0.002f);  // the safe height, 2 above the box top
    } else {
      // The mould is the design upside down: the deepest cut is the part's top, put back on it.
      EXPECT_NEAR(topHigh, 0.5f, 0.002f);
    }
  }
  // A program the command did not write is shown as its file says.
  std::ofstream(dir + "/other.nc") << "G00 X1 Y2 Z-3\r\n";
  h.dialogs.Expect(224).SetText(1301, dir + "/other").Ok();
  ShowNcPathCommand();
  CNcPathObject* last = nullptr;
  for (CSceneObject* o = g_objectListHead; o; o = o->next)
    if (auto* path = dynamic_cast<CNcPathObject*>(o)) last = path;
  ASSERT_NE(last, nullptr);
  last->Draw(0);
  EXPECT_FLOAT_EQ(last->boxMin.z, -3.0f);
  EXPECT_FLOAT_EQ(last->boxMin.x, 1.0f);
}

TEST_F(CommandTest, NcDialogRefusesZeroStepsScaleAndTipAnglesPast180) {
  for (auto [id, text] : {std::pair{1307, "0"}, {1311, "0"}, {1318, "0"}, {1319, "0"}, {1323, "181"}, {1310, "0.04"},
                          {1324, "0"}}) {
    SCOPED_TRACE(id);
    h.backend.messageBoxAnswers.push_back(kIdOk);  // the refusal's message
    bool stillOpen = false;
    h.dialogs.Expect(222).Select(1201, 2).SetText(id, text).Ok().Call([&](Dialog&) { stillOpen = true; }).Cancel();
    NcProgramCommand();
    EXPECT_TRUE(stillOpen);
  }
  // An offset radius of -0.5 is accepted; "mm -> inch" sets the scale.
  const std::string dir = testing_support::ScratchDirectory();
  h.dialogs.Expect(222).SetText(1317, "-0.5").SetText(1312, dir + "/part.txt").Click(1002).Ok();
  h.dialogs.Expect(223).Click(1004);
  NcProgramCommand();
  EXPECT_FLOAT_EQ(NcMachiningDialog().objectScale, 0.03937f);
  EXPECT_TRUE(std::filesystem::exists(dir + "/part.txt"));
  EXPECT_FLOAT_EQ(NcShowPathDialog().objectScale, 0.03937f);
  h.backend.messageBoxAnswers.push_back(kIdOk);
  h.dialogs.Expect(224).SetText(1302, "0").Ok().Cancel();
  ShowNcPathCommand();
}

TEST_F(CommandTest, AnNcFileThatCannotBeWrittenIsReported) {
  h.backend.messageBoxAnswers.push_back(kIdOk);
  h.dialogs.Expect(222).SetText(1312, "/nonexistent-folder/part").Ok();
  NcProgramCommand();
  ASSERT_EQ(h.backend.messageBoxTexts.size(), 1u);
  EXPECT_EQ(h.backend.messageBoxTexts[0], testing_support::CannotWriteTo("/nonexistent-folder/part.nc", ENOENT));
  h.backend.messageBoxAnswers.push_back(kIdOk);
  const std::string dir = testing_support::ScratchDirectory();
  h.dialogs.Expect(222).SetText(1312, dir + "/huge").SetText(1307, "0.00001").SetText(1308, "0.00001").Ok();
  NcProgramCommand();
  ASSERT_EQ(h.backend.messageBoxTexts.size(), 2u);
  EXPECT_EQ(h.backend.messageBoxTexts[1], "Not enough memory to perform operations!");
  EXPECT_FALSE(std::filesystem::exists(dir + "/huge.nc"));
}

// A program whose writes fail part way (a full disk) is reported, and the user's earlier program
// stays in its place whole, with no half file beside it.
TEST_F(CommandTest, AnNcFileWhoseWritesFailKeepsTheEarlierOne) {
  slc_test::AddBoxSolid(Vec3(-1, -1, -1), Vec3(1, 1, 0.5f));
  const std::string dir = testing_support::ScratchDirectory();
  const std::string earlier = "G90\r\nM02\r\n";
  WriteWholeFile(dir + "/part.nc", earlier);
  h.backend.messageBoxAnswers.push_back(kIdOk);
  h.dialogs.Expect(222).SetText(1312, dir + "/part").SetText(1307, "0.25").SetText(1308, "0.25").Ok();
  WithFileSizeLimit(1000, [] {
    NcProgramCommand();
    return 0;
  });
  ASSERT_EQ(h.backend.messageBoxTexts.size(), 1u);
  EXPECT_EQ(h.backend.messageBoxTexts[0], testing_support::CannotWriteTo(dir + "/part.nc", EFBIG));
  EXPECT_EQ(ReadWholeFile(dir + "/part.nc"), earlier);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"part.nc"});
}

// The feed rate has its own place in the NC Machining dialog: beside the tool diameter, inside the
// dialog and clear of every other control.
TEST_F(CommandTest, TheFeedRateSitsInTheDialogClearOfTheOtherControls) {
  const DialogTemplate& t = NcMachiningDialog().Template();
  for (int id : {1816, 1324}) {
    SCOPED_TRACE(id);
    const ControlTemplate* c = t.Find(id);
    ASSERT_NE(c, nullptr);
    EXPECT_LE(c->x + c->cx, t.cx);
    EXPECT_LE(c->y + c->cy, t.cy);
    for (const ControlTemplate& other : t.controls) {
      if (other.id == c->id || other.id == 1816 || other.id == 1324) continue;
      // A drop list's height includes its list, which opens over what lies below.
      const int otherHeight = other.kind == ControlKind::kComboDropList ? 14 : other.cy;
      const bool apart = c->x + c->cx <= other.x || other.x + other.cx <= c->x || c->y + c->cy <= other.y ||
                         other.y + otherHeight <= c->y;
      EXPECT_TRUE(apart) << "overlaps control " << other.id;
    }
  }
}
