// The hotkey table: the key table and its two lookups, hotkey files (both magics, remapped ids, counts
// beyond the records), the default set written at start-up, the binding texts in the menus and the
// keys reaching the main frame as commands.
#include "app/hotkeys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/menus.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "hotkey_test_files.h"
#include "model/record_stream.h"
#include "platform/shell_paths.h"
#include "support/headless_app.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// Returns what was read even when the file is refused, so a test can check that a refused file
// leaves no records. The verdict goes to accepted only if the caller passed a pointer.
HotkeyFileRecords Read(const std::vector<uint8_t>& bytes, bool* accepted = nullptr) {
  MemoryRecordStream in(bytes);
  HotkeyFileRecords records;
  bool ok = ReadHotkeyRecords(in, records);
  if (accepted) *accepted = ok;
  return records;
}

// The active hotkeys and the UI strings are globals that outlive a test. They are reset before and
// after each test, so a table set by one test cannot decide what the next one sees.
class HotkeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetHotkeys();
    ResetUIStrings();
  }
  void TearDown() override {
    ResetHotkeys();
    ResetUIStrings();
  }
};

TEST_F(HotkeysTest, KeyTableNamesCodesAndPaddings) {
  struct Case {
    int index;
    const char* name;
    uint32_t code;
    const char* padding;
  };
  // The indexes sampled here are the ones stored in HotkeyEntry::key, so moving a row in the key
  // table changes the meaning of the numbers used throughout these tests. The padding shrinks as
  // the name gets wider: F9 has three tabs, F10 two and CapsLock none.
  const Case cases[] = {
      {0, "A", 65, "\t\t\t"},          {25, "Z", 90, "\t\t\t"},        {26, "1", 49, "\t\t\t"},
      {35, "0", 48, "\t\t\t"},         {36, "`", 0x60, "\t\t\t"},      {62, "|", 0x7C, "\t\t\t"},
      {67, "?", 0x3F, "\t\t\t"},       {68, "F1", 0x70, "\t\t\t"},     {76, "F9", 0x78, "\t\t\t"},
      {77, "F10", 0x79, "\t\t"},       {79, "F12", 0x7B, "\t\t"},      {80, "Space", 0x20, "\t"},
      {81, "Tab", 0x09, "\t\t"},       {82, "CapsLock", 0x14, ""},     {83, "BackSpace", 0x08, ""},
      {84, "Enter", 0x0D, "\t\t"},     {86, "Delete", 0x2E, "\t"},     {89, "PageUp", 0x21, "\t"},
      {90, "PageDown", 0x22, ""},      {93, "Up", 0x26, "\t\t\t"},     {94, "Down", 0x28, "\t\t"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(g_keyNames[c.index], c.name) << c.index;
    EXPECT_EQ(g_keyCodes[c.index], c.code) << c.index;
    EXPECT_STREQ(g_keyNamePadding[c.index], c.padding) << c.index;
  }
}

TEST_F(HotkeysTest, ReverseLookupReadsEachHalfAndLaterKeysWin) {
  struct Case {
    uint8_t flags;
    uint16_t code;
    uint16_t index;
  };
  // Bit 1 of the flags picks the half to search, because the same number can mean two keys: 0x2D
  // is "-" as a character but Insert as a virtual key. With the bit set, a named key beats a
  // character of the same code, so 0x21 gives PageUp at 89. A code that no named key has falls
  // back to the character, so 0x29 still gives ")". Without the bit, named keys are not found at
  // all.
  const Case cases[] = {
      {0, 0x2D, 37},     // "-" as a character
      {1, 0x2D, 85},     // Insert as a virtual key
      {1, 0x21, 89},     // PageUp, not "!"
      {1, 0x22, 90},     // PageDown
      {1, 0x23, 88},     // End
      {1, 0x24, 87},     // Home
      {1, 0x25, 91},     // Left
      {1, 0x26, 93},     // Up
      {1, 0x27, 92},     // Right
      {1, 0x28, 94},     // Down
      {1, 0x2E, 86},     // Delete
      {1, 0x7B, 79},     // F12, not "{"
      {0, 0x7B, 60},     // "{"
      {1, 0x29, 57},     // ")" stays: no named key has the code
      {1, 0x2A, 55},     // "*"
      {1, 0x2C, 44},     // ","
      {9, 0x41, 0},      // A with Ctrl
      {0, 0x33, 28},     // the character "3"
      {0, 0x70, kNoKey},  // F1's code is no character
      {0, 0x0D, kNoKey},  // nor Enter's
      {1, 0x0D, 84},
      {1, 0x1FF, kNoKey},
  };
  // The flags are cast to int because a uint8_t would be streamed as a character and the failure
  // message would be unreadable.
  for (const Case& c : cases) EXPECT_EQ(KeyIndexFromCode(c.flags, c.code), c.index) << int(c.flags) << " " << c.code;
}

TEST_F(HotkeysTest, KeyCodeRuleOnlyAddsTheVirtualKeyFlag) {
  struct Case {
    uint8_t flags;
    uint16_t index;
    uint8_t outFlags;
    uint16_t code;
  };
  // The Ctrl bit is 8, Shift 4 and the virtual-key bit 1. Index 27 is "2": alone it keeps flags 0,
  // with Ctrl it becomes 8 + 1 = 9. The "-" at index 37 stays at 8, since its code 0x2D with the
  // virtual-key bit would mean Insert. Shift with F1 gives 4 + 1 = 5.
  const Case cases[] = {
      {0, 27, 0, 50},                          // "2" alone: the character
      {kAccelControl, 27, 9, 50},              // with Ctrl: the virtual key
      {kAccelControl, 37, 8, 0x2D},            // "-" with Ctrl stays a character
      {0, 0, 1, 'A'},                          // letters are virtual keys
      {kAccelShift, 68, 5, 0x70},              // Shift+F1
      {0, 85, 1, 0x2D},                        // Insert
      {kAccelVirtualKey, 40, 1, 0x5D},         // a flag read from a file is kept
      {kAccelShift | kAccelControl, 36, 12, 0x60},
  };
  for (const Case& c : cases) {
    // Takes an entry that holds a table index and returns one that holds a key code. The command
    // must come through unchanged, hence the fixed 100.
    HotkeyEntry e = KeyCodeEntry(HotkeyEntry{c.flags, c.index, 100});
    EXPECT_EQ(e.flags, c.outFlags) << c.index;
    EXPECT_EQ(e.key, c.code) << c.index;
    EXPECT_EQ(e.command, 100);
  }
}

TEST_F(HotkeysTest, OldFilesHaveTheirCommandsRemappedFirstPairWins) {
  bool accepted = false;
  HotkeyFileRecords old = Read(hotkeytest::File(kOldHotkeyMagic, 3, {{1, 'Q', 2010}, {1, 'M', 4016}, {9, 0x26, 2785}}),
                               &accepted);
  ASSERT_TRUE(accepted);
  EXPECT_TRUE(old.oldMagic);
  // The size is asserted, not just expected, because the lines below index into the records.
  ASSERT_EQ(old.records.size(), 3u);
  EXPECT_EQ(old.records[0].command, 3100);
  EXPECT_EQ(old.records[1].command, 4005) << "4016 stands twice; the first pair wins";
  EXPECT_EQ(old.records[2].command, 4004);
  EXPECT_EQ(old.records[2].flags, 9);
  EXPECT_EQ(old.records[2].key, 0x26);

  // The same record as the first one above, now under the current magic: 2010 stays 2010 here but
  // became 3100 there. The magic alone decides whether ids are remapped.
  HotkeyFileRecords current = Read(hotkeytest::File(kHotkeyMagic, 1, {{1, 'Q', 2010}}));
  ASSERT_EQ(current.records.size(), 1u);
  EXPECT_EQ(current.records[0].command, 2010) << "only old files are remapped";
  // An id that is not in the remap table passes through unchanged, so ids that kept their number
  // need no pair.
  EXPECT_EQ(RemapOldCommand(9999), 9999);
  EXPECT_EQ(HotkeyRemapTable().size(), 194u);
}

TEST_F(HotkeysTest, CountsMagicsAndShortFiles) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool accepted;
    size_t records;
  };
  // The count in the file is only an upper limit: reading stops at the count or at the last whole
  // record, whichever comes first. A zero or negative count gives an accepted file without
  // records. Only a magic that is wrong or cut short refuses the file.
  const Case cases[] = {
      {"count 1000, 2 records", hotkeytest::File(kHotkeyMagic, 1000, {{1, 'A', 1}, {1, 'B', 2}}), true, 2},
      {"count 0", hotkeytest::File(kHotkeyMagic, 0, {{1, 'A', 1}}), true, 0},
      {"negative count", hotkeytest::File(kHotkeyMagic, -3, {{1, 'A', 1}}), true, 0},
      {"half a record", [] {
         // Two bytes of a second record follow the first. The count of 2 asks for it, but a
         // partial record is dropped and the file still counts as accepted.
         auto b = hotkeytest::File(kHotkeyMagic, 2, {{1, 'A', 1}});
         b.push_back(1);
         b.push_back('B');
         return b;
       }(), true, 1},
      {"other magic", hotkeytest::File("OrvaniteKey049", 1, {{1, 'A', 1}}), false, 0},
      {"magic only", std::vector<uint8_t>(kHotkeyMagic, kHotkeyMagic + 14), true, 0},
      {"shorter than the magic", std::vector<uint8_t>(kHotkeyMagic, kHotkeyMagic + 10), false, 0},
  };
  for (const Case& c : cases) {
    bool accepted = false;
    HotkeyFileRecords r = Read(c.bytes, &accepted);
    EXPECT_EQ(accepted, c.accepted) << c.what;
    EXPECT_EQ(r.records.size(), c.records) << c.what;
  }
}

TEST_F(HotkeysTest, WrittenRecordsSkipRowsWithoutKeyAndReadBack) {
  // These rows hold table indexes, not key codes. Writing has to translate them, and the third and
  // fourth rows check that characters stay characters.
  std::vector<HotkeyEntry> rows = {
      {kAccelControl | kAccelShift, 72, 57600},  // Ctrl+Shift+F5
      {0, kNoKey, 57601},                        // no binding
      {0, 28, 3200},                             // the character "3"
      {kAccelControl, 37, 3002},                 // Ctrl+"-"
  };
  MemoryRecordStream out;
  WriteHotkeyRecords(out, rows);
  // Index 72 is F5, four after F1 at 68, so its code is 0x70 + 4 = 0x74, and its flags are 8 + 4 +
  // 1 = 0x0D. The count is 3, not 4: it must leave out the row without a key, or a reader would
  // expect a record that is not there.
  EXPECT_EQ(out.Bytes(), hotkeytest::File(kHotkeyMagic, 3, {{0x0D, 0x74, 57600}, {0, 0x33, 3200}, {8, 0x2D, 3002}}));
  std::vector<HotkeyEntry> back = IndexedHotkeys(Read(out.Bytes()).records);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].key, 72);
  EXPECT_EQ(back[1].key, 28);
  EXPECT_EQ(back[2].key, 37);
  // The flags come back as Ctrl alone because "-" was written without the virtual-key bit. With
  // that bit the code 0x2D would have come back as Insert, index 85.
  EXPECT_EQ(back[2].flags, kAccelControl);

  MemoryRecordStream none;
  // With no bound row left, the output is still a well-formed file with count 0, not an empty one.
  WriteHotkeyRecords(none, std::vector<HotkeyEntry>{{0, kNoKey, 1}});
  EXPECT_EQ(none.Bytes(), hotkeytest::File(kHotkeyMagic, 0, {}));
}

TEST_F(HotkeysTest, BindingTexts) {
  // The active table is set directly and holds table indexes: 72 is F5, 22 is W and 13 is N.
  // Command 3101 is bound twice on purpose, to show which row the text is taken from.
  g_activeHotkeys = {{kAccelControl | kAccelShift | kAccelVirtualKey, 72, 57600},
                     {kAccelAlt | kAccelVirtualKey, 22, 3101},
                     {kAccelControl | kAccelVirtualKey, 13, 3101},
                     {0, kNoKey, 3102}};
  EXPECT_EQ(HotkeyText(57600), "Ctrl+Shift+F5");
  EXPECT_EQ(HotkeyText(3101), "W") << "the first binding; Alt is never shown";
  EXPECT_EQ(HotkeyText(3102), "");
  EXPECT_EQ(HotkeyText(1), "");
}

TEST_F(HotkeysTest, MenuTextsLoseOldBindingsAndGainNewOnes) {
  // Command 57616 gets a binding as well, so its unchanged menu text below shows that the item is
  // left out deliberately and not for want of a key.
  g_activeHotkeys = {{kAccelControl | kAccelVirtualKey, 13, 57600}, {kAccelVirtualKey, 22, 57616}};
  Menu bar;
  auto file = std::make_unique<Menu>();
  file->AppendItem(57600, "&New");
  file->AppendItem(57601, "&Open\tCtrl+O");
  file->AppendItem(57602, "\tstarts with a tab");
  file->AppendSeparator();
  file->AppendItem(57616, "&1 ring.ozd");
  auto sub = std::make_unique<Menu>();
  sub->AppendItem(57600, "New again\tX");
  file->AppendPopup(std::move(sub), "&More");
  bar.AppendPopup(std::move(file), "&File");
  AppendHotkeysToMenu(bar);
  // The popup was moved into the bar, so the local pointer file is empty by now and the menu has
  // to be reached through the bar.
  Menu& f = *bar.GetSubMenu(0);
  EXPECT_EQ(f.GetItemText(0), "&New\tCtrl+N");
  // Text from the tab on is cut off first, so Open, which has no active binding, loses its old
  // "Ctrl+O". A tab in the first position is not treated as the start of a binding.
  EXPECT_EQ(f.GetItemText(1), "&Open");
  EXPECT_EQ(f.GetItemText(2), "\tstarts with a tab");
  EXPECT_TRUE(f.IsSeparator(3));
  EXPECT_EQ(f.GetItemText(4), "&1 ring.ozd") << "the recent-file items are the framework's";
  EXPECT_EQ(f.GetItemText(5), "&More");
  // Popups inside popups are handled too, and the old "X" is replaced rather than followed by the
  // new text.
  EXPECT_EQ(f.GetSubMenu(5)->GetItemText(0), "New again\tCtrl+N");
  EXPECT_EQ(f.GetItemId(0), 57600);
}

// Start-up without a "hotkeys" file: the default set goes to the private temporary folder and is read
// from there; the program folder gets none. The menus built before show the bindings once start-up
// has refreshed them, and the keys reach the main frame as their commands.
TEST_F(HotkeysTest, StartUpWritesTheDefaultSetAndShowsIt) {
  HeadlessApp h;
  std::vector<int> commands;
  // Maps the whole id range to one recorder, so an unexpected command would show up in the list as
  // well.
  h.frame()->MapCommandRange(1, 65535, [&](int id) { commands.push_back(id); });
  MenuBuildInput input;
  input.programFolder = GetProgramDirectory();
  // The menus are built before the hotkeys are loaded, so the bindings checked below can only come
  // from the refresh in LoadAndShowHotkeys.
  BuildFrameMenus(*h.frame(), input);
  fs::remove(GetProgramDirectory() + "hotkeys");
  const std::string temp = PrivateTempDirectory() + "/hotkeys";
  // A copy left by an earlier run would make the checks below pass without anything having been
  // written.
  fs::remove(temp);

  LoadAndShowHotkeys();

  EXPECT_FALSE(fs::exists(GetProgramDirectory() + "hotkeys"));
  std::vector<uint8_t> written = hotkeytest::ReadFile(temp);
  // After the 14-byte magic 164 bytes remain, which fits a four-byte count and 32 records of five
  // bytes each.
  EXPECT_EQ(written.size(), 178u);
  EXPECT_EQ(written, std::vector<uint8_t>(DefaultHotkeyBlock().begin(), DefaultHotkeyBlock().end()));
  EXPECT_EQ(g_activeHotkeyCount, 32);
  EXPECT_EQ(h.frame()->Accelerators().Entries().size(), 32u);

  Menu* bar = h.frame()->GetMenuBar();
  Menu::Found fileNew = bar->FindCommand(57600);
  ASSERT_TRUE(fileNew);
  EXPECT_EQ(fileNew.menu->GetItemText(fileNew.pos), "&New\tCtrl+N");
  Menu::Found view3d = bar->FindCommand(3200);
  ASSERT_TRUE(view3d);
  EXPECT_EQ(view3d.menu->GetItemText(view3d.pos), "&3D view\t3");

  // Five inputs give four commands: '#' yields none. Its code 0x23 is also the virtual key End, so
  // characters and key presses must be matched separately.
  h.PostChar(h.frame(), '3');
  h.PostChar(h.frame(), '#');
  h.PostKeyDown(h.frame(), 'W');
  h.PostKeyDown(h.frame(), kVkDelete);
  h.PostKeyDown(h.frame(), 'Z', kModControl);
  // The inputs are only posted until here; the commands arrive while the loop runs.
  h.RunUntilIdle();
  EXPECT_EQ(commands, (std::vector<int>{3200, 3101, 2000, 57643}));
}

TEST_F(HotkeysTest, StartUpReadsTheProgramFolderFile) {
  HeadlessApp h;
  const std::string path = GetProgramDirectory() + "hotkeys";
  // Uses the old magic, so the ids are remapped on loading: 2010 becomes 3100 and 2888 becomes
  // 3200.
  hotkeytest::WriteFile(path, hotkeytest::File(kOldHotkeyMagic, 2, {{1, 'Q', 2010}, {0, '3', 2888}}));
  LoadHotkeys();
  ASSERT_EQ(g_activeHotkeyCount, 2);
  EXPECT_EQ(g_activeHotkeys[0].command, 3100);
  EXPECT_EQ(g_activeHotkeys[0].key, 16);  // Q
  EXPECT_EQ(g_activeHotkeys[1].command, 3200);
  EXPECT_EQ(g_activeHotkeys[1].key, 28);
  // The accelerator table takes the records as read (key codes).
  ASSERT_EQ(h.frame()->Accelerators().Entries().size(), 2u);
  // The same record is kept in two forms: index 28 in the active table for the menu texts, and the
  // character code '3' in the accelerators for matching input.
  EXPECT_EQ(h.frame()->Accelerators().Entries()[1].key, '3');

  // A file of another magic changes nothing; one with count 0 leaves no bindings, the old
  // accelerators staying in place.
  hotkeytest::WriteFile(path, hotkeytest::File("NotAHotkeyFile", 1, {{1, 'A', 1}}));
  LoadHotkeys();
  EXPECT_EQ(g_activeHotkeyCount, 2);
  hotkeytest::WriteFile(path, hotkeytest::File(kHotkeyMagic, 0, {}));
  LoadHotkeys();
  EXPECT_EQ(g_activeHotkeyCount, 0);
  EXPECT_EQ(HotkeyText(3100), "");
  // The file lies in the program folder, where a later load in this process would pick it up.
  fs::remove(path);
}

// A record whose key code names no key of the table still reaches the accelerators as read, but the
// menu cannot name it: it shows no lone "Ctrl+" and does not hide the command's next binding.
TEST_F(HotkeysTest, RecordsOfUnknownKeysShowNoBindingText) {
  HeadlessApp h;
  const std::string path = GetProgramDirectory() + "hotkeys";
  // Checks the premise of the test: if 0x07 ever got a row in the key table, the cases below would
  // no longer test an unknown key.
  ASSERT_EQ(KeyIndexFromCode(kAccelVirtualKey, 0x07), kNoKey);
  hotkeytest::WriteFile(path, hotkeytest::File(kHotkeyMagic, 3,
                                               {{kAccelVirtualKey | kAccelControl, 0x07, 3101},
                                                {kAccelVirtualKey, 'W', 3101},
                                                {kAccelVirtualKey | kAccelShift, 0x07, 3102}}));
  LoadHotkeys();
  EXPECT_EQ(h.frame()->Accelerators().Entries().size(), 3u);
  // The first record for 3101 has no nameable key and is passed over, so the text comes from the
  // second one. Command 3102 has only an unknown key and therefore shows nothing.
  EXPECT_EQ(HotkeyText(3101), "W");
  EXPECT_EQ(HotkeyText(3102), "");
  fs::remove(path);
}

// The seed corpus of the hotkey file fuzz target.
TEST(HotkeySeedCorpus, Written) {
  hotkeytest::WriteSeed("default.hky", std::vector<uint8_t>(DefaultHotkeyBlock().begin(), DefaultHotkeyBlock().end()));
  hotkeytest::WriteSeed("old_magic.hky",
                        hotkeytest::File(kOldHotkeyMagic, 3, {{1, 'Q', 2010}, {1, 'M', 4016}, {0, '-', 40037}}));
  hotkeytest::WriteSeed("count_beyond.hky", hotkeytest::File(kHotkeyMagic, 1000, {{1, 'A', 1}, {9, 0x74, 57600}}));
  hotkeytest::WriteSeed("count_zero.hky", hotkeytest::File(kHotkeyMagic, 0, {}));
  // 0x70 as a character and 0x1FF as a virtual key both have no row in the key table, so this seed
  // leads the fuzzer to the kNoKey path.
  hotkeytest::WriteSeed("unknown_codes.hky",
                        hotkeytest::File(kHotkeyMagic, 3, {{0, 0x70, 5}, {1, 0x1FF, 6}, {17, 0x7B, 7}}));
  hotkeytest::WriteSeed("wrong_magic.hky", hotkeytest::File("OrvaniteKey049", 1, {{1, 'A', 1}}));
}

}  // namespace
