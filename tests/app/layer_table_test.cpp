// The layer table: names and colours from and to the profile, and layer files (round trip with
// Latin-1 names, partial files, records cut short, indices outside the table).
#include "app/layer_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hotkey_test_files.h"
#include "model/record_stream.h"
#include "platform/profile.h"
#include "support/test_paths.h"

namespace {

// Indexed from 0 while the layer names count from 1, so "Layer 8" has the colour at index 7,
// 0x00AFAF.
constexpr uint32_t kBuiltInColours[kLayerCount] = {
    0xDF9F9F, 0x9FDF9F, 0x9FDFDF, 0x9F9FDF, 0xAFAFAF, 0xAF0000, 0x00AF00, 0x00AFAF, 0x0000AF, 0x7F7F7F,
    0xFF0000, 0x00FF00, 0x00FFFF, 0x0000FF, 0x3F3F3F, 0xFFFF00, 0x9FFF9F, 0x5FFFFF, 0xFF00FF, 0x000000,
};

// The layer tables are globals, so they are reset on both sides of a test and nothing leaks into
// the next one.
class LayerTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetLayerTable(); }
  void TearDown() override { ResetLayerTable(); }

  // The result lands in the working table g_layerTableEdit; the layers in force, g_layerTable, are
  // not what these tests look at after a read.
  static LayerFileResult Read(const std::vector<uint8_t>& bytes) {
    MemoryRecordStream in(bytes);
    return ReadLayerFile(in);
  }
  // A working table of known names and colours ("W0" .. "W19", colour i + 1).
  static void FillWorking() {
    for (int i = 0; i < kLayerCount; ++i) {
      // These names differ from both the built-in "Layer 1" and the "N3" style used in the files,
      // so a row shows whether a read touched it.
      g_layerTableEdit[i].name = "W" + std::to_string(i);
      g_layerTableEdit[i].colour = static_cast<uint32_t>(i + 1);
    }
  }
};

TEST_F(LayerTableTest, SwitchesOutsideTheTableAreOff) {
  EXPECT_EQ(IsLayerVisible(-1), 0);
  EXPECT_EQ(IsLayerVisible(20), 0);
  EXPECT_EQ(IsLayerEditable(20), 0);
  // Index 19 is the last one in the table, so this is the in-range side of the boundary that 20
  // fails.
  EXPECT_EQ(IsLayerEditable(19), 1);
  EXPECT_EQ(g_layerTable[3].name, "Layer") << "a record as constructed";
  EXPECT_EQ(g_layerTable[3].colour, 0u);
}

TEST_F(LayerTableTest, FreshProfileGivesTheBuiltInNamesAndColoursWhichComeBackAfterARestart) {
  MemoryProfile profile;
  LoadLayerSettings(profile);
  for (int i = 0; i < kLayerCount; ++i) {
    EXPECT_EQ(g_layerTable[i].name, "Layer " + std::to_string(i + 1));
    EXPECT_EQ(g_layerColors[i], kBuiltInColours[i]);
    EXPECT_EQ(g_layerTable[i].colour, g_layerColors[i]);
  }
  g_layerTable[7].name = "Prongs";
  // Only g_layerColors is changed, not the colour in g_layerTable[7], so the value found in the
  // profile shows which of the two is saved.
  g_layerColors[7] = 0x123456;
  g_layerTable[2].visible = 0;
  g_layerTable[2].editable = 0;
  SaveLayerSettings(profile);
  // The keys carry the zero-based index in three digits, so "Layer 20" is stored under 019.
  EXPECT_EQ(profile.GetInt("Config", "ColorUnPk007", -1), 0x123456);
  EXPECT_EQ(profile.GetString("Config", "LayerName007", ""), "Prongs");
  EXPECT_EQ(profile.GetString("Config", "LayerName019", ""), "Layer 20");
  // Twenty names and twenty colours make the 40 entries; a saved switch would add to them.
  EXPECT_EQ(profile.sections["Config"].size(), 40u) << "switches and the current layer are not kept";

  ResetLayerTable();  // the next run
  LoadLayerSettings(profile);
  EXPECT_EQ(g_layerTable[7].name, "Prongs");
  // After loading, the record's colour and g_layerColors agree again, although only the latter was
  // edited before the save.
  EXPECT_EQ(g_layerTable[7].colour, 0x123456u);
  EXPECT_EQ(g_layerColors[7], 0x123456u);
  EXPECT_EQ(g_layerTable[2].visible, 1);
  EXPECT_EQ(g_layerTable[2].editable, 1);
}

TEST_F(LayerTableTest, LayerFileRoundTripKeepsLatin1NamesAndLeavesTheSwitches) {
  FillWorking();
  // These are eleven UTF-8 bytes but eight characters, which is why the length in the file is 8.
  g_layerTableEdit[0].name = "Gr\xC3\xBCn \xC3\xA9t\xC3\xA9";  // "Grün été"
  g_layerTableEdit[1].name = "\xE2\x82\xAC sign";                // the euro sign has no Latin-1 byte
  g_layerTableEdit[2].name = "";
  MemoryRecordStream out;
  WriteLayerFile(out);
  const std::vector<uint8_t>& bytes = out.Bytes();
  ASSERT_GE(bytes.size(), 24u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 16), "OrvaniteLayer050");
  // Index 0, length 8, "Gr\xFCn \xE9t\xE9" as single bytes.
  EXPECT_EQ(bytes[24], 8);
  // The first record starts at byte 20 with a four-byte index and a four-byte length, so its name
  // begins at 28 and the third character is at 30.
  EXPECT_EQ(bytes[28 + 2], 0xFC);
  // The file closes with four 0xFF bytes where the index of a further record would stand.
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), std::vector<uint8_t>(4, 0xFF));

  for (int i = 0; i < kLayerCount; ++i) {
    // Wiping the record means names and colours can only come back from the file. The switches are
    // set after it, because the assignment overwrites the whole record.
    g_layerTableEdit[i] = LayerRecord();
    g_layerTableEdit[i].editable = i % 2;
    // The two patterns differ so that mixed-up switches would show: layer 3 gets editable 1 and
    // visible 0, layer 4 gets 0 and 1.
    g_layerTableEdit[i].visible = i % 3 != 0;
  }
  LayerFileResult r = Read(bytes);
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.applied, 20);
  EXPECT_FALSE(r.cutShort);
  EXPECT_EQ(g_layerTableEdit[0].name, "Gr\xC3\xBCn \xC3\xA9t\xC3\xA9");
  // The replacement is made once per character, so the three UTF-8 bytes of the euro sign give a
  // single question mark.
  EXPECT_EQ(g_layerTableEdit[1].name, "? sign");
  EXPECT_EQ(g_layerTableEdit[2].name, "");
  for (int i = 3; i < kLayerCount; ++i) {
    EXPECT_EQ(g_layerTableEdit[i].name, "W" + std::to_string(i));
    EXPECT_EQ(g_layerTableEdit[i].colour, static_cast<uint32_t>(i + 1));
    EXPECT_EQ(g_layerTableEdit[i].editable, i % 2);
    EXPECT_EQ(g_layerTableEdit[i].visible, i % 3 != 0 ? 1 : 0);
  }
}

TEST_F(LayerTableTest, PartialAndDamagedFiles) {
  // The expected counts separate records stored (applied) from records with an index outside the
  // table (skipped). A record cut short is in neither count and only sets cutShort.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool accepted;
    int applied;
    int skipped;
    bool cutShort;
    std::vector<int> changed;  // layers whose name became "N<index>"
  };
  // Removes the given number of bytes from the end. With no end mark in the file, two bytes come
  // off the last record's colour, and layer 4 must then keep "W4" although its name was complete.
  auto damaged = [](std::vector<uint8_t> b, size_t cut) {
    b.resize(b.size() - cut);
    return b;
  };
  // A whole record for layer 3 is followed by index 5 and a length of nearly 4 GB with only eight
  // bytes behind it. The read has to stop there, keeping layer 3 and leaving layer 5 alone.
  std::vector<uint8_t> hugeLength = layertest::File({{3, "N3", 1}}, false);
  hotkeytest::Put(hugeLength, 5, 4);
  hotkeytest::Put(hugeLength, 0xFFFFFFF0u, 4);
  hugeLength.insert(hugeLength.end(), {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});
  const Case cases[] = {
      {"only 3 and 7", layertest::File({{7, "N7", 77}, {3, "N3", 33}}), true, 2, 0, false, {3, 7}},
      {"no end mark", layertest::File({{3, "N3", 1}, {4, "N4", 2}}, false), true, 2, 0, false, {3, 4}},
      {"last record cut in its colour", damaged(layertest::File({{3, "N3", 1}, {4, "N4", 2}}, false), 2), true, 1,
       0, true, {3}},
      {"index 25 is passed over", layertest::File({{25, "N25", 1}, {6, "N6", 2}}), true, 1, 1, false, {6}},
      {"name length 0xFFFFFFF0", hugeLength, true, 1, 0, true, {3}},
      {"records after the end mark are not read",
       [] {
         auto b = layertest::File({{1, "N1", 1}});
         auto more = layertest::File({{2, "N2", 2}}, false);
         // The first 20 bytes of the second file are its header; without them a well-formed record
         // for layer 2 follows the end mark directly.
         b.insert(b.end(), more.begin() + 20, more.end());
         return b;
       }(),
       true, 1, 0, false, {1}},
      {"other magic", layertest::File({{3, "N3", 1}}, true, "OrvaniteLayer049"), false, 0, 0, false, {}},
      {"shorter than the magic", std::vector<uint8_t>{'O', 'r', 'v'}, false, 0, 0, false, {}},
  };
  for (const Case& c : cases) {
    // Refilled for each case, since the one before leaves its "N" names in the table.
    FillWorking();
    LayerFileResult r = Read(c.bytes);
    EXPECT_EQ(r.accepted, c.accepted) << c.what;
    EXPECT_EQ(r.applied, c.applied) << c.what;
    EXPECT_EQ(r.skipped, c.skipped) << c.what;
    EXPECT_EQ(r.cutShort, c.cutShort) << c.what;
    // Going through all layers catches a name written to the wrong row as well as one that is
    // missing.
    for (int i = 0; i < kLayerCount; ++i) {
      bool changed = std::find(c.changed.begin(), c.changed.end(), i) != c.changed.end();
      EXPECT_EQ(g_layerTableEdit[i].name, changed ? "N" + std::to_string(i) : "W" + std::to_string(i))
          << c.what << " layer " << i;
    }
  }
}

TEST_F(LayerTableTest, WholeFileWriteKeepsTheOldFileWhenItCannotBeWritten) {
  const std::string folder = testing_support::ScratchDirectory();
  FillWorking();
  EXPECT_TRUE(WriteLayerFile(folder + "/set.lyr"));
  EXPECT_FALSE(WriteLayerFile(folder + "/missing/set.lyr"));
  std::ifstream in(folder + "/set.lyr", std::ios::binary);
  std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  // The file on disk must hold the same bytes as the stream overload gives for the same working
  // table.
  MemoryRecordStream expected;
  WriteLayerFile(expected);
  EXPECT_EQ(bytes, expected.Bytes());
}

// The seed corpus of the layer file fuzz target.
TEST(LayerSeedCorpus, Written) {
  // This is a plain TEST without the fixture, so it resets the table itself, here and at the end.
  ResetLayerTable();
  MemoryProfile profile;
  LoadLayerSettings(profile);
  // WriteLayerFile writes the working table, so the loaded layers have to be copied there first.
  for (int i = 0; i < kLayerCount; ++i) g_layerTableEdit[i] = g_layerTable[i];
  g_layerTableEdit[4].name = "Gr\xC3\xBCn";
  MemoryRecordStream full;
  WriteLayerFile(full);
  layertest::WriteSeed("full.lyr", full.Bytes());
  layertest::WriteSeed("three_and_seven.lyr", layertest::File({{7, "Stones", 0xFF}, {3, "Band", 0xFF00}}));
  layertest::WriteSeed("no_end_mark.lyr", layertest::File({{0, "Metal", 1}}, false));
  layertest::WriteSeed("index_25.lyr", layertest::File({{25, "Nowhere", 1}, {2, "Two", 2}}));
  // A header with no records; index 1 and the oversized length are appended by hand and no name
  // bytes follow.
  std::vector<uint8_t> huge = layertest::File({}, false);
  hotkeytest::Put(huge, 1, 4);
  hotkeytest::Put(huge, 0xFFFFFFF0u, 4);
  layertest::WriteSeed("huge_length.lyr", huge);
  ResetLayerTable();
}

}  // namespace
