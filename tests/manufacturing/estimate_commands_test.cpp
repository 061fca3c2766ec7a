// The estimate, ring size and diamond size commands with their dialogs and result boxes.
#include <gtest/gtest.h>

#include <string>

#include "command_support.h"
#include "manufacturing/estimate_commands.h"
#include "manufacturing/estimates.h"
#include "model/document_file.h"
#include "model/object_list.h"
#include "support/test_paths.h"
#include "model/facet_object.h"
#include "app/progress.h"
#include "slc_support.h"

using command_test::CommandTest;

TEST(EstimateTexts, MessagesDiamondsAndRingSizes) {
  // There is no fixture here to load the strings, so the test loads them itself and resets them at
  // the end.
  LoadBuiltInUIStrings();
  // SolidsVolume returns -1 for no solids or a cancel, and 0 when nothing was sampled; both give
  // an empty text, so no box needs to be shown.
  EXPECT_EQ(VolumeMessage(0), "");
  EXPECT_EQ(VolumeMessage(-1), "");
  EXPECT_EQ(VolumeMessage(1000), "Volume = 1000 cubic mm");
  // The number at the start of the item is the specific gravity: 100 cubic mm are 0.1 cubic cm,
  // and 0.1 * 16.477 = 1.6477 grams. In the next case 100 cubic cm * 10 = 1000 grams, which
  // switches the unit to kilograms.
  EXPECT_EQ(WeightMessage("16.477  [Gold(18K)]", 100), "Weight = 1.6477 grams");
  EXPECT_EQ(WeightMessage("10", 100000), "Weight = 1 kilograms");
  EXPECT_EQ(WeightMessage("no number", 100), "Weight = 0 grams");
  EXPECT_EQ(WeightMessage("19.3", 0), "");
  EXPECT_EQ(CenterOfGravityMessage(Vec3(0, 0, 0)),
            "Center of Gravity\n\n    X =     0.00\n    Y =     0.00\n    Z =     0.00");
  const struct {
    float value;
    int unit;
    float mm;
  } diamonds[] = {{1, 1, 6.5f}, {0.5f, 1, 5.16f}, {0.25f, 1, 4.09f}, {2, 1, 8.19f}, {0.01f, 1, 1.4f}, {3.3f, 0, 3.3f}};
  // With unit 1 the value is converted, 0.5 giving 5.16 mm; with unit 0 it is already a diameter
  // and comes back unchanged.
  for (const auto& d : diamonds) EXPECT_FLOAT_EQ(DiamondDiameter(d.value, d.unit), d.mm) << d.value;
  const struct {
    int country;
    const char* label;
    float diameter;
    size_t rows;
  } rings[] = {{0, "K", 16.0f, 26}, {1, " 7.0", 17.22f, 25}, {2, "52", 16.55f, 32}};
  // Labels are compared as whole strings, so the leading blank of " 7.0" counts. The ring size
  // dialog test picks rows by index, so inserting a row into a table would shift its choices.
  for (const auto& r : rings) {
    const auto& table = RingSizeTable(r.country);
    EXPECT_EQ(table.size(), r.rows);
    bool found = false;
    for (const RingSize& size : table)
      if (std::string(size.label) == r.label) {
        found = true;
        EXPECT_FLOAT_EQ(size.diameter, r.diameter);
      }
    EXPECT_TRUE(found) << r.label;
  }
  const std::vector<std::string> items = SpecificGravityItems();
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[0], "19.300  [Gold(24K)]");
  EXPECT_EQ(items[2], "16.477  [Gold(18K)]");
  EXPECT_EQ(items[5], "10.500  [Silver]");
  ResetUIStrings();
}

TEST_F(CommandTest, WeightReopensAtGoldAndVolumeAndCentreShowTheirBoxes) {
  slc_test::AddBoxSolid(Vec3(0, 0, 0), Vec3(10, 10, 1));
  // One answer for each box expected below: two weights, one volume and two centres. The cancelled
  // centre and the volume without solids use none.
  for (int k = 0; k < 5; ++k) h.backend.messageBoxAnswers.push_back(kIdOk);
  std::string shown;
  // The text is read before SetText replaces it, so shown holds what the dialog opened with. The
  // second opening must show gold again although silver was accepted in the first.
  h.dialogs.Expect(254).Call([&](Dialog& d) { shown = d.GetItemText(1201); }).SetText(1201, "10.500  [Silver]").Ok();
  WeightCommand();
  EXPECT_EQ(shown, "19.300  [Gold(24K)]");
  h.dialogs.Expect(254).Call([&](Dialog& d) { shown = d.GetItemText(1201); }).Ok();
  WeightCommand();
  EXPECT_EQ(shown, "19.300  [Gold(24K)]");
  VolumeCommand();
  CenterOfGravityCommand();
  ASSERT_EQ(h.backend.messageBoxTexts.size(), 4u);
  // The box holds 10 * 10 * 1 = 100 cubic mm, or 0.1 cubic cm, so silver weighs 0.1 * 10.5 = 1.05
  // grams and gold 1.93.
  EXPECT_EQ(h.backend.messageBoxTexts[0], "Weight = 1.05 grams");
  EXPECT_EQ(h.backend.messageBoxTexts[1], "Weight = 1.93 grams");
  EXPECT_EQ(h.backend.messageBoxTexts[2], "Volume = 100 cubic mm");
  // The middle of the box: the rays stand in the middle of their cells (at their starts it was 4.9x).
  EXPECT_EQ(h.backend.messageBoxTexts[3].rfind("Center of Gravity\n\n    X =     5.00", 0), 0u)
      << h.backend.messageBoxTexts[3];
  // A cancelled centre shows nothing; with no solids the zeros show.
  SetProgressCancelAtStep(2);
  CenterOfGravityCommand();
  EXPECT_EQ(h.backend.messageBoxTexts.size(), 4u);
  ResetObjectList();
  CenterOfGravityCommand();
  VolumeCommand();  // nothing for no solids
  ASSERT_EQ(h.backend.messageBoxTexts.size(), 5u);
  EXPECT_EQ(h.backend.messageBoxTexts[4], CenterOfGravityMessage(Vec3(0, 0, 0)));
}

// A specific gravity must be a number above 0 and finite: anything else brings the range message
// and the dialog stays; the list's items, with their names, are taken.
TEST_F(CommandTest, WeightRefusesASpecificGravityThatIsNoNumberOrNotAbove0) {
  slc_test::AddBoxSolid(Vec3(0, 0, 0), Vec3(10, 10, 1));
  // Besides plain non-numbers, the texts include one that overflows (1e400), a name without its
  // closing bracket and a number with a letter behind it: a valid start is not enough.
  for (const char* text : {"abc", "", "nan", "inf", "-1e308", "1e400", "0", "-2", "19.3 [Gold", "5x"}) {
    SCOPED_TRACE(text);
    h.backend.messageBoxTexts.clear();
    h.backend.messageBoxAnswers = {kIdOk};
    bool stillOpen = false;
    // The script goes on after the refused OK: it notes that the dialog has not ended, then
    // cancels it. The single message counted below therefore is the range message, with no weight
    // box after it.
    h.dialogs.Expect(254)
        .SetText(1201, text)
        .Ok()
        .Call([&](Dialog& d) { stillOpen = !d.Ended(); })
        .Cancel();
    WeightCommand();
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(h.backend.messageBoxTexts.size(), 1u);
    EXPECT_EQ(h.backend.messageBoxTexts[0], "Please enter a number between 0.001 and 1000.");
  }
  h.backend.messageBoxTexts.clear();
  h.backend.messageBoxAnswers = {kIdOk, kIdOk};
  // Blanks around the number are accepted.
  h.dialogs.Expect(254).SetText(1201, " 10.5 ").Ok();
  WeightCommand();
  h.dialogs.Expect(254).SetText(1201, "21.400  [Platinum]").Ok();
  WeightCommand();
  ASSERT_EQ(h.backend.messageBoxTexts.size(), 2u);
  EXPECT_EQ(h.backend.messageBoxTexts[0], "Weight = 1.05 grams");
  EXPECT_EQ(h.backend.messageBoxTexts[1], "Weight = 2.14 grams");
}

// The sample ring's 8 diamonds are stones, not gold: Weight weighs the ring as if they were deleted,
// while Volume and Center of Gravity still take in every solid.
TEST_F(CommandTest, WeightLeavesTheStonesOutWhileVolumeAndCentreCountThem) {
  OpenModel(model, testing_support::TestSourceDirectory() + "/../data/samples/ring.ozd");
  auto estimates = [&] {
    h.backend.messageBoxTexts.clear();
    for (int k = 0; k < 3; ++k) h.backend.messageBoxAnswers.push_back(kIdOk);
    // OK without any entry takes the gravity the dialog opens with, 24K gold, which the comparison
    // with WeightMessage below relies on.
    h.dialogs.Expect(254).Ok();
    WeightCommand();
    VolumeCommand();
    CenterOfGravityCommand();
    EXPECT_EQ(h.backend.messageBoxTexts.size(), 3u);
    return h.backend.messageBoxTexts;
  };
  const std::vector<std::string> withStones = estimates();
  int stones = 0;
  for (CSceneObject* o = g_objectListHead; o; o = o->next)
    if (IsJewelObject(o)) {
      // A negative state marks the object as deleted but leaves it linked, so the walk can
      // continue through o->next.
      o->state = -1;
      ++stones;
    }
  // Without any stones marked, the equal weights below would prove nothing.
  ASSERT_EQ(stones, 8);
  const std::vector<std::string> withoutStones = estimates();
  ASSERT_EQ(withStones.size(), 3u);
  ASSERT_EQ(withoutStones.size(), 3u);
  EXPECT_EQ(withStones[0], withoutStones[0]);
  // The volume is measured here after the stones were marked deleted, so it covers the metal
  // alone; the weight taken while they were still present must already match it.
  EXPECT_EQ(withStones[0], WeightMessage("19.300  [Gold(24K)]", SolidsVolume(0.05f, kEstimateVolume)));
  EXPECT_NE(withStones[1], withoutStones[1]);
  EXPECT_NE(withStones[2], withoutStones[2]);
}

TEST_F(CommandTest, RingSizeSetsTheCircleDiameterAndNeedsARowOfTheShownTable) {
  h.dialogs.Expect(152).Click(1502).ItemClick(1401, 12).Ok();  // United States 7.0
  EXPECT_TRUE(RingSizeCommand());
  EXPECT_FLOAT_EQ(g_circleDiameter, 17.22f);
  // Cleared so that the refused command below can be seen to leave the diameter alone.
  g_circleDiameter = 0;
  // The country change leaves no row chosen: no circle.
  h.dialogs.Expect(152).Click(1503).Ok();
  EXPECT_FALSE(RingSizeCommand());
  EXPECT_FLOAT_EQ(g_circleDiameter, 0.0f);
  // No country is clicked this time: row 14 is looked up in the table chosen in the previous
  // dialog, so the country is remembered even when the command returned false.
  h.dialogs.Expect(152).ItemClick(1401, 14).Ok();  // Europe 52, the country kept
  EXPECT_TRUE(RingSizeCommand());
  EXPECT_FLOAT_EQ(g_circleDiameter, 16.55f);
}

TEST_F(CommandTest, TheDiamondDialogKeepsItsValueAndUnit) {
  h.dialogs.Expect(153).SetText(1301, "0.5").Select(1201, 1).Ok();
  EXPECT_FLOAT_EQ(AskDiamondDiameter(), 5.16f);
  std::string value;
  // Accepted without entries. Getting 5.16 again shows that the unit was kept as well as the text,
  // since 0.5 under unit 0 would return 0.5. Cancel gives 0, which callers can tell from a real
  // diameter.
  h.dialogs.Expect(153).Call([&](Dialog& d) { value = d.GetItemText(1301); }).Ok();
  EXPECT_FLOAT_EQ(AskDiamondDiameter(), 5.16f);
  EXPECT_EQ(value, "0.5");
  h.dialogs.Expect(153).Cancel();
  EXPECT_EQ(AskDiamondDiameter(), 0.0f);
}

TEST_F(CommandTest, ExtendToSolidRunsWithTheDialogsVector) {
  std::vector<SceneTriangle> quad = {{{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0)}},
                                     {{Vec3(0, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)}}};
  CFacetObject* source = NewFacetObject(quad);
  AddObject(source, 1);
  h.dialogs.Expect(210).SetText(1304, "2").Ok();
  ExtendFacetCommand();
  CFacetObject* made = nullptr;
  for (CSceneObject* o = g_objectListHead; o; o = o->next)
    if (o != source && o->state == kStatePicked) made = static_cast<CFacetObject*>(o);
  ASSERT_NE(made, nullptr);
  // The source is only marked deleted, not freed, so its state and point count can still be read
  // here.
  EXPECT_LT(source->state, 0);
  EXPECT_EQ(made->pointCount(), 2 * source->pointCount());
  EXPECT_EQ(made->faceCount, 4);
  // The new object has twice the source's points. The index just past the source's count reaches
  // the first point of the second half, moved by the 2 entered in the dialog.
  EXPECT_FLOAT_EQ(made->points[source->pointCount()].z, 2.0f);
}
