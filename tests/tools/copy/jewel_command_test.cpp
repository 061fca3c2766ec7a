// Misc > Jewel run by its id in a design of the running program, the dialog answered by control id:
// the stone each cut makes, the round stone's diameter, the cut remembered between runs, OK without
// a cut, and the cuts' pictures.
#include "tools/copy/jewel_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "model/facet_object.h"
#include "model/gem_library.h"
#include "model/jewel_object.h"
#include "model/material_names.h"
#include "support/test_paths.h"
#include "tools/input/pick_tools.h"
#include "tools/tool_in_view.h"

namespace {

constexpr int kJewelCommand = 9030;
constexpr int kCountRoundJewel = 9031;
// The second dialog, which asks for the diameter and follows the Jewel dialog only when the round
// cut is chosen.
constexpr int kDiamondDialogId = 153;
constexpr int kDiamondValueId = 1301;

// As a vector of floats a point is compared exactly, coordinate by coordinate, and printed by the
// test library on a mismatch.
std::vector<float> Coords(Vec3 p) { return {p.x, p.y, p.z}; }

// Each test queues its dialog scripts before it runs the command, because the dialogs are answered
// from that queue while the command runs. The stones are then read from the scene's object list.
class JewelCommandTest : public ToolInViewTest {
 protected:
  void SetUp() override {
    ToolInViewTest::SetUp();
    SetGemLibraryPath(testing_support::TestSourceDirectory() + "/../data/gemlib");
    view = NewDesign();
    // A fatal failure here keeps the test body from running with a null view.
    ASSERT_NE(view, nullptr);
  }
  // Keeps the list's order, which the tests rely on: the stone of a later run stands after those
  // of earlier runs.
  std::vector<CSceneObject*> Objects() {
    std::vector<CSceneObject*> objects;
    for (CSceneObject* o = g_objectListHead; o; o = o->next) objects.push_back(o);
    return objects;
  }
  // The Jewel dialog with the cut at `item` clicked and OK.
  void ChooseCut(int item) { app->dialogs.Expect(kJewelDialogId).ItemClick(kJewelListId, item).Ok(); }
  COrvaView* view = nullptr;
};

TEST_F(JewelCommandTest, EachCutMakesItsStone) {
  // One row per cut: the list item clicked, then what the single new object must be. The scale is
  // the diagonal of a jewel's placement; for the round cut it is half the typed diameter, 2.5 / 2
  // = 1.25. The Taper row's gem and scale are not checked.
  struct Case {
    int item;
    int type;
    int gem;  // jewels only
    Vec3 scale;
    const char* material;
  } cases[] = {
      {0, kTypeJewel, kGemRound, Vec3(1.25f, 1.25f, 1.25f), "Diamond"},
      {1, kTypeJewel, kGemMarquise, Vec3(0.746f, 0.36f, 0.746f), "Diamond"},
      {2, kTypeJewel, kGemPear, Vec3(0.5f, 0.375f, 0.5f), "Diamond"},
      {3, kTypeJewel, kGemHeart, Vec3(0.538f, 0.564f, 0.538f), "Diamond"},
      {4, kTypeJewel, kGemSquare, Vec3(0.8f, 0.8f, 0.8f), "Diamond"},
      {5, kTypeJewel, kGemOctagon, Vec3(0.5f, 0.5f, 0.5f), "DiamSqr"},
      {6, kTypeJewel, kGemTriangle, Vec3(0.57471263f, 0.57471263f, 0.57471263f), "Diamond"},
      {7, kTypeFacet, 0, Vec3(1, 1, 1), "DiamSqr"},  // the library's taper stone itself, flagged
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.item);
    // Empties the scene between cuts, so that the count of one below speaks for this cut alone.
    ResetObjectList();
    ChooseCut(t.item);
    if (t.item == 0) app->dialogs.Expect(kDiamondDialogId).SetText(kDiamondValueId, "2.5").Ok();
    Command(kJewelCommand);
    // A script left in the queue would mean that an expected dialog never opened.
    EXPECT_TRUE(app->dialogs.scripts.empty());
    const std::vector<CSceneObject*> made = Objects();
    ASSERT_EQ(made.size(), 1u);
    CSceneObject* stone = made[0];
    EXPECT_EQ(stone->TypeCode(), t.type);
    EXPECT_EQ(stone->state, kStatePicked);
    EXPECT_STREQ(stone->materialName, t.material);
    if (t.type == kTypeJewel) {
      auto* jewel = static_cast<CJewelObject*>(stone);
      EXPECT_EQ(jewel->gemIndex, t.gem);
      // Starting from the identity also checks that the stone is neither turned nor moved: only
      // elements 0, 5 and 10 may differ from it.
      Matrix4 expected = kIdentityMatrix;
      expected[0] = t.scale.x;
      expected[5] = t.scale.y;
      expected[10] = t.scale.z;
      for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(jewel->placement[k], expected[k]) << k;
      EXPECT_EQ(jewel->jewelFlag, 0);
    } else {
      auto* mesh = static_cast<CFacetObject*>(stone);
      const auto* library = static_cast<const CFacetObject*>(GemStone(kGemTaper));
      ASSERT_NE(library, nullptr);
      // The stone must be an object of its own, not the library's, although its faces and points
      // match. Both pointers are cast to the common base for the comparison.
      EXPECT_NE(static_cast<const CSceneObject*>(mesh), static_cast<const CSceneObject*>(library));
      EXPECT_EQ(mesh->jewelFlag, 1);
      EXPECT_EQ(mesh->faceCount, library->faceCount);
      ASSERT_EQ(mesh->pointCount(), library->pointCount());
      for (int64_t k = 0; k < mesh->pointCount(); ++k)
        EXPECT_EQ(Coords(mesh->points[k]), Coords(library->points[k])) << k;
    }
    EXPECT_NE(dynamic_cast<CPickTool*>(GetTool(0)), nullptr);
  }
}

TEST_F(JewelCommandTest, TheRoundStoneIsCountedAtItsDiameterAndACancelledDiameterMakesNothing) {
  // A command tool runs; the Jewel command returns to picking before it asks for the diameter.
  MakeTool<LoggingTool>("command", &log, kToolCommand);
  // The cut is accepted but the diameter is refused, so the command is abandoned halfway: no
  // stone, yet the tool has already changed.
  ChooseCut(0);
  app->dialogs.Expect(kDiamondDialogId).Cancel();
  Command(kJewelCommand);
  EXPECT_TRUE(Objects().empty());
  EXPECT_NE(dynamic_cast<CPickTool*>(GetTool(0)), nullptr);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "command leaves commit with camera");

  ChooseCut(0);
  app->dialogs.Expect(kDiamondDialogId).SetText(kDiamondValueId, "2.5").Ok();
  Command(kJewelCommand);
  ASSERT_EQ(Objects().size(), 1u);
  // Drops earlier messages, so that the one counted below comes from the count command.
  shell->messages.clear();
  Command(kCountRoundJewel);
  ASSERT_EQ(shell->messages.size(), 1u);
  // The line holds the material, the diameter and the number of stones: the typed 2.5 comes back
  // as 2.50, not as the 1.25 of the placement.
  EXPECT_NE(shell->messages[0].find("Diamond\t\t    2.50\t\t  1\n"), std::string::npos) << shell->messages[0];
}

TEST_F(JewelCommandTest, TheNextRunSelectsTheCutChosenLastAndOkWithoutACutKeepsTheDialogOpen) {
  // Starts at -2, neither a row nor the -1 of an empty selection, so a callback that never ran
  // cannot pass for a reading.
  int selected = -2;
  // The steps run in the order written: the selection is read before the click on Heart changes
  // it.
  app->dialogs.Expect(kJewelDialogId)
      .Call([&](Dialog& d) { selected = d.GetCurSel(kJewelListId); })
      .ItemClick(kJewelListId, 3)
      .Ok();
  Command(kJewelCommand);
  EXPECT_EQ(selected, 0);  // Round at first
  ASSERT_EQ(Objects().size(), 1u);
  EXPECT_EQ(static_cast<CJewelObject*>(Objects()[0])->gemIndex, kGemHeart);

  std::vector<std::string> names;
  // Turns true only if the callback after OK runs and finds the dialog not ended; Cancel then
  // closes it.
  bool openAfterOk = false;
  app->dialogs.Expect(kJewelDialogId)
      .Call([&](Dialog& d) {
        selected = d.GetCurSel(kJewelListId);
        for (int i = 0; i < d.GetCount(kJewelListId); ++i) names.push_back(d.GetItemString(kJewelListId, i));
      })
      .Select(kJewelListId, -1)
      .Ok()
      .Call([&](Dialog& d) { openAfterOk = !d.Ended(); })
      .Cancel();
  Command(kJewelCommand);
  EXPECT_EQ(selected, 3);
  EXPECT_TRUE(openAfterOk);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Round", "Marquise", "Pear", "Heart", "Square", "Octagon", "Triangle", "Taper"}));
  EXPECT_EQ(Objects().size(), 1u);  // the cancelled run makes nothing

  // A double-click on a cut chooses it as OK does; Marquise is then remembered.
  app->dialogs.Expect(kJewelDialogId).DoubleClick(kJewelListId, 1);
  Command(kJewelCommand);
  // This run only reads the selection and cancels, so it adds no stone to the two counted below.
  app->dialogs.Expect(kJewelDialogId).Call([&](Dialog& d) { selected = d.GetCurSel(kJewelListId); }).Cancel();
  Command(kJewelCommand);
  EXPECT_EQ(selected, 1);
  ASSERT_EQ(Objects().size(), 2u);
  EXPECT_EQ(static_cast<CJewelObject*>(Objects()[1])->gemIndex, kGemMarquise);

  // The program's reset of the tools forgets the cut: Round again.
  ResetStateLayer(StateLayer::kTools);
  app->dialogs.Expect(kJewelDialogId).Call([&](Dialog& d) { selected = d.GetCurSel(kJewelListId); }).Cancel();
  Command(kJewelCommand);
  EXPECT_EQ(selected, 0);
}

// Eight distinct pictures of 50 x 50 that show more than paper, in the list's image list; without a
// library they are the cuts' outlines, distinct too.
TEST_F(JewelCommandTest, TheListShowsEightDistinctPicturesOfTheCuts) {
  // A fatal failure inside the lambda leaves only the lambda; the test itself goes on.
  auto check = [](const std::vector<Canvas>& pictures) {
    ASSERT_EQ(pictures.size(), 8u);
    std::set<std::vector<uint32_t>> distinct;
    for (const Canvas& p : pictures) {
      EXPECT_EQ(p.Width(), 50);
      EXPECT_EQ(p.Height(), 50);
      EXPECT_GT(p.CountPixels(0xC05010), 40u);
      // 50 x 50 is 2500 pixels, so the two colours together must fill the picture and no third one
      // may appear.
      EXPECT_EQ(p.CountPixels(0xFFFFFF) + p.CountPixels(0xC05010), 2500u);
      // Equal pictures collapse into one entry of the set, so a size of eight proves that no two
      // are alike.
      distinct.insert(std::vector<uint32_t>(p.Data(), p.Data() + 2500));
    }
    EXPECT_EQ(distinct.size(), 8u);
  };
  std::vector<Canvas> shown;
  // The pictures are copied out while the dialog is open, because the checks run after the command
  // has returned.
  app->dialogs.Expect(kJewelDialogId).Call([&](Dialog& d) { shown = d.Control(kJewelListId)->images; }).Cancel();
  Command(kJewelCommand);
  check(shown);

  // The dialog above may have loaded the library, so it is freed as well as its path changed;
  // stones still in memory could otherwise be drawn in place of the outlines.
  FreeGemLibrary(g_gemLibrary);
  SetGemLibraryPath(testing_support::ScratchDirectory() + "/no-gemlib");
  std::vector<Canvas> outlines;
  for (int i = 0; i < kJewelCutCount; ++i) outlines.push_back(DrawJewelCutPicture(i));
  check(outlines);
  // The drawn stone differs from its outline.
  EXPECT_FALSE(std::equal(shown[1].Data(), shown[1].Data() + 2500, outlines[1].Data()));
}

TEST_F(JewelCommandTest, WithoutTheLibrarysTaperStoneTaperMakesNothing) {
  // Replaces the path given in SetUp before any command has run in this test.
  SetGemLibraryPath(testing_support::ScratchDirectory() + "/no-gemlib");
  ChooseCut(kJewelTaperIndex);
  Command(kJewelCommand);
  EXPECT_TRUE(Objects().empty());
  // The used script shows that the dialog did open and Taper was chosen, so the empty scene is not
  // due to a command that never ran.
  EXPECT_TRUE(app->dialogs.scripts.empty());
}

}  // namespace
