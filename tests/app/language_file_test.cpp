/*
 * Tests language files from their bytes up to the command that switches the language. A file is a
 * magic followed by a display name and the table strings, each a 16-bit length and that many
 * UTF-16 units; parsing either refuses it outright or keeps the whole strings it holds.
 * LanguageStringReader then hands those strings to the text rows in order, so the position alone
 * ties a string to its row. The later tests fill the list of files in a folder and run the
 * Language command with a scripted dialog. The command keeps its dialog data between calls, so the
 * fixture resets it around each test.
 */
#include "app/language_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/language_command.h"
#include "language_test_files.h"
#include "support/test_paths.h"

namespace {

using langtest::EnglishTableStrings;
using langtest::MakeLanguageFile;
using langtest::PutInt16;

TEST(LanguageFile, ACompleteFileHoldsOneStringPerTextRow) {
  EXPECT_EQ(LanguageTableStringCount(), 703);
  EXPECT_EQ(EnglishTableStrings().size(), 703u);
  // Upper-cased English stands in for a translation, so a string that was shifted by one row or
  // left in English would be noticed at both ends of the list.
  std::vector<uint8_t> bytes = langtest::MakeTranslatedFile("Deutsch", langtest::Upper);
  bytes.push_back(0x55);  // anything after the table strings is ignored
  LanguageFile file;
  ASSERT_EQ(ParseLanguageFile(bytes, file), LanguageFileStatus::kOk);
  EXPECT_EQ(file.displayName, "Deutsch");
  ASSERT_EQ(file.strings.size(), 703u);
  EXPECT_FALSE(file.endsEarly);
  EXPECT_EQ(file.strings.front(), "&FILE");
  EXPECT_EQ(file.strings.back(), "ROUND DIAMOND SIZE");
}

TEST(LanguageFile, TextsComeFromUtf16) {
  // "Größe" with a character outside the basic plane, an unpaired surrogate and a stop at NUL.
  std::vector<uint8_t> bytes(kLanguageMagic, kLanguageMagic + kLanguageMagicSize);
  // The length counts 16-bit units, not characters: the last two units are one character, so six
  // characters make a length of 7. The pair 0xD83D, 0xDC8E gives 0x10000 + 0x3D * 0x400 + 0x8E =
  // 0x1F48E.
  const std::vector<uint16_t> name = {'G', 'r', 0xF6, 0xDF, 'e', 0xD83D, 0xDC8E};
  PutInt16(bytes, static_cast<int>(name.size()));
  for (uint16_t u : name) PutInt16(bytes, u);
  // The length 5 includes the NUL and the "c" after it. They are consumed from the file but do not
  // reach the text.
  const std::vector<uint16_t> odd = {'a', 0xDC00, 'b', 0, 'c'};
  PutInt16(bytes, static_cast<int>(odd.size()));
  for (uint16_t u : odd) PutInt16(bytes, u);
  LanguageFile file;
  ASSERT_EQ(ParseLanguageFile(bytes, file), LanguageFileStatus::kOk);
  // The literal is split before "e" because a hex escape takes in as many hex digits as follow it.
  EXPECT_EQ(file.displayName, "Gr\xC3\xB6\xC3\x9F" "e\xF0\x9F\x92\x8E");
  ASSERT_EQ(file.strings.size(), 1u);
  // The unpaired surrogate becomes U+FFFD, three bytes in UTF-8, and the text goes on after it.
  EXPECT_EQ(file.strings[0], "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(Utf8ToUtf16(file.displayName), name);
}

struct BrokenCase {
  const char* what;
  std::vector<uint8_t> bytes;
  LanguageFileStatus status;
};

// Builds the refused files and one accepted file right at the length limit, so the test pins both
// sides of that limit.
std::vector<BrokenCase> BrokenCases() {
  std::vector<std::string> english = EnglishTableStrings();
  std::vector<BrokenCase> cases;
  // Makes a file that ends after its display name. A negative length is written as it is, with no
  // bytes after it.
  auto header = [](int nameLength) {
    std::vector<uint8_t> b(kLanguageMagic, kLanguageMagic + kLanguageMagicSize);
    PutInt16(b, nameLength);
    b.resize(b.size() + 2 * static_cast<size_t>(nameLength > 0 ? nameLength : 0), 'x');
    return b;
  };
  {
    std::vector<uint8_t> b = MakeLanguageFile("Dansk", english);
    // Byte 31 still belongs to the magic, so this checks that the comparison does not stop early.
    b[31] = '1';
    cases.push_back({"wrong magic", b, LanguageFileStatus::kWrongMagic});
  }
  cases.push_back({"shorter than the magic", std::vector<uint8_t>(kLanguageMagic, kLanguageMagic + 20),
                   LanguageFileStatus::kWrongMagic});
  cases.push_back({"empty", {}, LanguageFileStatus::kWrongMagic});
  cases.push_back({"negative display name length", header(-1), LanguageFileStatus::kOutsideFormat});
  // The 2048 bytes of the name are really there, so the file is refused for its length and not
  // treated as one cut short. The longest length allowed is 1023.
  cases.push_back({"display name over its room", header(1024), LanguageFileStatus::kOutsideFormat});
  {
    std::vector<uint8_t> b = header(3);
    PutInt16(b, -32768);
    cases.push_back({"negative first string length", b, LanguageFileStatus::kOutsideFormat});
  }
  {
    // A late string over its room: the whole file is refused, not read up to it.
    std::vector<std::string> strings(english.begin(), english.begin() + 500);
    std::vector<uint8_t> b = MakeLanguageFile("Dansk", strings);
    PutInt16(b, 1024);
    b.resize(b.size() + 2048, 'y');
    cases.push_back({"string 501 over its room", b, LanguageFileStatus::kOutsideFormat});
  }
  {
    std::vector<std::string> strings = english;
    strings.back() = std::string(1023, 'z');  // exactly the room: still in the format
    cases.push_back({"last string at its room", MakeLanguageFile("Dansk", strings), LanguageFileStatus::kOk});
  }
  return cases;
}

TEST(LanguageFile, BrokenFilesAreRefused) {
  for (const BrokenCase& c : BrokenCases()) {
    LanguageFile file;
    // Starts with old content, because a refused file must also clear what the caller's object
    // held before.
    file.displayName = "left over";
    EXPECT_EQ(ParseLanguageFile(c.bytes, file), c.status) << c.what;
    if (c.status != LanguageFileStatus::kOk) {
      // This also covers the case with 500 good strings before the bad one: none of them may
      // remain.
      EXPECT_TRUE(file.strings.empty()) << c.what;
      EXPECT_TRUE(file.displayName.empty()) << c.what;
    }
  }
}

TEST(LanguageFile, FilesCutShortKeepWhatTheyHold) {
  std::vector<uint8_t> full = langtest::MakeTranslatedFile("Svenska", langtest::Upper);
  struct Cut {
    size_t size;
    size_t strings;
    bool inDisplayName;
  };
  // "Svenska" has 7 letters, so the name takes 2 bytes for its length and 14 for its text. The
  // first string, "&FILE", takes 2 + 10 = 12 bytes more.
  const size_t afterName = kLanguageMagicSize + 2 + 2 * 7;
  const size_t afterFirst = afterName + 2 + 2 * 5;  // "&FILE"
  // A cut is no error: the status stays kOk and only whole strings are kept. A cut exactly between
  // two strings also counts as ending early, since rows are left without a string. One byte
  // missing at the very end costs the last string, leaving 702.
  const Cut cuts[] = {
      {kLanguageMagicSize, 0, true},      // no display name length
      {kLanguageMagicSize + 1, 0, true},  // half a length
      {kLanguageMagicSize + 5, 0, true},  // within the name
      {afterName, 0, false},              // the name and nothing else
      {afterName + 3, 0, false},          // within the first string
      {afterFirst, 1, false},
      {afterFirst + 1, 1, false},
      {full.size() - 1, 702, false},
  };
  for (const Cut& cut : cuts) {
    std::vector<uint8_t> bytes(full.begin(), full.begin() + static_cast<long>(cut.size));
    LanguageFile file;
    ASSERT_EQ(ParseLanguageFile(bytes, file), LanguageFileStatus::kOk) << cut.size;
    EXPECT_TRUE(file.endsEarly) << cut.size;
    EXPECT_EQ(file.endsInDisplayName, cut.inDisplayName) << cut.size;
    EXPECT_EQ(file.strings.size(), cut.strings) << cut.size;
  }
}

TEST(LanguageFile, ReaderHandsOutRowsUntilTheEnd) {
  // The separator and the row with empty text have no string in a file. If the reader took one for
  // them, each later row would get its neighbour's text.
  std::vector<UIStringEntry> rows = {{kUIPopupOpen, "&File"}, {57600, "&New"}, {kUISeparator, ""},
                                     {57616, ""},            {57601, "&Open"}, {57603, "&Save"}};
  // Without a file the reader returns the row's own English text and never meets an end.
  LanguageStringReader english(nullptr);
  EXPECT_EQ(english.Read(rows[1]), "&New");
  EXPECT_FALSE(english.EndMet());

  LanguageFile file;
  file.strings = {"&Datei", "&Neu"};
  file.endsEarly = true;
  LanguageStringReader reader(&file);
  EXPECT_EQ(reader.Read(rows[0]), "&Datei");
  EXPECT_EQ(reader.Read(rows[1]), "&Neu");
  EXPECT_EQ(reader.Read(rows[2]), "");  // no text: nothing is read
  EXPECT_EQ(reader.Read(rows[3]), "");
  // Both strings are used up, but the end counts as met only once a row with text asks for one
  // more.
  EXPECT_FALSE(reader.EndMet());
  EXPECT_EQ(reader.Read(rows[4]), "");  // the end is met here
  EXPECT_TRUE(reader.EndMet());
  EXPECT_EQ(reader.Read(rows[5]), "");

  LanguageFile cutInName;
  cutInName.endsEarly = cutInName.endsInDisplayName = true;
  // A file cut within its display name has no strings to give, so the end is met before the first
  // read.
  EXPECT_TRUE(LanguageStringReader(&cutInName).EndMet());
}

TEST(LanguageFile, ReadsFromDisk) {
  std::string dir = testing_support::ScratchDirectory() + "/";
  LanguageFile file;
  EXPECT_EQ(ReadLanguageFile(dir + "missing.str", file), LanguageFileStatus::kCannotOpen);
  langtest::WriteBytes(dir + "fr.str", langtest::MakeTranslatedFile("Fran\xC3\xA7" "ais", langtest::Upper));
  ASSERT_EQ(ReadLanguageFile(dir + "fr.str", file), LanguageFileStatus::kOk);
  EXPECT_EQ(file.displayName, "Fran\xC3\xA7" "ais");
  EXPECT_EQ(file.strings.size(), 703u);
}

// ---- The Choose Language list and the Language command

class ScriptedLanguageDialog : public LanguageDialogUi {
 public:
  bool ok = true;
  int choose = 0;  // the entry the user selects; -1 none
  int runs = 0;
  std::vector<std::string> shown;
  // Starts at -2, which is neither an index nor the -1 for no selection, so a test can tell that
  // the dialog has not run.
  int shownSelection = -2;
  bool Run(const std::vector<std::string>& displayNames, int& selection) override {
    ++runs;
    shown = displayNames;
    // The incoming selection is noted before it is overwritten. On Cancel it stays as it was.
    shownSelection = selection;
    if (!ok) return false;
    selection = choose;
    return true;
  }
};

class LanguageCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLanguageCommand();
    dir = testing_support::ScratchDirectory() + "/";
  }
  void TearDown() override { ResetLanguageCommand(); }
  // One string is enough, because the list and the command are checked here only by file name and
  // display name.
  void Write(const std::string& name, const std::string& displayName) {
    langtest::WriteBytes(dir + name, langtest::MakeLanguageFile(displayName, {"&X"}));
  }
  std::string dir;
};

TEST_F(LanguageCommandTest, ListsTheLanguageFilesUnderTheirDisplayNames) {
  Write("b_german.str", "Deutsch");
  Write("a_german.STR", "Deutsch");  // same display name: both are listed
  Write("orvanite.str", "Builtin");
  Write("Orvanite.STR", "Builtin");
  Write("notes.txt", "Text");
  Write("c.str.bak", "Backup");
  std::filesystem::create_directory(dir + "folder.str");
  std::vector<uint8_t> wrongMagic = langtest::MakeLanguageFile("Wrong", {});
  wrongMagic[0] = 'X';
  langtest::WriteBytes(dir + "wrong.str", wrongMagic);
  std::vector<uint8_t> badName(kLanguageMagic, kLanguageMagic + kLanguageMagicSize);
  PutInt16(badName, -5);
  langtest::WriteBytes(dir + "negative.str", badName);

  ChooseLanguageDialog dialog;
  // The name is matched without regard to case, so "B_GERMAN.str" selects the second entry. The
  // files left out are the built-in name in either spelling, other extensions, a folder, a wrong
  // magic and a display name that cannot be read.
  FillLanguageList(dialog, dir, "B_GERMAN.str");
  EXPECT_EQ(dialog.fileNames, (std::vector<std::string>{"a_german.STR", "b_german.str"}));
  EXPECT_EQ(dialog.displayNames, (std::vector<std::string>{"Deutsch", "Deutsch"}));
  EXPECT_EQ(dialog.selectedIndex, 1);
}

TEST_F(LanguageCommandTest, ListStopsAfterItsRoom) {
  // Writes four files more than fit. The surplus is dropped and the list still works.
  for (int i = 0; i < kLanguageListRoom + 4; ++i) Write("l" + std::to_string(1000 + i) + ".str", "L");
  ChooseLanguageDialog dialog;
  FillLanguageList(dialog, dir, "");
  EXPECT_EQ(dialog.fileNames.size(), static_cast<size_t>(kLanguageListRoom));
}

TEST_F(LanguageCommandTest, SwitchesToAFileAndBackToEnglish) {
  Write("de.str", "Deutsch");
  Write("fr.str", "Francais");
  ScriptedLanguageDialog ui;
  int builds = 0;
  auto rebuild = [&] { ++builds; };
  std::string setting;

  // Index 1 is the second entry in name order, so "fr.str" must end up in the setting.
  ui.choose = 1;
  EXPECT_TRUE(LanguageCommand(setting, ui, rebuild, dir));
  EXPECT_EQ(setting, "fr.str");
  EXPECT_EQ(ui.shown, (std::vector<std::string>{"Deutsch", "Francais"}));
  EXPECT_EQ(ui.shownSelection, 0);  // the first entry the first time
  EXPECT_EQ(builds, 1);

  // The command is a toggle: with a file named in the setting it clears the setting and rebuilds.
  // Only an empty setting opens the dialog.
  EXPECT_TRUE(LanguageCommand(setting, ui, rebuild, dir));  // back to English, no dialog
  EXPECT_EQ(setting, "");
  EXPECT_EQ(ui.runs, 1);
  EXPECT_EQ(builds, 2);

  ui.ok = false;  // the list opens with the last choice; Cancel changes nothing
  EXPECT_FALSE(LanguageCommand(setting, ui, rebuild, dir));
  // The choice is remembered across the switch back to English, although the setting itself is
  // empty by then.
  EXPECT_EQ(ui.shownSelection, 1);
  EXPECT_EQ(setting, "");
  EXPECT_EQ(builds, 2);

  ui.ok = true;  // OK with nothing selected changes nothing and opens with nothing selected next time
  ui.choose = -1;
  EXPECT_FALSE(LanguageCommand(setting, ui, rebuild, dir));
  // OK stores the selection even when it is none, whereas Cancel left the earlier choice in place.
  EXPECT_EQ(g_chooseLanguageDialog->selectedIndex, -1);
  ui.choose = 0;
  EXPECT_TRUE(LanguageCommand(setting, ui, rebuild, dir));
  EXPECT_EQ(ui.shownSelection, -1);
  EXPECT_EQ(setting, "de.str");
}

TEST_F(LanguageCommandTest, EmptyFolderOrOnlyTheBuiltInName) {
  Write("orvanite.str", "Builtin");
  ScriptedLanguageDialog ui;
  ui.choose = 0;  // a selection the list cannot hold
  std::string setting;
  // The built-in name is not listed, so the list is empty and opens with -1. The scripted index 0
  // lies outside it and must be rejected before it is used to look up a file name.
  EXPECT_FALSE(LanguageCommand(setting, ui, [] {}, dir));
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(ui.shownSelection, -1);
  EXPECT_EQ(setting, "");
}

TEST_F(LanguageCommandTest, AMissingNamedFileGoesToEnglishWithoutTheDialog) {
  ScriptedLanguageDialog ui;
  std::string setting = "gone.str";
  // Going back to English does not depend on the named file, so a setting whose file has been
  // deleted can still be cleared.
  EXPECT_TRUE(LanguageCommand(setting, ui, [] {}, dir));
  EXPECT_EQ(setting, "");
  EXPECT_EQ(ui.runs, 0);
}

}  // namespace
