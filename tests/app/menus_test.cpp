/*
 * Builds menu bars from the built-in table or from language files written on the spot, and checks
 * the bar together with the global string table that the same build fills. Many tests turn a menu
 * into text lines with Dump and compare them with a literal list or an English dump. The fixture
 * holds one bar and one input: a test changes the input, builds through Build or BuildWith, and
 * may build again into the same bar. State that outlives a test is reset before each fixture test.
 * The last two tests work without the fixture, on the real program folder and on a frame.
 */
#include "app/menus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/language_command.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "language_test_files.h"
#include "support/headless_app.h"
#include "support/test_paths.h"

namespace {

// One line per item: "id text" for items, "---" for separators, "[text]" for popups with their items
// indented below.
void Dump(Menu& menu, std::vector<std::string>& out, const std::string& indent = "") {
  for (int pos = 0; pos < menu.Count(); ++pos) {
    int id = menu.GetItemId(pos);
    // A popup is written with its title but without an id, so expected lists do not depend on what
    // GetItemId returns for one.
    if (id == Menu::kSeparatorId) {
      out.push_back(indent + "---");
    } else if (Menu* sub = menu.GetSubMenu(pos)) {
      out.push_back(indent + "[" + menu.GetItemText(pos) + "]");
      // Each level adds two spaces, so a line depends on where the dump starts: "&Colors" is "
      // 1100 &Colors" in a dump of the File menu and "    1100 &Colors" in a dump of the bar.
      Dump(*sub, out, indent + "  ");
    } else {
      out.push_back(indent + std::to_string(id) + " " + menu.GetItemText(pos));
    }
  }
}

std::vector<std::string> Dump(Menu& menu) {
  std::vector<std::string> out;
  Dump(menu, out);
  return out;
}

// No popup starts or ends with a separator, no two separators follow each other, no popup is empty.
void ExpectTidy(Menu& menu, const std::string& where) {
  // An empty menu passes this loop without a check; the emptiness of a popup is reported by the
  // call for the menu that holds it. The bar given first is held to the same separator rules as
  // its popups.
  int n = menu.Count();
  for (int pos = 0; pos < n; ++pos) {
    bool separator = menu.GetItemId(pos) == Menu::kSeparatorId;
    if (separator) {
      EXPECT_NE(pos, 0) << where << " starts with a separator";
      EXPECT_NE(pos, n - 1) << where << " ends with a separator";
      // EXPECT_NE does not stop the function, so position 0 gets here too and must not look up
      // position -1.
      if (pos > 0) {
        EXPECT_NE(menu.GetItemId(pos - 1), Menu::kSeparatorId) << where << " has two separators";
      }
    }
    if (Menu* sub = menu.GetSubMenu(pos)) {
      EXPECT_GT(sub->Count(), 0) << where << " holds an empty popup";
      // The path grows with the depth, as in "bar/&File/&Configuration", so a failure names the
      // popup it was found in.
      ExpectTidy(*sub, where + "/" + menu.GetItemText(pos));
    }
  }
}

// Looks at direct children and returns the first match, or null. The title must be given with its
// "&", and an item that is no popup does not match even with the same text.
Menu* PopupTitled(Menu& menu, const std::string& title) {
  for (int pos = 0; pos < menu.Count(); ++pos) {
    if (menu.GetSubMenu(pos) && menu.GetItemText(pos) == title) return menu.GetSubMenu(pos);
  }
  return nullptr;
}

// Searches this menu without going into its popups, which lets tests prove in which menu an item
// stands. The result is the first position, or -1.
int PositionOf(Menu& menu, int id) {
  for (int pos = 0; pos < menu.Count(); ++pos) {
    if (menu.GetItemId(pos) == id) return pos;
  }
  return -1;
}

// Fixture for building into one bar. The input points at the words member, so a test can set the
// words before a build and read what the build switched on afterwards.
class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetUIStrings();
    ResetLanguageCommand();
    ResetRecordingShellHost();
    // The trailing slash is needed because file names are appended to the folder as they are, here
    // and in the expected message text.
    dir = testing_support::ScratchDirectory() + "/";
    input.programFolder = dir;
    input.words = &words;
  }
  void TearDown() override {
    ResetUIStrings();
    ResetLanguageCommand();
  }
  MenuBuildResult Build() { return BuildMenus(bar, input); }
  // Writes the bytes under one fixed name, overwriting the file of an earlier call, and leaves
  // that name in the input. Later Build calls in the same test therefore read the file again until
  // the name changes.
  MenuBuildResult BuildWith(const std::vector<uint8_t>& bytes) {
    langtest::WriteBytes(dir + "test.str", bytes);
    input.languageFile = "test.str";
    return Build();
  }
  // Gives the reference for comparisons from a separate bar and a default input. This build also
  // fills the global string table, so call it before the build whose strings are to be checked.
  std::vector<std::string> EnglishDump() {
    Menu english;
    MenuBuildInput plain;
    plain.programFolder = dir;
    BuildMenus(english, plain);
    return Dump(english);
  }

  std::string dir;
  Menu bar;
  OutsideProgramWords words;
  MenuBuildInput input;
};

// Pins the built-in English menus: the ten bar titles, and the File menu with its ids, order and
// separators. The item 57616 has an empty text, which is why its line ends in a space.
TEST_F(MenusTest, FileMenuIsBuiltRowForRow) {
  MenuBuildResult result = Build();
  EXPECT_FALSE(result.languageFileUsed);
  std::vector<std::string> titles;
  for (int pos = 0; pos < bar.Count(); ++pos) titles.push_back(bar.GetItemText(pos));
  EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&View", "&Pick", "&Copy", "&Deform",
                                              "C&urve", "&Surface", "&Misc", "&Help"}));
  ASSERT_NE(bar.GetSubMenu(0), nullptr);
  EXPECT_EQ(Dump(*bar.GetSubMenu(0)),
            (std::vector<std::string>{"57600 &New", "57601 &Open", "1000 &Insert", "57603 &Save",
                                      "57604 Save &As", "1001 Save &Views", "---", "1002 Data&base",
                                      "1003 I&mport", "1004 &Export", "---", "[&Configuration]",
                                      "  1100 &Colors", "  1101 &Directories", "  1102 &Hotkeys",
                                      "1103 &Language", "---", "57616 ", "---", "57665 E&xit"}));
  ExpectTidy(bar, "bar");
  // The string part is in the runtime table; the menu part is not.
  EXPECT_EQ(GetUIString(10018), "Cannot open file!");
  // 2000 stands for the ids of the menu part. The 472 entries are the string rows that follow the
  // 231 menu texts, 703 strings in all.
  EXPECT_EQ(GetUIString(2000), "");
  EXPECT_EQ(g_uiStrings.count, 472);
}

// Checks where the items that are not rows of the table end up: 7200 last in the Curve menu, the
// "STL Output" popup after 9121, and 9301 last in the Misc menu.
TEST_F(MenusTest, AddsTheRunTimeItems) {
  Build();
  Menu* curve = PopupTitled(bar, "C&urve");
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->GetItemId(curve->Count() - 1), 7200);
  EXPECT_EQ(curve->GetItemText(curve->Count() - 1), "Restore removed curves");
  Menu* misc = PopupTitled(bar, "&Misc");
  ASSERT_NE(misc, nullptr);
  EXPECT_EQ(Dump(*misc),
            (std::vector<std::string>{
                "[&Boolean]", "  9000 &Union", "  9001 &Intersect", "  9002 &Subtract", "  ---",
                "  9003 &Dis-Boolean", "  ---", "  9004 Show Subtractors", "  9005 Hide Subtractors",
                "9010 Bloc&k", "9030 &Jewel", "[&Facet Object]", "  9020 &Flat-Shaded",
                "  9021 &Smooth-Shaded", "  9022 Flip &Normal", "  9023 &Extend to Solid", "---",
                "9040 &Text", "9041 T&-Line", "---", "9100 &Render to file", "9110 &Cut into Slices",
                "9111 Show s&lices", "9120 &NC program", "9121 Show NC &program", "[STL Output]",
                "  9131 for 3-axis nc program", "  9132 for rotary nc program", "---", "[&Estimate]",
                "  9200 &Weight", "  9201 &Volume", "  9202 &Center of Gravity", "9300 &Measure distance",
                "9031 C&ount Round Jewel", "9301 Ring Size"}));
  // No outside program asked for: no popup, no extra separator.
  EXPECT_EQ(bar.GetSubMenu(0)->Count(), 17);
  EXPECT_EQ(PopupTitled(*bar.GetSubMenu(0), "Export/Print 3D to"), nullptr);
}

// Fixes the order of a build by looking at the state from inside its callbacks: table menus,
// hotkey texts, string part, then toolbar titles. The fixture's reset matters here, since strings
// left from an earlier build would hide a wrong order.
TEST_F(MenusTest, HotkeyTextsComeBeforeTheRunTimeItems) {
  int calls = 0;
  input.appendHotkeys = [&](Menu& menu) {
    ++calls;
    EXPECT_EQ(&menu, &bar);
    Menu* curve = PopupTitled(menu, "C&urve");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(PositionOf(*curve, 7200), -1);
    EXPECT_EQ(GetUIString(10018), "") << "the string part is filled after the hotkey texts";
  };
  // Stays false if the callback is not called at all, so the one check below covers both the call
  // and the strings being ready by then.
  bool titles = false;
  input.setToolBarTitles = [&] { titles = GetUIString(10031) == "File Toolbar"; };
  Build();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(titles);
}

// One row gives the words set beforehand, the names the profile marks as installed, and the popup
// lines expected from both together.
struct OutsideCase {
  const char* what;
  OutsideProgramWords words;
  std::set<std::string> installed;
  std::vector<std::string> popup;  // empty: no popup
};

// A program gets its entry through its word or through its profile key. In "all four" the first
// three come from the profile and Perfactory from the word, as its key is written as 0 there.
TEST_F(MenusTest, OutsideProgramPopupOnlyWhenAskedFor) {
  const OutsideCase cases[] = {
      {"nothing", {}, {}, {}},
      {"word deskproto", {false, true, false, false}, {}, {"1009 DeskProto"}},
      {"installed Objet", {}, {"Objet Studio"}, {"1010 OBJET Studio"}},
      {"installed Cimagraphi",
       {},
       {"Cimagraphi"},
       {"[Cimagraphi]", "  1006 Import Geometry from Cimagraphi", "  1005 Import Surface from Cimagraphi",
        "  ---", "  1008 Export Geometry to Cimagraphi", "  1007 Export Surface to Cimagraphi"}},
      {"all four",
       {false, false, false, true},
       {"Cimagraphi", "DeskProto", "Objet Studio"},
       {"[Cimagraphi]", "  1006 Import Geometry from Cimagraphi", "  1005 Import Surface from Cimagraphi",
        "  ---", "  1008 Export Geometry to Cimagraphi", "  1007 Export Surface to Cimagraphi",
        "1009 DeskProto", "1010 OBJET Studio", "1011 EnvisionTec - Perfactory"}},
      {"installed Perfactory", {}, {"Perfactory"}, {"1011 EnvisionTec - Perfactory"}},
      {"unknown profile names", {}, {"Graphitech", "Perfactory RP"}, {}},
  };
  for (const OutsideCase& c : cases) {
    // A build can switch words on, so they are set anew for each case; otherwise a program found
    // in one case would show up in the next.
    words = c.words;
    MemoryProfile profile;
    for (const std::string& name : c.installed) profile.WriteInt(kOutsideProgramSection, name, 1);
    if (!c.installed.count("Perfactory")) {
      profile.WriteInt(kOutsideProgramSection, "Perfactory", 0);  // present but 0: not installed
    }
    profile.WriteInt("Config", "DeskProto", 1);                 // another section does not count
    ProfileOutsideProgramPresence presence(profile);
    // The presence object lives for one turn of the loop, so the pointer has to be set again
    // before each build.
    input.presence = &presence;
    Build();
    Menu& file = *bar.GetSubMenu(0);
    Menu* popup = PopupTitled(file, "Export/Print 3D to");
    if (c.popup.empty()) {
      EXPECT_EQ(popup, nullptr) << c.what;
      // The count is unchanged from a plain build, which also shows that building into the same
      // bar replaces the menus of the case before.
      EXPECT_EQ(file.Count(), 17) << c.what;
      continue;
    }
    ASSERT_NE(popup, nullptr) << c.what;
    EXPECT_EQ(Dump(*popup), c.popup) << c.what;
    // After the second separator, then a new separator, then Configuration.
    EXPECT_EQ(file.GetSubMenu(11), popup) << c.what;
    // In a plain File menu the separator is at 10 and Configuration at 11. The popup and its own
    // separator move Configuration to 13.
    EXPECT_EQ(file.GetItemId(10), Menu::kSeparatorId) << c.what;
    EXPECT_EQ(file.GetItemId(12), Menu::kSeparatorId) << c.what;
    EXPECT_EQ(file.GetItemText(13), "&Configuration") << c.what;
    ExpectTidy(bar, c.what);
    // A program found installed switches its word on for the rest of the run.
    if (c.installed.count("Cimagraphi")) {
      EXPECT_TRUE(words.cimagraphi) << c.what;
    }
    if (c.installed.count("Objet Studio")) {
      EXPECT_TRUE(words.objet) << c.what;
    }
  }
}

TEST_F(MenusTest, UpperCaseLanguageFileChangesEveryTextAndBack) {
  std::vector<std::string> english = EnglishDump();
  // Upper-casing leaves ids, indents and separators alone, so whole dump lines can be compared.
  // Items added at run time are in the dump too, so their texts must follow the language file as
  // well.
  MenuBuildResult result = BuildWith(langtest::MakeTranslatedFile("UPPER", langtest::Upper));
  EXPECT_TRUE(result.languageFileUsed);
  std::vector<std::string> upper = Dump(bar);
  ASSERT_EQ(upper.size(), english.size());
  for (size_t i = 0; i < upper.size(); ++i) {
    // The Language item does not take its text from the file. While a language file is in use it
    // offers the way back, and this text stays in mixed case.
    if (english[i] == "  1103 &Language") {
      EXPECT_EQ(upper[i], "  1103 Change to English (&L)");
    } else {
      EXPECT_EQ(upper[i], langtest::Upper(english[i])) << i;
    }
  }
  // Every lookup of the string part changes too.
  std::vector<std::string> rows = langtest::EnglishTableStrings();
  ASSERT_EQ(g_uiStrings.count, 472);
  for (int i = 0; i < g_uiStrings.count; ++i) {
    // The ids keep the order of the rows, so entry i belongs to string 231 + i: entry 0 to string
    // 231 and entry 471 to string 702, the last one.
    EXPECT_EQ(GetUIString(g_uiStrings.ids[static_cast<size_t>(i)]),
              langtest::Upper(rows[231 + static_cast<size_t>(i)]));
  }
  EXPECT_EQ(GetUIString(10018), "CANNOT OPEN FILE!");

  // The Language command goes back to English and the item reads "&Language" again.
  struct NoDialog : LanguageDialogUi {
    // Fails the test when called, because going back to English must not ask for a choice.
    bool Run(const std::vector<std::string>&, int&) override {
      ADD_FAILURE() << "no dialog while a language file is active";
      return false;
    }
  } ui;
  // The command empties the name it is given, and the callback builds from that same input. The
  // name has to be empty before the callback runs, or the bar would be built from the file again.
  EXPECT_TRUE(LanguageCommand(input.languageFile, ui, [&] { Build(); }, dir));
  EXPECT_EQ(input.languageFile, "");
  EXPECT_EQ(Dump(bar), english);
  EXPECT_EQ(GetUIString(10018), "Cannot open file!");
}

// An empty string that was read in full counts as a text for a menu row, so the item stays with an
// empty text. In the string part it leaves no entry, hence a count of 0 although the rows were
// there.
TEST_F(MenusTest, EmptyStringsGiveEmptyTextsAndAnEmptyTable) {
  BuildWith(langtest::MakeTranslatedFile("Empty", [](const std::string&) { return std::string(); }));
  Menu& file = *bar.GetSubMenu(0);
  EXPECT_EQ(bar.GetItemText(0), "");
  EXPECT_EQ(file.GetItemText(0), "");
  EXPECT_EQ(file.GetItemText(PositionOf(file, 1103)), "Change to English (&L)");
  EXPECT_EQ(g_uiStrings.count, 0);
  EXPECT_EQ(GetUIString(10018), "");
}

// A damaged file is dropped as a whole, even when the damage is in the last string: no translated
// text may remain in the menus or the string table. This differs from a file that merely ends
// early, which is used as far as it goes.
TEST_F(MenusTest, BrokenFilesFallBackToEnglish) {
  std::vector<std::string> english = EnglishDump();
  std::vector<std::string> strings = langtest::EnglishTableStrings();
  for (std::string& s : strings) s = langtest::Upper(s);
  struct Broken {
    const char* what;
    std::vector<uint8_t> bytes;
    // Whether the user is told. A wrong first byte falls back silently, while a bad length after
    // the right magic gives one message.
    bool message;
  };
  std::vector<Broken> cases;
  {
    std::vector<uint8_t> b = langtest::MakeLanguageFile("X", strings);
    b[0] = 'o';
    cases.push_back({"wrong magic", b, false});
  }
  {
    std::vector<uint8_t> b(kLanguageMagic, kLanguageMagic + kLanguageMagicSize);
    langtest::PutInt16(b, -2);
    cases.push_back({"negative display name length", b, true});
  }
  {
    std::vector<uint8_t> b(kLanguageMagic, kLanguageMagic + kLanguageMagicSize);
    langtest::PutInt16(b, 30000);
    // The filler keeps the end of the file away, so the length itself must be refused. Without it
    // the case could pass for a file cut within the display name, which is accepted.
    b.resize(b.size() + 60000, 'a');
    cases.push_back({"over-long display name", b, true});
  }
  // The rows lie at the edges: the first string, the Language row, the last menu text, the first
  // entry of the string part and the last string.
  for (size_t at : {size_t{0}, size_t{14}, size_t{230}, size_t{231}, size_t{702}}) {
    std::vector<std::string> head(strings.begin(), strings.begin() + static_cast<long>(at));
    std::vector<uint8_t> b = langtest::MakeLanguageFile("X", head);
    // Of these indexes 231 is the odd one and gets -1; the others get 1024. Both must be refused,
    // and the 4096 bytes after them rule out a mere early end.
    langtest::PutInt16(b, at % 2 ? -1 : 1024);
    b.resize(b.size() + 4096, 'b');
    cases.push_back({"bad length of a table string", b, true});
  }
  for (const Broken& c : cases) {
    // A fresh host for each case, so the message count below belongs to this build alone.
    RecordingShellHost& host = ResetRecordingShellHost();
    MenuBuildResult result = BuildWith(c.bytes);
    EXPECT_FALSE(result.languageFileUsed) << c.what;
    EXPECT_EQ(Dump(bar), english) << c.what;
    EXPECT_EQ(GetUIString(10018), "Cannot open file!") << c.what;
    EXPECT_EQ(input.languageFile, "test.str") << c.what << ": the setting keeps the name";
    EXPECT_EQ(host.messages.size(), c.message ? 1u : 0u) << c.what;
    if (c.message && !host.messages.empty()) {
      EXPECT_EQ(host.messages[0], "Invalid file format!\n" + dir + "test.str");
    }
  }
  // A named file that is missing: English, no message; the next Language command goes to English
  // without a dialog.
  RecordingShellHost& host = ResetRecordingShellHost();
  input.languageFile = "missing.str";
  MenuBuildResult result = Build();
  // The status tells a file that could not be opened from a damaged one, though both end in the
  // English menus.
  EXPECT_EQ(result.languageStatus, LanguageFileStatus::kCannotOpen);
  EXPECT_EQ(Dump(bar), english);
  EXPECT_TRUE(host.messages.empty());
}

// The popup titles and item texts of the menu part, depth-first, as a language file gives them, with
// neither the Language item nor the items added at run time.
std::vector<std::string> TableTexts(Menu& menu) {
  std::vector<std::string> out;
  for (int pos = 0; pos < menu.Count(); ++pos) {
    int id = menu.GetItemId(pos);
    // 57616 is left out because its text in the table is empty and so has no string in the file.
    if (id == Menu::kSeparatorId || id == 1103 || id == 57616 || id == 7200 || id == 9301) continue;
    if (Menu* sub = menu.GetSubMenu(pos)) {
      // The "STL Output" popup is known by its item 9131 and not by its title, and is skipped with
      // its contents because a build adds it at run time.
      if (PositionOf(*sub, 9131) >= 0) continue;
      out.push_back(menu.GetItemText(pos));
      std::vector<std::string> inner = TableTexts(*sub);
      out.insert(out.end(), inner.begin(), inner.end());
    } else {
      out.push_back(menu.GetItemText(pos));
    }
  }
  return out;
}

// A file that ends early is accepted, so the expected menus are worked out from the number of
// complete strings. The cuts fall around the Language row, around the change from menu part to
// string part, and just before the last string.
TEST_F(MenusTest, FilesCutShortBuildUpToWhereTheyEnd) {
  std::vector<std::string> strings = langtest::EnglishTableStrings();
  for (std::string& s : strings) s = langtest::Upper(s);
  // Which rows of the menu part open a popup, by the index of their string in the file.
  std::vector<bool> opensPopup;
  for (const UIStringEntry& row : BuiltInUITable()) {
    if (row.id == kUITableEnd) break;
    // Separators, close rows and 57616 have no text and no string in the file. Skipping them makes
    // the index here equal to the index in the file.
    if (row.text[0] != '\0') opensPopup.push_back(row.id == kUIPopupOpen);
  }
  ASSERT_EQ(opensPopup.size(), 231u);
  const size_t languageIndex = 14;  // "&File" and 13 rows come before it
  ASSERT_EQ(strings[languageIndex], "&LANGUAGE");

  std::vector<uint8_t> full = langtest::MakeLanguageFile("Cut", strings);
  // Cut within the display name, then after k complete strings (and one byte into the next).
  std::vector<uint8_t> cutInName(full.begin(), full.begin() + 36);
  struct Cut {
    size_t complete;
    // Adds one byte, which is half of the two-byte length of the next string. It must give the
    // same menus as a cut between strings.
    bool halfOfNext;
  };
  const Cut cuts[] = {{0, false}, {1, true}, {5, false}, {9, true}, {13, false}, {14, false},
                      {15, true}, {60, false}, {150, true}, {230, false}, {231, false}, {232, true},
                      {400, false}, {702, true}};
  // The turn with k = -1 is the cut in the display name. The count is cast to int because
  // comparing -1 with an unsigned size would end the loop before it began.
  for (int k = -1; k < static_cast<int>(std::size(cuts)); ++k) {
    std::vector<uint8_t> bytes;
    size_t complete = 0;
    std::string what;
    if (k < 0) {
      bytes = cutInName;
      what = "cut in the display name";
    } else {
      complete = cuts[k].complete;
      std::vector<std::string> head(strings.begin(), strings.begin() + static_cast<long>(complete));
      bytes = langtest::MakeLanguageFile("Cut", head);
      if (cuts[k].halfOfNext) bytes.push_back(3);
      what = "cut after " + std::to_string(complete) + " strings";
    }
    MenuBuildResult result = BuildWith(bytes);
    ASSERT_TRUE(result.languageFileUsed) << what;
    ExpectTidy(bar, what);

    // The Language item is always in the File menu and offers English.
    ASSERT_GT(bar.Count(), 0) << what;
    Menu* file = bar.GetSubMenu(0);
    ASSERT_NE(file, nullptr) << what;
    int language = PositionOf(*file, 1103);
    ASSERT_GE(language, 0) << what;
    EXPECT_EQ(file->GetItemText(language), "Change to English (&L)") << what;

    // The menus hold the strings read so far, in order; the row at which the end is met is kept
    // with the empty text unless it opened a popup that stayed empty.
    std::vector<std::string> expected;
    // Counts the complete rows plus the one at which the end is met, up to the 231 of the menu
    // part. With 5 complete strings this is 6: rows 0 to 4 keep their texts and row 5 becomes "".
    // With 231 or more no menu row is cut.
    size_t menuRows = k < 0 ? 0 : std::min<size_t>(complete + 1, 231);
    for (size_t i = 0; i < menuRows; ++i) {
      // TableTexts leaves the Language item out, so its row is left out here too, even when the
      // end is met at that very row.
      if (i == languageIndex) continue;
      if (i == complete) {
        if (!opensPopup[i]) expected.push_back("");
      } else {
        expected.push_back(strings[i]);
      }
    }
    if (k < 0 || complete == 0) expected.clear();  // no File popup came from the file: "&File" is added
    std::vector<std::string> got = TableTexts(bar);
    if (k < 0 || complete == 0) {
      EXPECT_EQ(bar.GetItemText(0), "&File") << what;
      EXPECT_EQ(bar.Count(), 1) << what;
      EXPECT_EQ(file->Count(), 1) << what;
    } else {
      EXPECT_EQ(got, expected) << what;
    }

    // The runtime table: empty when the end was met in the menu part, else the string rows read.
    size_t entries = complete > 231 ? complete - 231 : 0;
    EXPECT_EQ(static_cast<size_t>(g_uiStrings.count), entries) << what;
    if (entries > 0) {
      EXPECT_EQ(GetUIString(57600), "NEW") << what;
    }
    if (entries == 0) {
      EXPECT_EQ(GetUIString(57600), "") << what;
    }

    // The items added at run time go into the menus that are there, wherever they stand.
    Menu* curve = nullptr;
    for (int pos = 0; pos < bar.Count(); ++pos) {
      Menu* sub = bar.GetSubMenu(pos);
      // The Curve menu is found by its item 7000, and so even where its title would be empty. In
      // short cuts it is absent and there is nothing to check.
      if (sub && PositionOf(*sub, 7000) >= 0) curve = sub;
      if (sub && sub != file) {
        EXPECT_EQ(PositionOf(*sub, 1103), -1) << what;
      }
    }
    if (curve) {
      EXPECT_EQ(curve->GetItemId(curve->Count() - 1), 7200) << what;
    }
  }
}

TEST_F(MenusTest, CutShortMiscMenuStillGetsItsItems) {
  // The file ends inside the Misc menu, before "Show NC &program": "Ring Size" and "STL Output" go to
  // the end of the Misc menu that is there, and no other menu receives them.
  std::vector<std::string> strings = langtest::EnglishTableStrings();
  size_t misc = 0;
  while (strings[misc] != "&Misc") ++misc;
  // Keeps "&Misc" and the three strings after it, so the file ends inside the Boolean popup.
  std::vector<std::string> head(strings.begin(), strings.begin() + static_cast<long>(misc + 4));
  BuildWith(langtest::MakeLanguageFile("Cut", head));
  // Misc is the ninth title of the bar, at position 8; Help is not reached.
  ASSERT_EQ(bar.Count(), 9);
  Menu* m = bar.GetSubMenu(8);
  ASSERT_EQ(bar.GetItemText(8), "&Misc");
  // Ring Size stands next to last and the popup checked below comes last, which is the reverse of
  // their order in a full menu, where the popup follows 9121.
  EXPECT_EQ(PositionOf(*m, 9301), m->Count() - 2);
  EXPECT_NE(m->GetSubMenu(m->Count() - 1), nullptr);
  for (int pos = 0; pos < 8; ++pos) {
    EXPECT_EQ(PositionOf(*bar.GetSubMenu(pos), 9301), -1);
  }
}

// "Inner" holds just a separator and "Outer" just an empty popup and a separator, so both vanish
// once tidied, and the surplus close row does no harm. The table has no Language row, yet the File
// menu gets the item at its end.
TEST_F(MenusTest, SeparatorsAreTidiedWhateverTheTableHolds) {
  const UIStringEntry table[] = {
      {kUIPopupOpen, "&File"}, {kUISeparator, ""}, {100, "a"}, {kUISeparator, ""}, {kUISeparator, ""},
      {101, "b"},              {kUIPopupOpen, "Inner"}, {kUISeparator, ""}, {kUIPopupClose, ""},
      {kUISeparator, ""},      {kUIPopupClose, ""},
      {kUIPopupOpen, "Outer"}, {kUIPopupOpen, "Empty"}, {kUIPopupClose, ""}, {kUISeparator, ""},
      {kUIPopupClose, ""},     {kUIPopupClose, ""},     // a close row too many
      {kUITableEnd, ""},       {10018, "Cannot open file!"}, {kUITableEnd, ""},
  };
  BuildMenusFrom(bar, input, nullptr, table);
  EXPECT_EQ(Dump(bar),
            (std::vector<std::string>{"[&File]", "  100 a", "  ---", "  101 b", "  1103 &Language"}));
  EXPECT_EQ(GetUIString(10018), "Cannot open file!");
}

}  // namespace

namespace {

// Leaves programFolder unset, so the name must be looked up in the program's own directory.
TEST(MenusProgramFolder, ReadsTheNamedFileFromTheProgramFolder) {
  ResetUIStrings();
  const std::string name = "menus_test_upper.str";
  const std::string path = GetProgramDirectory() + name;
  langtest::WriteBytes(path, langtest::MakeTranslatedFile("UPPER", langtest::Upper));
  Menu bar;
  MenuBuildInput input;
  input.languageFile = name;
  MenuBuildResult result = BuildMenus(bar, input);
  // The strings are in memory after the build, so the file can go before the checks and does not
  // stay beside the program.
  std::filesystem::remove(path);
  EXPECT_TRUE(result.languageFileUsed);
  EXPECT_EQ(bar.GetItemText(0), "&FILE");
  EXPECT_EQ(GetUIString(1), "OK");
  EXPECT_EQ(GetUIString(2), "CANCEL");
  ResetUIStrings();
}

}  // namespace

namespace {

// Builds on a real frame over the headless backend. Two changes or more are expected because the
// bar is attached before it is filled and has to be shown again afterwards.
TEST(FrameMenus, TheNewBarBecomesTheFramesMenuBar) {
  ResetUIStrings();
  HeadlessApp app;
  int changesBefore = app.backend.menuChanges;
  MenuBuildInput input;
  input.programFolder = testing_support::ScratchDirectory() + "/";
  BuildFrameMenus(*app.frame(), input);
  Menu* bar = app.frame()->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Count(), 10);
  EXPECT_EQ(bar->GetItemText(9), "&Help");
  EXPECT_GE(app.backend.menuChanges, changesBefore + 2) << "set at once, shown again when built";
  Menu::Found language = bar->FindCommand(1103);
  ASSERT_TRUE(language);
  // Finding the command somewhere in the bar is not enough; it must stand directly in the File
  // menu, not in one of its popups.
  EXPECT_EQ(language.menu, bar->GetSubMenu(0));
  ResetUIStrings();
}

}  // namespace
