/*
 * Builds a small menu tree in memory and checks how it is addressed: by position, by command id
 * through nested popups, and by its text. One builder supplies the same tree to the position,
 * search and revision tests, so a change to its order shifts the positions they use. The text
 * checks call static helpers and need no menu.
 */
#include "platform/menu.h"

#include <gtest/gtest.h>

namespace {

// Positions run from 0 (New) to 4 (Exit), the separator counting as one; the popup at 3 holds
// command 1100.
std::unique_ptr<Menu> FileMenu() {
  auto file = std::make_unique<Menu>();
  file->AppendItem(57600, "&New");
  file->AppendItem(57601, "&Open\tCtrl+O");
  file->AppendSeparator();
  auto config = std::make_unique<Menu>();
  config->AppendItem(1100, "&Colors");
  file->AppendPopup(std::move(config), "&Configuration");
  file->AppendItem(57665, "E&xit");
  return file;
}

TEST(MenuTest, ItemsByPosition) {
  auto file = FileMenu();
  ASSERT_EQ(file->Count(), 5);
  EXPECT_EQ(file->GetItemId(0), 57600);
  EXPECT_EQ(file->GetItemId(2), Menu::kSeparatorId);
  EXPECT_EQ(file->GetItemId(3), Menu::kPopupId);
  EXPECT_EQ(file->GetItemId(99), Menu::kPopupId);
  EXPECT_EQ(file->GetItemId(-1), Menu::kPopupId);
  EXPECT_EQ(file->GetItemText(1), "&Open\tCtrl+O");
  EXPECT_EQ(file->GetItemText(99), "");
  ASSERT_NE(file->GetSubMenu(3), nullptr);
  EXPECT_EQ(file->GetSubMenu(3)->GetItemId(0), 1100);
  EXPECT_EQ(file->GetSubMenu(0), nullptr);

  file->InsertItem(1, 1000, "&Insert");
  EXPECT_EQ(file->GetItemId(1), 1000);
  EXPECT_EQ(file->GetItemId(2), 57601);
  file->InsertItem(-1, 1200, "End");
  EXPECT_EQ(file->GetItemId(file->Count() - 1), 1200);
  file->InsertItem(500, 1201, "After end");
  EXPECT_EQ(file->GetItemId(file->Count() - 1), 1201);

  // The insertion at 1 and this removal at 0 cancel out, so the popup is back at position 3 for
  // the change below.
  EXPECT_TRUE(file->RemoveItem(0));
  EXPECT_EQ(file->GetItemId(0), 1000);
  EXPECT_FALSE(file->RemoveItem(file->Count()));

  // Modify turns a popup into a text item; check state survives.
  EXPECT_TRUE(file->ModifyItem(3, 4000, "Cut&&&Paste"));
  EXPECT_EQ(file->GetItemId(3), 4000);
  EXPECT_EQ(file->GetSubMenu(3), nullptr);
  EXPECT_FALSE(file->ModifyItem(-2, 1, "x"));
}

TEST(MenuTest, CheckMarksAndSearchReachSubmenus) {
  auto bar = std::make_unique<Menu>();
  bar->AppendPopup(FileMenu(), "&File");
  // The result is the mark's earlier state, so setting it gives false and clearing it gives true.
  // An unknown id also gives false.
  EXPECT_FALSE(bar->CheckCommand(1100, true));
  Menu::Found found = bar->FindCommand(1100);
  ASSERT_TRUE(found);
  EXPECT_TRUE(found.menu->IsChecked(found.pos));
  EXPECT_TRUE(bar->CheckCommand(1100, false));
  EXPECT_FALSE(found.menu->IsChecked(found.pos));
  EXPECT_FALSE(bar->FindCommand(4242));
  EXPECT_FALSE(bar->CheckCommand(4242, true));
}

TEST(MenuTest, RevisionMovesOnEveryChangeAlsoInSubmenus) {
  auto bar = std::make_unique<Menu>();
  // The bar takes ownership; this pointer is used only while the popup is still in it.
  Menu* file = bar->AppendPopup(FileMenu(), "&File");
  uint64_t r0 = bar->Revision();
  file->GetSubMenu(3)->AppendItem(1101, "&Directories");
  uint64_t r1 = bar->Revision();
  EXPECT_GT(r1, r0);
  bar->RemoveItem(0);
  // A plain sum over submenus could drop when one leaves; the revision must still rise.
  EXPECT_GT(bar->Revision(), r1);
}

TEST(MenuTest, TextHelpers) {
  struct Case {
    const char* text;
    const char* label;
    const char* hotkey;
    char mnemonic;
  };
  // In "Cut&&&Paste" the first two ampersands give one literal ampersand and the third marks P.
  const Case cases[] = {
      {"&Open\tCtrl+O", "Open", "Ctrl+O", 'O'},
      {"Cut&&&Paste", "Cut&Paste", "", 'P'},
      {"E&xit", "Exit", "", 'x'},
      {"Plain", "Plain", "", 0},
      {"\tF5", "", "F5", 0},
      {"Trailing&", "Trailing", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Menu::DisplayLabel(c.text), c.label);
    EXPECT_EQ(Menu::HotkeyPart(c.text), c.hotkey);
    EXPECT_EQ(Menu::Mnemonic(c.text), c.mnemonic);
  }
  EXPECT_EQ(Menu::LabelPart("&Open\tCtrl+O"), "&Open");
}

}  // namespace
