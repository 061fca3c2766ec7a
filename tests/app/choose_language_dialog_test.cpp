// The Choose Language dialog on the headless backend: the program folder's language files listed under
// their display names, a choice by script switching the menus and the UI strings, Cancel and OK with
// nothing selected changing nothing, and the way back to English without a dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "app/choose_language_dialog.h"
#include "app/language_command.h"
#include "app/menus.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "language_test_files.h"
#include "platform/framework.h"
#include "support/headless_app.h"

namespace {

// Two language files of the program folder, named after the running test: the tests run in parallel
// processes that share the folder, and others may put files of their own there meanwhile, so the list
// is searched for these entries rather than compared whole.
std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
std::string UpperFile() { return "choose_language_" + TestName() + "_a.str"; }
std::string UpperName() { return "Upper " + TestName(); }
std::string MarkedFile() { return "choose_language_" + TestName() + "_b.str"; }
std::string MarkedName() { return "Marked " + TestName(); }

std::string Marked(const std::string& text) { return text.empty() ? text : "#" + text; }

std::string FileMenuItemText(MainFrame& frame, int id) {
  Menu* bar = frame.GetMenuBar();
  if (bar == nullptr) return "<no bar>";
  Menu::Found found = bar->FindCommand(id);
  if (!found) return "<no item>";
  return found.menu->GetItemText(found.pos);
}

struct ListSeen {
  bool opened = false;
  std::string caption;
  std::string okText;
  std::string cancelText;
  std::vector<std::string> entries;
  int selection = -2;
  int upperIndex = -1;
  int markedIndex = -1;
};

int IndexOf(const std::vector<std::string>& entries, const std::string& text) {
  auto it = std::find(entries.begin(), entries.end(), text);
  return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
}

void Look(Dialog& d, ListSeen& seen) {
  seen.opened = true;
  seen.caption = d.Template().caption;
  seen.okText = d.GetItemText(kIdOk);
  seen.cancelText = d.GetItemText(kIdCancel);
  seen.entries.clear();
  for (int i = 0; i < d.GetCount(kChooseLanguageListId); ++i)
    seen.entries.push_back(d.GetItemString(kChooseLanguageListId, i));
  seen.selection = d.GetCurSel(kChooseLanguageListId);
  seen.upperIndex = IndexOf(seen.entries, UpperName());
  seen.markedIndex = IndexOf(seen.entries, MarkedName());
}

class ChooseLanguageDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetUIStrings();
    ResetLanguageCommand();
    folder = GetProgramDirectory();
    langtest::WriteBytes(folder + UpperFile(), langtest::MakeTranslatedFile(UpperName(), langtest::Upper));
    langtest::WriteBytes(folder + MarkedFile(), langtest::MakeTranslatedFile(MarkedName(), Marked));
    Rebuild();
  }
  void TearDown() override {
    std::filesystem::remove(folder + UpperFile());
    std::filesystem::remove(folder + MarkedFile());
    ResetUIStrings();
    ResetLanguageCommand();
  }
  void Rebuild() {
    ++rebuilds;
    MenuBuildInput input;
    input.languageFile = setting;
    BuildFrameMenus(*h.frame(), input);
  }
  bool Command() {
    return LanguageCommand(setting, [this] { Rebuild(); });
  }
  // Opens the dialog, looks at it, selects the entry that `pick` chooses from what it saw, then ends
  // it with OK or Cancel.
  bool CommandChoosing(ListSeen& seen, const std::function<int(const ListSeen&)>& pick, bool ok) {
    DialogScript& script = h.dialogs.Expect(kChooseLanguageDialogId);
    script.Call([&seen](Dialog& d) { Look(d, seen); });
    script.Call([&seen, pick](Dialog& d) { ASSERT_TRUE(d.OnUserSelect(kChooseLanguageListId, pick(seen))); });
    if (ok) script.Ok();
    else script.Cancel();
    return Command();
  }

  HeadlessApp h;
  std::string folder;
  std::string setting;
  int rebuilds = 0;
};

TEST_F(ChooseLanguageDialogTest, ChoosingAFileSwitchesMenusAndStringsAndTheItemLeadsBackToEnglish) {
  ASSERT_EQ(FileMenuItemText(*h.frame(), 1103), "&Language");
  ASSERT_EQ(GetUIString(10018), "Cannot open file!");
  const int before = rebuilds;

  ListSeen seen;
  EXPECT_TRUE(CommandChoosing(seen, [](const ListSeen& s) { return s.markedIndex; }, true));
  ASSERT_TRUE(seen.opened);
  EXPECT_EQ(seen.caption, "Choose Language");
  EXPECT_EQ(seen.okText, "OK");
  EXPECT_EQ(seen.cancelText, "Cancel");
  // Both files are listed under their display names, in file-name order; the first entry is selected
  // the first time.
  ASSERT_GE(seen.upperIndex, 0);
  ASSERT_GE(seen.markedIndex, 0);
  EXPECT_LT(seen.upperIndex, seen.markedIndex);
  EXPECT_EQ(seen.selection, 0);

  EXPECT_EQ(setting, MarkedFile());
  EXPECT_EQ(rebuilds, before + 1);
  EXPECT_EQ(h.frame()->GetMenuBar()->GetItemText(0), "#&File");
  EXPECT_EQ(FileMenuItemText(*h.frame(), 57600), "#&New");
  EXPECT_EQ(FileMenuItemText(*h.frame(), 1103), "Change to English (&L)");
  EXPECT_EQ(GetUIString(10018), "#Cannot open file!");
  EXPECT_EQ(GetUIString(1), "#OK");

  // With a language file active the item goes back to English without a dialog (the headless
  // backend fails the test on a dialog it does not expect).
  EXPECT_TRUE(Command());
  EXPECT_EQ(setting, "");
  EXPECT_EQ(h.frame()->GetMenuBar()->GetItemText(0), "&File");
  EXPECT_EQ(FileMenuItemText(*h.frame(), 1103), "&Language");
  EXPECT_EQ(GetUIString(10018), "Cannot open file!");

  // The next time the list opens with the same index selected, the language chosen last while the
  // folder holds the same files (other tests' files may come and go meanwhile); choose the other one.
  ListSeen again;
  EXPECT_TRUE(CommandChoosing(again, [](const ListSeen& s) { return s.upperIndex; }, true));
  const bool indexStillListed = seen.markedIndex < static_cast<int>(again.entries.size());
  EXPECT_EQ(again.selection, indexStillListed ? seen.markedIndex : -1);
  EXPECT_EQ(setting, UpperFile());
  EXPECT_EQ(h.frame()->GetMenuBar()->GetItemText(0), "&FILE");
  EXPECT_EQ(GetUIString(10018), "CANNOT OPEN FILE!");
  EXPECT_EQ(h.dialogs.scripts.size(), 0u);
}

TEST_F(ChooseLanguageDialogTest, CancelOrOkWithNothingSelectedChangesNothing) {
  const int before = rebuilds;
  struct Case {
    const char* what;
    bool ok;
    bool selectNothing;
  } cases[] = {
      {"Cancel after selecting an entry", false, false},
      {"OK with the selection cleared", true, true},
  };
  for (const Case& c : cases) {
    ListSeen seen;
    auto pick = [&c](const ListSeen& s) { return c.selectNothing ? -1 : s.markedIndex; };
    EXPECT_FALSE(CommandChoosing(seen, pick, c.ok)) << c.what;
    EXPECT_TRUE(seen.opened) << c.what;
    EXPECT_EQ(setting, "") << c.what;
    EXPECT_EQ(rebuilds, before) << c.what;
    EXPECT_EQ(FileMenuItemText(*h.frame(), 1103), "&Language") << c.what;
    EXPECT_EQ(GetUIString(10018), "Cannot open file!") << c.what;
  }
  // Escape or the close box is Cancel too.
  h.dialogs.Expect(kChooseLanguageDialogId).Close();
  EXPECT_FALSE(Command());
  EXPECT_EQ(setting, "");
  EXPECT_EQ(rebuilds, before);
}

TEST_F(ChooseLanguageDialogTest, AMissingNamedFileGoesToEnglishWithoutTheDialog) {
  setting = "choose_language_test_gone.str";
  Rebuild();
  EXPECT_EQ(FileMenuItemText(*h.frame(), 1103), "&Language");
  EXPECT_TRUE(Command());
  EXPECT_EQ(setting, "");
  // Only the command after that shows the dialog.
  ListSeen seen;
  EXPECT_FALSE(CommandChoosing(seen, [](const ListSeen& s) { return s.upperIndex; }, false));
  EXPECT_TRUE(seen.opened);
}

TEST_F(ChooseLanguageDialogTest, WindowTakesItsButtonTextsFromTheActiveLanguageAndKeepsTheListOrder) {
  setting = UpperFile();
  Rebuild();
  // Entries stay in the order given (the list box is not sorted); a selection outside the list
  // selects nothing.
  const std::vector<std::string> names = {"Zulu", "alpha", "Mike"};
  struct Case {
    int selection;
    int shown;
  } cases[] = {{2, 2}, {-1, -1}, {3, -1}};
  for (const Case& c : cases) {
    ChooseLanguageWindow window(names, c.selection);
    ListSeen seen;
    h.dialogs.Expect(kChooseLanguageDialogId).Call([&seen](Dialog& d) { Look(d, seen); }).Cancel();
    EXPECT_EQ(window.DoModal(), kIdCancel);
    EXPECT_EQ(seen.entries, names);
    EXPECT_EQ(seen.selection, c.shown) << c.selection;
    EXPECT_EQ(seen.okText, "OK");
    EXPECT_EQ(seen.cancelText, "CANCEL");
    EXPECT_EQ(seen.caption, "Choose Language");
  }
  // A runtime table without the button labels keeps the resource's texts.
  ResetUIStrings();
  ChooseLanguageWindow window(names, 0);
  ListSeen seen;
  h.dialogs.Expect(kChooseLanguageDialogId).Call([&seen](Dialog& d) { Look(d, seen); }).Ok();
  EXPECT_EQ(window.DoModal(), kIdOk);
  EXPECT_EQ(window.selection, 0);
  EXPECT_EQ(seen.okText, "OK");
  EXPECT_EQ(seen.cancelText, "Cancel");
}

}  // namespace
