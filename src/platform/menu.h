// Menus as a model the program edits by position; the backend shows the model.
//
// A menu is a list of items: text items with a command id, separators (id 0) and popups (id query -1)
// that own a submenu. Item texts carry '&' before the mnemonic letter ("&&" for a plain '&') and,
// after a tab, the hotkey text shown at the right ("&Open\tCtrl+O").
//
// The menu bar is a Menu whose items are the popups. A maximised child window adds no item in front of
// the bar here (the toolkit shows its window buttons elsewhere), so bar positions never shift.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Menu {
 public:
  // Id query results beside command ids.
  static constexpr int kSeparatorId = 0;
  static constexpr int kPopupId = -1;  // also the answer for a position outside the menu

  Menu() = default;
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  // Command id at the position; 0 for a separator; -1 for a popup or a position outside the menu.
  int GetItemId(int pos) const;
  // Text at the position (empty for separators and outside positions).
  std::string GetItemText(int pos) const;
  bool IsSeparator(int pos) const;
  bool IsPopup(int pos) const { return GetSubMenu(pos) != nullptr; }
  Menu* GetSubMenu(int pos);
  const Menu* GetSubMenu(int pos) const;
  bool IsChecked(int pos) const;
  bool IsEnabled(int pos) const;

  // Appending and inserting. A position below 0 or at/after the end appends. Return false only on
  // a null popup.
  void AppendItem(int id, const std::string& text) { InsertItem(-1, id, text); }
  void AppendSeparator() { InsertSeparator(-1); }
  Menu* AppendPopup(std::unique_ptr<Menu> popup, const std::string& text) {
    return InsertPopup(-1, std::move(popup), text);
  }
  void InsertItem(int pos, int id, const std::string& text);
  void InsertSeparator(int pos);
  // Takes the submenu; returns it (null when `popup` was null, nothing inserted).
  Menu* InsertPopup(int pos, std::unique_ptr<Menu> popup, const std::string& text);
  // Removes the item (a popup's submenu goes with it). False for a position outside the menu.
  bool RemoveItem(int pos);
  // Detaches a popup's submenu and removes its item; null when the item is no popup.
  std::unique_ptr<Menu> TakePopup(int pos);
  // Makes the item at the position a text item with this id and text (a popup loses its submenu,
  // a separator becomes a text item). Check and enable states are kept. False outside the menu.
  bool ModifyItem(int pos, int id, const std::string& text);
  // Replaces only the text (a popup keeps its submenu). False outside the menu.
  bool SetItemText(int pos, const std::string& text);
  bool SetChecked(int pos, bool checked);
  bool SetEnabled(int pos, bool enabled);
  void Clear();

  // Search by command id through this menu and its submenus: the first item with the id.
  struct Found {
    Menu* menu = nullptr;
    int pos = -1;
    explicit operator bool() const { return menu != nullptr; }
  };
  Found FindCommand(int id);
  // Check mark by command; returns the previous state (false when the command is not in the menu).
  bool CheckCommand(int id, bool checked);
  bool EnableCommand(int id, bool enabled);

  // Moves forward on every change of this menu or its submenus; backends redraw when it moved.
  uint64_t Revision() const;

  // Text helpers.
  // The label without mnemonic marks and without the hotkey part ("Cut&&&Paste\tX" -> "Cut&Paste").
  static std::string DisplayLabel(const std::string& text);
  // The label part before the first tab, marks kept.
  static std::string LabelPart(const std::string& text);
  // The hotkey text after the first tab (empty without a tab).
  static std::string HotkeyPart(const std::string& text);
  // The mnemonic letter (the character after a single '&'), 0 when there is none.
  static char Mnemonic(const std::string& text);

 private:
  struct Item {
    int id = 0;
    std::string text;
    bool separator = false;
    bool checked = false;
    bool enabled = true;
    std::unique_ptr<Menu> popup;
  };
  const Item* At(int pos) const;
  Item* At(int pos);
  size_t InsertIndex(int pos) const;
  void Touch();

  std::vector<Item> items_;
  uint64_t revision_ = 0;
};
