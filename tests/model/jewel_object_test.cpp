#include <gtest/gtest.h>

#include "app/layer_table.h"

#include <cmath>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/jewel_count.h"
#include "model/object_list.h"
#include "model/record_stream.h"
#include "model/scene_model.h"
#include "tools/kit/current_view.h"
#include "view/view_camera.h"
#include "placed_test_support.h"

namespace {

class JewelTest : public ModelInViewTest<> {
 protected:
  void SetUp() override {
    StartModelTest();
    SetModelMatrix(kIdentityMatrix);
    ResetObjectList();
    LoadBuiltInUIStrings();
    ResetRecordingShellHost();
    ShowModel();
    folder = testing_support::ScratchDirectory();
    // No file at first: every test writes the library it needs.
    FreeGemLibrary(g_gemLibrary);
    SetGemLibraryPath(folder + "/no-gemlib");
  }
  void TearDown() override {
    CloseModel();
    ResetGemLibrary();
    ResetLayerTable();
    ResetUIStrings();
    FinishModelTest();
  }

  // Gems 0 and 1: two octahedra; gem 2 an invalid curve (no points); gem 3 a facet again.
  void WriteSmallLibrary() {
    CCurveObject* invalid = NewCurve({});
    WriteGemLibrary({NewOctahedron(), NewOctahedron(), invalid, NewOctahedron()}, folder);
  }

  std::string folder;
};

bool IsEmptyBox(const Vec3& min, const Vec3& max) { return min.x == 1e30f && max.x == -1e30f; }

TEST_F(JewelTest, JewelsWithoutAStoneDrawNothingAndHaveAnEmptyBox) {
  CJewelObject jewel;
  jewel.gemIndex = 0;
  Vec3 min, max;
  // No library file: nothing drawn, empty box, no message, and the library stays empty.
  EXPECT_EQ(CountPrimitives(jewel, 0), 0);
  jewel.GetBoundingBox(min, max, kIdentityMatrix);
  EXPECT_TRUE(IsEmptyBox(min, max));
  EXPECT_TRUE(ResetRecordingShellHost().messages.empty());
  EXPECT_EQ(g_gemLibrary.count, 0);

  // The library is tried again on the next use once the file is there.
  WriteSmallLibrary();
  EXPECT_GT(CountPrimitives(jewel, 0), 0);
  EXPECT_EQ(g_gemLibrary.count, 4);

  struct Case {
    int32_t gem;
    bool stone;
  } cases[] = {{0, true}, {1, true}, {2, false}, {3, true}, {4, false}, {25, false}, {-1, false}};
  for (const Case& c : cases) {
    jewel.gemIndex = c.gem;
    jewel.GetBoundingBox(min, max, kIdentityMatrix);
    EXPECT_EQ(!IsEmptyBox(min, max), c.stone) << c.gem;
    EXPECT_EQ(CountPrimitives(jewel, 0) > 0, c.stone) << c.gem;
    EXPECT_EQ(GemStone(c.gem) != nullptr, c.stone) << c.gem;
  }
  // The invalid stone keeps its slot, so gem 3 is still the fourth object of the file.
  EXPECT_NE(g_gemLibrary.gems[2], nullptr);
  EXPECT_EQ(g_gemLibrary.gems[3]->TypeCode(), kTypeFacet);
  EXPECT_EQ(static_cast<CFacetObject*>(g_gemLibrary.gems[3])->cvsHidden, 1);
}

TEST_F(JewelTest, TheStoneIsDrawnAndBoundInThePlacement) {
  WriteSmallLibrary();
  ObjectPtr owner(NewJewel(kGemRound, 1.25f, 1.25f, 1.25f));
  auto* jewel = static_cast<CJewelObject*>(owner.get());
  Matrix4 move = kIdentityMatrix;
  move[12] = 10;
  jewel->Transform(move, 1);
  Vec3 min, max;
  jewel->GetBoundingBox(min, max, kIdentityMatrix);
  EXPECT_FLOAT_EQ(min.x, 8.75f);
  EXPECT_FLOAT_EQ(max.x, 11.25f);
  EXPECT_FLOAT_EQ(max.z, 0.75f);
  std::vector<RecordedPrimitive> drawn;
  SetPrimitiveRecorder(&drawn);
  jewel->Draw(0);
  SetPrimitiveRecorder(nullptr);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(GetModelMatrix()[12], 0);  // the model matrix is put back
  ExpectStableRecord(*jewel);
}

TEST_F(JewelTest, GemFramesFollowJewelsThatAreStonesAgain) {
  // Gem 0 a plain stone; gem 1 a jewel of gem 0 scaled by 2; gem 2 a jewel of its own index.
  CJewelObject* twice = NewJewel(0, 2, 2, 2);
  CJewelObject* itself = NewJewel(2, 1, 1, 1);
  WriteGemLibrary({NewOctahedron(), twice, itself}, folder);

  ObjectPtr owner(NewJewel(1, 0.5f, 0.5f, 3));
  CSceneObject* cell = owner.get();
  Matrix4 frame;
  GetGemFrame(&cell, frame);
  EXPECT_EQ(cell, g_gemLibrary.gems[0]);
  EXPECT_FLOAT_EQ(frame[0], 1.0f);
  EXPECT_FLOAT_EQ(frame[10], 6.0f);

  // A plain object: the cell stays, the frame is the identity.
  ObjectPtr curve(NewCurve({Vec3(0, 0, 0)}));
  cell = curve.get();
  GetGemFrame(&cell, frame);
  EXPECT_EQ(cell, curve.get());
  EXPECT_FLOAT_EQ(frame[5], 1.0f);

  // A stone that points at itself ends: no stone, nothing drawn, an empty box.
  static_cast<CJewelObject*>(owner.get())->gemIndex = 2;
  cell = owner.get();
  GetGemFrame(&cell, frame);
  EXPECT_EQ(cell, nullptr);
  EXPECT_FLOAT_EQ(frame[10], 3.0f);  // the placements met on the way (the cycle's are the identity)
  EXPECT_EQ(CountPrimitives(*owner, 0), 0);
  Vec3 min, max;
  owner->GetBoundingBox(min, max, kIdentityMatrix);
  EXPECT_TRUE(IsEmptyBox(min, max));
}

TEST_F(JewelTest, LibrariesThatAreNotDocumentsStayEmpty) {
  for (const std::string& content : {std::string(), std::string("QUILLERNSIGN0100#"), std::string("NOT A GEM FILE..")}) {
    std::string path = folder + "/gemlib";
    {
      FILE* f = std::fopen(path.c_str(), "wb");
      std::fwrite(content.data(), 1, content.size(), f);
      std::fclose(f);
    }
    SetGemLibraryPath(path);
    FreeGemLibrary(g_gemLibrary);
    // The library loads on demand, perhaps while a document is read: that stream stays current.
    MemoryRecordStream reading;
    SetCurrentStream(&reading);
    EXPECT_EQ(GemStone(0), nullptr);
    EXPECT_EQ(GetCurrentStream(), &reading);
    SetCurrentStream(nullptr);
    EXPECT_EQ(g_gemLibrary.count, 0);
    EXPECT_EQ(g_gemLibrary.gems, nullptr);
  }
}

// ---- the count ----

CJewelObject* AddJewel(int32_t gem, float diameter, const char* material = kMaterialDiamond, int32_t state = 1) {
  CJewelObject* jewel = NewJewel(gem, diameter / 2, diameter / 2, diameter / 2, material);
  AddObject(jewel, 0);
  jewel->state = state;
  return jewel;
}

TEST_F(JewelTest, CountReportsRoundJewelsOfThreeDiametersGroupedByName) {
  WriteGemLibrary({NewOctahedron(), NewOctahedron(), NewOctahedron(), NewOctahedron(), NewOctahedron(),
                   NewOctahedron(), NewOctahedron()},
                  folder);
  AddJewel(kGemRound, 2.0f);
  AddJewel(kGemRound, 1.5f);
  AddJewel(kGemRoundAlternative, 1.5f);
  AddJewel(kGemRound, 2.5f, "Ruby");
  AddJewel(kGemRound, 1.5f, "Ruby");
  // Not counted: an oval, a marquise, a hidden one, one on a hidden layer, a deleted one.
  AddObject(NewJewel(kGemRound, 0.5f, 0.6f, 0.5f), 0)->state = 1;
  AddJewel(kGemMarquise, 1.5f);
  AddJewel(kGemRound, 1.5f, kMaterialDiamond, kStateHidden);
  AddJewel(kGemRound, 1.5f)->layer = 5;
  AddJewel(kGemRound, 1.5f, kMaterialDiamond, -1);
  // In a union every jewel counts; in a subtraction only the body.
  AddObject(NewGroup(kBooleanUnion, {NewJewel(kGemRound, 1, 1, 1), NewJewel(kGemRound, 0.75f, 0.75f, 0.75f)}, 0), 0);
  AddObject(NewGroup(kBooleanSubtraction,
                     {NewCurve({Vec3(0, 0, 0), Vec3(1, 0, 0)}), NewJewel(kGemRound, 3, 3, 3)}, 1),
            0);
  g_layerTable[5].visible = 0;

  RecordingShellHost& host = ResetRecordingShellHost();
  CountRoundJewelsCommand();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messageCaptions[0], "Counting number of round jewels");
  EXPECT_EQ(host.messages[0],
            "Jewel\t\tDiameter\t\tNumber\n\n"
            "Diamond\t\t    1.50\t\t  3\n"
            "Diamond\t\t    2.00\t\t  2\n"
            "Ruby\t\t    1.50\t\t  1\n"
            "Ruby\t\t    2.50\t\t  1\n");
}

TEST_F(JewelTest, CountWithoutRoundJewelsSaysSo) {
  AddJewel(kGemPear, 1.0f);
  RecordingShellHost& host = ResetRecordingShellHost();
  CountRoundJewels(0.01f, 1);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "No round jewel found!");
}

TEST_F(JewelTest, WithoutALibraryTheDiameterComesFromThePlacement) {
  // No gem file: the stones are missing, but the size of a round jewel is its placement's.
  AddJewel(kGemRound, 2.5f);
  RecordingShellHost& host = ResetRecordingShellHost();
  CountRoundJewels(0.01f, 1);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "Jewel\t\tDiameter\t\tNumber\n\nDiamond\t\t    2.50\t\t  1\n");
}

TEST_F(JewelTest, SortingAndGroupingOfHandMadeLists) {
  struct Entry {
    const char* name;
    float diameter;
  } entries[] = {{"Saphir", 3}, {"Diamond", 2}, {nullptr, 1}, {"Diamond", 1.5f}, {"Diamond", 2}, {"Amethyst", 9}};
  JewelCountRecord* head = nullptr;
  for (const Entry& e : entries) {
    JewelCountRecord* r = new JewelCountRecord();
    r->name = e.name;
    r->diameter = e.diameter;
    r->next = head;
    head = r;
  }
  SortJewelCountList(&head);
  std::vector<std::string> order;
  for (JewelCountRecord* r = head; r; r = r->next) {
    order.push_back(std::string(r->name ? r->name : "-") + " " + std::to_string(static_cast<int>(r->diameter * 10)));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"- 10", "Amethyst 90", "Diamond 15", "Diamond 20", "Diamond 20", "Saphir 30"}));
  EXPECT_EQ(BuildJewelCountReport(head),
            "Jewel\t\tDiameter\t\tNumber\n\n"
            "\t\t    1.00\t\t  1\n"
            "Amethyst\t\t    9.00\t\t  1\n"
            "Diamond\t\t    1.50\t\t  1\n"
            "Diamond\t\t    2.00\t\t  2\n"
            "Saphir\t\t    3.00\t\t  1\n");
  FreeJewelCountList(head);

  // A long report is never cut: 300 groups of a long name.
  std::string longName(40, 'x');
  head = nullptr;
  for (int i = 0; i < 300; ++i) {
    JewelCountRecord* r = new JewelCountRecord();
    r->name = longName.c_str();
    r->diameter = static_cast<float>(i);
    r->next = head;
    head = r;
  }
  SortJewelCountList(&head);
  std::string report = BuildJewelCountReport(head);
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 302);
  EXPECT_NE(report.find(longName + "\t\t  299.00\t\t  1\n"), std::string::npos);
  FreeJewelCountList(head);

  // Ovals and non-round gems give no record; a jewel scaled 1.0 by 1.2 is an oval.
  ObjectPtr oval(NewJewel(kGemRound, 0.5f, 0.6f, 0.5f));
  EXPECT_EQ(CollectRoundJewels(oval.get(), 0.01f, 1), nullptr);
  ObjectPtr union_(NewGroup(kBooleanUnion, {NewJewel(kGemRound, 1, 1, 1)}));
  EXPECT_EQ(CollectRoundJewels(union_.get(), 0.01f, 0), nullptr);  // without descend
  JewelCountRecord* inside = CollectRoundJewels(union_.get(), 0.01f, 1);
  ASSERT_NE(inside, nullptr);
  EXPECT_FLOAT_EQ(inside->diameter, 2.0f);
  FreeJewelCountList(inside);
}

}  // namespace
