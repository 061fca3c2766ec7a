// The Hotkeys dialog on the headless backend: the list of the menu bar's commands, Define and Remove,
// the file buttons, the text list, and what OK puts in force, in the menus and in "hotkeys".
#include "app/hotkeys_dialog.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/hotkeys.h"
#include "app/menus.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "hotkey_test_files.h"
#include "model/record_stream.h"
#include "support/headless_app.h"
#include "support/test_paths.h"
#include "support/write_failure.h"

namespace fs = std::filesystem;

namespace {

// Runs the hotkey list and its dialog by script and compares list lines, menu texts, bindings in
// force and file bytes. A test first sets up a menu bar, bindings and file answers, then queues
// what each dialog is to do, and only then calls HotkeysCommand, which opens the dialogs that use
// up that queue. Bindings live in global state and in the "hotkeys" file of the program folder, so
// the fixture clears both around each test. Keys are table indices in memory (N is 13) but
// virtual-key codes on disk.
const std::string kUnbound = std::string(9, '\t') + "|\t";

// Reads the list as it stands at the moment of the call, so it has to run inside a scripted Call,
// while the dialog is still open.
std::vector<std::string> ListLines(Dialog& d) {
  std::vector<std::string> lines;
  for (int i = 0; i < d.GetCount(kHotkeyListId); ++i) lines.push_back(d.GetItemString(kHotkeyListId, i));
  return lines;
}

// An id of 0 stands for a separator and its text is dropped, so 0 cannot be used here as a command
// id.
std::unique_ptr<Menu> Popup(std::vector<std::pair<int, std::string>> items) {
  auto menu = std::make_unique<Menu>();
  for (auto& [id, text] : items) {
    if (id == 0) menu->AppendSeparator();
    else menu->AppendItem(id, text);
  }
  return menu;
}

// The widths of the font the table was laid out for (a stop of 20 pixels: "Ctrl", " Shift" and "F10"
// between one and two stops, "Space" between two and three, "CapsLock" between three and four, one
// character under one), and fonts narrower and wider than it.
int DesignWidth(std::string_view text) {
  // Works a key name's width back from its padding tabs: with 2 tabs it is 20 * (3 - 2) + 5 = 25
  // pixels, with none 65. The extra 5 keeps a name from ending exactly on a stop, where a tab
  // would lead one column further.
  for (int key = 0; key < kKeyCount; ++key)
    if (text == g_keyNames[key]) return 20 * (3 - static_cast<int>(std::string_view(g_keyNamePadding[key]).size())) + 5;
  // Any other text, such as "Ctrl" or "File", counts as 25 pixels, just past the first stop; empty
  // text must be 0, or the gaps between tabs would push the columns apart.
  return text.empty() ? 0 : 25;
}

}  // namespace

// The list's columns: lines in the table's own form where the font fits it, and in any font the Ctrl,
// Shift and key texts and the rule "|" each start in one place on every line, for every key.
TEST(HotkeyListLineTest, TheColumnsStandInOnePlaceWhateverTheFont) {
  const int stop = 20;
  const HotkeyListColumns design = MeasureHotkeyListColumns(DesignWidth, stop);
  EXPECT_EQ(design.shift, 2);
  EXPECT_EQ(design.key, 5);
  EXPECT_EQ(design.rule, 9);
  const uint16_t f10 = 77, capsLock = 82;
  // In pixels: Ctrl ends at 25 and one tab leads to 40; Shift ends at 65 and two tabs lead to 100,
  // stop 5; F10 ends at 125 and three tabs lead to 180, stop 9, where the rule stands.
  EXPECT_EQ(HotkeyListLine({kAccelControl | kAccelShift, f10, 1}, "File", design, DesignWidth, stop),
            "Ctrl\t Shift\t\tF10\t\t\t|\tFile");
  // CapsLock is 65 wide and ends at 165, so a single tab reaches the rule at 180. The missing Ctrl
  // text is made up for by two leading tabs.
  EXPECT_EQ(HotkeyListLine({kAccelShift, capsLock, 1}, "File", design, DesignWidth, stop),
            "\t\t Shift\t\tCapsLock\t|\tFile");
  EXPECT_EQ(HotkeyListLine({0, kNoKey, 1}, "File", design, DesignWidth, stop), kUnbound + "File");

  const FontDescription listFont = TemplateFont(HotkeysDialogTemplate());
  const std::pair<const char*, TextWidthFn> fonts[] = {
      {"the table's", DesignWidth},
      {"narrow", [](std::string_view t) { return static_cast<int>(t.size()) * 3; }},
      {"wide", [](std::string_view t) { return static_cast<int>(t.size()) * 11; }},
      {"the list's", [&](std::string_view t) { return PlainTextWidth(t, listFont); }},
  };
  for (const auto& [name, width] : fonts) {
    const HotkeyListColumns columns = MeasureHotkeyListColumns(width, stop);
    for (int flags : {0, int{kAccelControl}, int{kAccelShift}, kAccelControl | kAccelShift}) {
      // Runs one past the last key on purpose: that extra turn tests the row without a key.
      for (int key = 0; key <= kKeyCount; ++key) {
        const HotkeyEntry row{static_cast<uint8_t>(flags), key < kKeyCount ? static_cast<uint16_t>(key) : kNoKey, 1};
        const std::string line = HotkeyListLine(row, "Edit", columns, width, stop);
        const TabbedLayout layout = LayOutTabbedText(line, {stop}, width);
        // Cuts the line at each tab and keeps the empty pieces between neighbouring tabs, so that
        // piece i belongs to layout.starts[i]. A line with n tabs gives n + 1 pieces.
        std::vector<std::string> pieces;
        size_t from = 0;
        for (size_t at; (at = line.find('\t', from)) != std::string::npos; from = at + 1)
          pieces.push_back(line.substr(from, at - from));
        pieces.push_back(line.substr(from));
        // Must stop the test on a mismatch, since startOf indexes the starts by piece number.
        ASSERT_EQ(pieces.size(), layout.starts.size());
        auto startOf = [&](std::string_view piece) {  // the last such piece: the rule, not the key "|"
          for (size_t i = pieces.size(); i-- > 0;)
            if (pieces[i] == piece) return layout.starts[i];
          return -1;
        };
        const std::string what = std::string(name) + " font: " + line;
        EXPECT_EQ(startOf("|"), columns.rule * stop) << what;
        EXPECT_EQ(startOf("Edit"), (columns.rule + 1) * stop) << what;
        if (flags & kAccelShift) {
          EXPECT_EQ(startOf(" Shift"), columns.shift * stop) << what;
        }
        // The "|" key is left out because startOf searches from the end and would return the
        // rule's position instead of the key's.
        if (key < kKeyCount && std::string_view(g_keyNames[key]) != "|") {
          EXPECT_EQ(startOf(g_keyNames[key]), columns.key * stop) << what;
        }
      }
    }
  }
}

namespace {

// Gives each test a headless frame with the program's menus, a recording shell host and no hotkey
// file. Tests that need exact list lines swap in a small bar with UseBar.
class HotkeysDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetHotkeys();
    ResetHotkeysDialog();
    ResetUIStrings();
    shell = &ResetRecordingShellHost();
    // Catches command ids from 1 to 65535 in one list, so a test can tell both that a key ran its
    // command and that it ran nothing else.
    h.frame()->MapCommandRange(1, 65535, [this](int id) { commands.push_back(id); });
    MenuBuildInput input;
    input.programFolder = GetProgramDirectory();
    BuildFrameMenus(*h.frame(), input);
    // A file left by an earlier run would be loaded in place of the bindings a test expects;
    // removing a file that isn't there is no error.
    fs::remove(HotkeysPath());
  }
  // The bindings, dialog state and strings are global, so they are reset here as well, for
  // whatever test follows in the same process.
  void TearDown() override {
    fs::remove(HotkeysPath());
    ResetHotkeys();
    ResetHotkeysDialog();
    ResetUIStrings();
    ResetRecordingShellHost();
  }
  // The name is joined on directly, which relies on the program directory ending in a separator.
  static std::string HotkeysPath() { return GetProgramDirectory() + "hotkeys"; }
  // A menu bar of our own in place of the built one.
  void UseBar(std::vector<std::pair<std::string, std::unique_ptr<Menu>>> popups) {
    auto bar = std::make_unique<Menu>();
    for (auto& [title, popup] : popups) bar->AppendPopup(std::move(popup), title);
    h.frame()->SetMenuBar(std::move(bar));
  }
  std::string ItemText(int id) {
    Menu::Found found = h.frame()->GetMenuBar()->FindCommand(id);
    return found ? found.menu->GetItemText(found.pos) : "<none>";
  }
  // Reads the file back through the program's own reader. A failed read is reported but does not
  // stop the test, so callers check the number of records before they index them.
  HotkeyFileRecords FileOnDisk() {
    MemoryRecordStream in(hotkeytest::ReadFile(HotkeysPath()));
    HotkeyFileRecords read;
    EXPECT_TRUE(ReadHotkeyRecords(in, read));
    return read;
  }

  HeadlessApp h;
  // Points to the host that ResetRecordingShellHost returned in SetUp; the fixture does not own
  // it.
  RecordingShellHost* shell = nullptr;
  std::vector<int> commands;
};

TEST(CleanMenuLabel, MarksGroupsAndBindingsGo) {
  // A complete group goes as a whole, so "A(&B)C" gives "AC", but an unclosed one loses only its
  // mark: "Ends in (&x" gives "Ends in (x". A doubled "&&" leaves one "&", and everything from a
  // tab on is cut.
  const std::pair<const char*, const char*> cases[] = {
      {"&File", "File"},        {"Open(&O)", "Open"},      {"Save\tCtrl+S", "Save"},
      {"Cut&&Paste", "Cut&Paste"}, {"A(&B)C", "AC"},       {"(&F)", ""},
      {"Ends in (&", "Ends in ("}, {"Ends in (&x", "Ends in (x"}, {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(CleanMenuLabel(in), out) << in;
  // A label that ends in "(&" is read only up to its end, whatever follows it in memory.
  EXPECT_EQ(CleanMenuLabel(std::string_view("Open(&X)", 6)), "Open(");
}

TEST_F(HotkeysDialogTest, DefineOnNewThenOkPutsTheBindingInForceInTheMenuAndOnDisk) {
  // SetUp removed the hotkey file, so this puts the built-in bindings in force, Ctrl+N for File >
  // New among them.
  LoadAndShowHotkeys();
  ASSERT_EQ(ItemText(57600), "&New\tCtrl+N");
  std::vector<std::string> seen;
  h.dialogs.Expect(kHotkeysDialogId)
      .Call([&](Dialog& d) {
        seen = ListLines(d);
        EXPECT_EQ(d.Caption(), "Hotkeys");
        EXPECT_EQ(d.GetItemText(kHotkeyCommandsCaptionId), "Commands");
        EXPECT_EQ(d.GetItemText(kSaveHotkeysAsTextId), "Save Hotkeys As Text File");
        EXPECT_EQ(d.GetCurSel(kHotkeyListId), 0);
      })
      .Click(kDefineHotkeyId)  // line 0 is selected: File > New
      .Ok();
  // Queued second because it answers the dialog that the Define click opens while the list dialog
  // is still up.
  h.dialogs.Expect(kHotkeyDialogId)
      .Call([&](Dialog& d) {
        EXPECT_EQ(d.GetCount(kHotkeyKeyComboId), kKeyCount);
        // The letters open the key table, A at 0, so N is at 13.
        EXPECT_EQ(d.GetCurSel(kHotkeyKeyComboId), 13) << "N";
        EXPECT_EQ(d.IsChecked(kHotkeyCtrlId), 1);
      })
      .Check(kHotkeyShiftId, 1)
      .Select(kHotkeyKeyComboId, 72)  // F5
      .Ok();
  HotkeysCommand();
  ASSERT_FALSE(seen.empty());
  // With no Shift text, Ctrl needs four tabs to reach the key column at stop 5, and N four more to
  // reach the rule at stop 9.
  EXPECT_EQ(seen[0], "Ctrl\t\t\t\tN\t\t\t\t|\tFile - \tNew");
  // Room for every item; popups get no line of their own.
  EXPECT_LT(static_cast<int>(seen.size()), CountMenuCommands(*h.frame()->GetMenuBar()));

  EXPECT_EQ(ItemText(57600), "&New\tCtrl+Shift+F5");
  EXPECT_EQ(HotkeyText(57600), "Ctrl+Shift+F5");
  HotkeyFileRecords disk = FileOnDisk();
  ASSERT_FALSE(disk.records.empty());
  // 0x0D is 8 for Ctrl, 4 for Shift and 1 for a virtual key.
  EXPECT_EQ(disk.records[0].flags, 0x0D);
  // F5 is index 72 in the dialog's combo box but is stored as its virtual-key code, 0x70 + 4.
  EXPECT_EQ(disk.records[0].key, 0x74);
  EXPECT_EQ(disk.records[0].command, 57600);
  EXPECT_EQ(disk.count, static_cast<int32_t>(disk.records.size()));
  EXPECT_NE(std::find(shell->statusTexts.begin(), shell->statusTexts.end(), GetUIString(10040)),
            shell->statusTexts.end())
      << "back to the Pick tool";

  // Posts both the new and the old combination. A single 57600 in the list shows that
  // Ctrl+Shift+F5 runs the command and that Ctrl+N no longer does.
  h.PostKeyDown(h.frame(), kVkF1 + 4, kModControl | kModShift);
  h.PostKeyDown(h.frame(), 'N', kModControl);
  h.RunUntilIdle();
  EXPECT_EQ(commands, std::vector<int>{57600});
}

TEST_F(HotkeysDialogTest, RemovingEveryBindingTakesThemOutOfForceOutOfTheMenusAndOffTheDisk) {
  std::vector<std::pair<std::string, std::unique_ptr<Menu>>> popups;
  popups.emplace_back("&File", Popup({{57600, "&New"}, {57601, "&Open"}}));
  UseBar(std::move(popups));
  hotkeytest::WriteFile(HotkeysPath(), hotkeytest::File(kHotkeyMagic, 2, {{9, 'N', 57600}, {9, 'O', 57601}}));
  LoadAndShowHotkeys();
  ASSERT_EQ(ItemText(57601), "&Open\tCtrl+O");
  h.dialogs.Expect(kHotkeysDialogId)
      .Click(kRemoveHotkeyId)
      .Select(kHotkeyListId, 1)
      .Click(kRemoveHotkeyId)
      .Call([&](Dialog& d) {
        EXPECT_EQ(d.GetItemString(kHotkeyListId, 0), kUnbound + "File - \tNew");
        // Compares just the first 11 characters, the nine tabs, the rule and a tab, because the
        // number of tabs before "Open" depends on the font.
        EXPECT_EQ(d.GetItemString(kHotkeyListId, 1).substr(0, 11), kUnbound);
        EXPECT_EQ(d.GetCurSel(kHotkeyListId), 1);
      })
      .Ok();
  HotkeysCommand();
  EXPECT_EQ(g_activeHotkeyCount, 0);
  EXPECT_TRUE(h.frame()->Accelerators().Empty());
  EXPECT_EQ(ItemText(57600), "&New");
  EXPECT_EQ(ItemText(57601), "&Open");
  // With no bindings left the file is still written, as the 14 magic characters and a count of 0,
  // 18 bytes in all.
  EXPECT_EQ(hotkeytest::ReadFile(HotkeysPath()), hotkeytest::File(kHotkeyMagic, 0, {}));
  EXPECT_TRUE(shell->statusTexts.empty()) << "no binding in force: the tool stays";
  h.PostKeyDown(h.frame(), 'N', kModControl);
  h.RunUntilIdle();
  EXPECT_TRUE(commands.empty());
}

TEST_F(HotkeysDialogTest, CommandsInTwoMenusAndAMenuStartingWithASeparator) {
  std::vector<std::pair<std::string, std::unique_ptr<Menu>>> popups;
  popups.emplace_back("&File", Popup({{57600, "&New"}, {57601, "&Open"}}));
  popups.emplace_back("&Tools", Popup({{0, ""}, {3101, "&Wire"}, {57600, "N&ew again\tCtrl+N"}}));
  UseBar(std::move(popups));
  // A binding of a command that has no line this run (Slicing's 9130 is not on this bar).
  SetActiveHotkeys({{kAccelControl, 13, 57600}, {kAccelShift, 5, 9130}});
  std::vector<std::string> lines;
  std::string fontTabs;
  h.dialogs.Expect(kHotkeysDialogId)
      .Call([&](Dialog& d) {
        lines = ListLines(d);
        // Ten horizontal dialog units in pixels, the distance between the list's tab stops.
        const int w = (DefaultDialogBaseUnits().x * 10) / 4;
        // The tabs that bring an untitled line's label under the one after "File - ": a width of
        // 60 pixels with stops every 20 would give three.
        fontTabs = std::string(static_cast<size_t>(TabbedTextWidth("File - \t", w, d.ControlFont(kHotkeyListId)) / w),
                               '\t');
      })
      .Ok();
  HotkeysCommand();
  const std::string ctrlN = "Ctrl\t\t\t\tN\t\t\t\t|\t";
  // Under File only the first line carries the menu's title, while in the menu that starts with a
  // separator both Wire and New again carry theirs. The label's own "Ctrl+N" is cut off, and the
  // key columns come from the binding.
  EXPECT_EQ(lines, (std::vector<std::string>{ctrlN + "File - \tNew", kUnbound + fontTabs + "Open",
                                             kUnbound + "Tools - \tWire", ctrlN + "Tools - \tNew again"}));
  EXPECT_FALSE(fontTabs.empty());
  ASSERT_EQ(g_activeHotkeyCount, 3);
  EXPECT_EQ(g_activeHotkeys[0].command, 57600);
  EXPECT_EQ(g_activeHotkeys[1].command, 57600) << "both rows of the command";
  EXPECT_EQ(g_activeHotkeys[2].command, 9130) << "carried over, after the rows";
  HotkeyFileRecords disk = FileOnDisk();
  ASSERT_EQ(disk.records.size(), 3u);
  EXPECT_EQ(disk.records[2].command, 9130);
  // In memory the flags were Shift alone; writing adds the virtual-key bit and turns key index 5
  // into 'F'.
  EXPECT_EQ(disk.records[2].flags, kAccelShift | kAccelVirtualKey);
  EXPECT_EQ(disk.records[2].key, 'F');
}

// A record of the hotkey file whose code names no key of the table comes first for its command: the
// line shows the command's real binding, and OK keeps it in force and on disk.
TEST_F(HotkeysDialogTest, ARecordOfAnUnknownKeyDoesNotHideTheBindingBehindIt) {
  std::vector<std::pair<std::string, std::unique_ptr<Menu>>> popups;
  popups.emplace_back("&File", Popup({{57600, "&New"}}));
  UseBar(std::move(popups));
  hotkeytest::WriteFile(HotkeysPath(), hotkeytest::File(kHotkeyMagic, 2, {{9, 0x07, 57600}, {9, 'N', 57600}}));
  LoadAndShowHotkeys();
  std::vector<std::string> lines;
  h.dialogs.Expect(kHotkeysDialogId).Call([&](Dialog& d) { lines = ListLines(d); }).Ok();
  HotkeysCommand();
  EXPECT_EQ(lines, (std::vector<std::string>{"Ctrl\t\t\t\tN\t\t\t\t|\tFile - \tNew"}));
  // Two records were read, but the one with code 0x07 is gone after OK, both here and in the file.
  ASSERT_EQ(g_activeHotkeyCount, 1);
  EXPECT_EQ(g_activeHotkeys[0].key, 13);  // N
  EXPECT_EQ(FileOnDisk().records.size(), 1u);
  EXPECT_EQ(ItemText(57600), "&New\tCtrl+N");
}

TEST_F(HotkeysDialogTest, AKeyWithABarInItsColumnLeavesThePathWhole) {
  std::vector<std::pair<std::string, std::unique_ptr<Menu>>> popups;
  popups.emplace_back("&File", Popup({{57600, "&New"}}));
  UseBar(std::move(popups));
  std::vector<std::string> lines;
  // Both Define clicks act on the same line and use the two key dialogs below in the order they
  // were queued.
  h.dialogs.Expect(kHotkeysDialogId)
      .Click(kDefineHotkeyId)
      .Click(kDefineHotkeyId)
      .Call([&](Dialog& d) { lines = ListLines(d); })
      .Click(kRemoveHotkeyId)
      .Call([&](Dialog& d) { lines.push_back(d.GetItemString(kHotkeyListId, 0)); })
      .Cancel();
  h.dialogs.Expect(kHotkeyDialogId).Select(kHotkeyKeyComboId, 62).Ok();  // "|"
  h.dialogs.Expect(kHotkeyDialogId).Check(kHotkeyCtrlId, 1).Ok();         // keeps "|", adds Ctrl
  HotkeysCommand();
  // The first bar is the key and the second the rule. Taking the first for the rule would drag
  // part of the columns into the path, which the line after Remove would show.
  EXPECT_EQ(lines, (std::vector<std::string>{"Ctrl\t\t\t\t|\t\t\t\t|\tFile - \tNew", kUnbound + "File - \tNew"}));
  EXPECT_EQ(g_activeHotkeyCount, 0) << "Cancel puts nothing in force";
}

TEST_F(HotkeysDialogTest, LoadAndSaveHotkeyFiles) {
  std::vector<std::pair<std::string, std::unique_ptr<Menu>>> popups;
  popups.emplace_back("&View", Popup({{3100, "&Quick"}, {3101, "&Normal"}}));
  UseBar(std::move(popups));
  SetActiveHotkeys({{0, 22, 3101}});
  const std::string folder = testing_support::ScratchDirectory() + "/";
  // Under the old magic, command 2010 turns up as 3100, Quick. The record for 5555 matches no line
  // and is not in the file saved afterwards.
  hotkeytest::WriteFile(folder + "old.hky", hotkeytest::File(kOldHotkeyMagic, 2, {{1, 'Q', 2010}, {1, 'X', 5555}}));
  hotkeytest::WriteFile(folder + "none.hky", hotkeytest::File(kHotkeyMagic, 0, {}));
  // The magic here has to be at least 14 characters long, as File copies exactly that many.
  hotkeytest::WriteFile(folder + "bad.hky", hotkeytest::File("NotAHotkeyFile", 0, {}));
  // One answer for each file dialog, in the order of the clicks: load old, save, load missing,
  // load bad, load none, then a cancelled load.
  shell->fileAnswers = {{folder + "old.hky", 1}, {folder + "saved.hky", 2}, {folder + "missing.hky", 2},
                        {folder + "bad.hky", 1}, {folder + "none.hky", 1}, {std::nullopt, 1}};
  std::vector<std::string> afterOld;
  std::vector<std::string> afterNone;
  h.dialogs.Expect(kHotkeysDialogId)
      .Click(kLoadHotkeyFileId)
      .Call([&](Dialog& d) { afterOld = ListLines(d); })
      .Click(kSaveHotkeyFileId)
      .Click(kLoadHotkeyFileId)
      .Click(kLoadHotkeyFileId)
      .Click(kLoadHotkeyFileId)
      .Call([&](Dialog& d) { afterNone = ListLines(d); })
      .Click(kLoadHotkeyFileId)  // cancelled
      .Cancel();
  HotkeysCommand();
  // Stops the test if a line is missing, because both lists are indexed below.
  ASSERT_EQ(afterOld.size(), 2u);
  ASSERT_EQ(afterNone.size(), 2u);
  // Q without modifiers sits after five tabs, at the key column. Normal had W in force, but the
  // loaded file replaces the dialog's bindings, so its line is unbound; only its first 11
  // characters are really tested, since the rest is taken from the line itself.
  EXPECT_EQ(afterOld, (std::vector<std::string>{"\t\t\t\t\tQ\t\t\t\t|\tView - \tQuick",
                                                 kUnbound + afterOld[1].substr(11)}));
  // Saved under the current magic with the new command id, in 14 + 4 + 5 = 23 bytes.
  EXPECT_EQ(hotkeytest::ReadFile(folder + "saved.hky"), hotkeytest::File(kHotkeyMagic, 1, {{1, 'Q', 3100}}));
  EXPECT_EQ(shell->messages, (std::vector<std::string>{"Cannot open file!", "Invalid file format!"}));
  // A file with no records is valid and clears the list, so Q is gone from Quick too.
  EXPECT_EQ(afterNone[0].substr(0, 11), kUnbound);
  EXPECT_EQ(afterNone[1].substr(0, 11), kUnbound);
  ASSERT_EQ(shell->fileDialogFilters.size(), 6u);
  EXPECT_EQ(shell->fileDialogFilters[0], "Orvanite Hotkey Files (*.hky)|*.hky|All Files (*.*)|*.*|");
  EXPECT_EQ(shell->fileDialogFilters[1], "Orvanite Hotkeys File (*.hky)|*.hky|All Files (*.*)|*.*|");
  EXPECT_EQ(g_activeHotkeyCount, 1) << "Cancel keeps the bindings in force";
  EXPECT_EQ(g_activeHotkeys[0].command, 3101);
}

TEST_F(HotkeysDialogTest, TextListOfTheEditMenuByteForByte) {
  std::vector<std::pair<std::string, std::unique_ptr<Menu>>> popups;
  // The last label is UTF-8 with an accented e and a euro sign, to show how the text file converts
  // them.
  popups.emplace_back("&Edit", Popup({{57643, "&Undo"}, {57644, "&Redo"}, {2000, "D\xC3\xA9l\xE2\x82\xAC"}}));
  UseBar(std::move(popups));
  SetActiveHotkeys({{kAccelControl, 25, 57643}, {kAccelControl | kAccelShift, 86, 2000}});
  const std::string path = testing_support::ScratchDirectory() + "/list";
  shell->fileAnswers = {{path, 1}};
  h.dialogs.Expect(kHotkeysDialogId).Click(kSaveHotkeysAsTextId).Cancel();
  HotkeysCommand();
  // The text list has fixed tabs, not the list box's measured ones, so an unbound line starts with
  // four tabs. The accented e becomes the single byte E9, and the euro sign, which has no Latin-1
  // code, becomes "?".
  const std::string expected =
      "Orvanite Hotkey List\r\n====================\r\n\r\n"
      "Ctrl\t\tZ\t\t|\tEdit - \tUndo\r\n"
      "\t\t\t\t|\t\t\tRedo\r\n"
      "Ctrl\t Shift\tDelete\t\t|\t\t\tD\xE9l?\r\n";
  // The chosen name had no extension, so ".txt" was added to it.
  std::vector<uint8_t> bytes = hotkeytest::ReadFile(path + ".txt");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

TEST_F(HotkeysDialogTest, AFailedWriteOfHotkeysAtOkIsReported) {
  std::vector<std::pair<std::string, std::unique_ptr<Menu>>> popups;
  popups.emplace_back("&File", Popup({{57600, "&New"}}));
  UseBar(std::move(popups));
  SetActiveHotkeys({{kAccelControl, 13, 57600}});
  h.dialogs.Expect(kHotkeysDialogId).Ok();
  // A file-size limit refuses the write.
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit tiny = old;
  // Four bytes cannot hold even the magic. Only the soft limit is lowered, so that it can be
  // raised again afterwards.
  tiny.rlim_cur = 4;
  // Going over the limit raises SIGXFSZ, which ends the process by default; when it is ignored,
  // the write fails with EFBIG instead.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &tiny);
  HotkeysCommand();
  // Restored before any check runs, so the limit cannot touch other files the test process writes;
  // the signal handler follows once the limit is back.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(shell->messages, std::vector<std::string>{testing_support::CannotWriteTo(HotkeysPath(), EFBIG)});
  // The failed write leaves no partial file behind that the next start would read.
  EXPECT_FALSE(fs::exists(HotkeysPath()));
  EXPECT_EQ(HotkeyText(57600), "Ctrl+N") << "the bindings are in force for the rest of the run";
}

TEST_F(HotkeysDialogTest, KeysTypedUnderTheDialogRunNothing) {
  // Puts bindings in force first; without them the keys would run nothing in any case and the test
  // would prove little.
  LoadAndShowHotkeys();
  h.dialogs.Expect(kHotkeysDialogId)
      .Call([&](Dialog&) {
        h.PostKeyDown(h.frame(), 'W');
        h.PostKeyDown(h.frame(), 'Z', kModControl);
      })
      .Focus(kHotkeyListId)
      .Cancel();
  HotkeysCommand();
  // Posted keys wait in the queue, so whatever the dialog left there is handled before the check.
  h.RunUntilIdle();
  EXPECT_TRUE(commands.empty());
}

}  // namespace
