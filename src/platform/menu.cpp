/*
 * Edits a tree of menu items by position and answers queries about it. Positions go through one
 * bounds check, so a bad position gives a neutral answer or, when inserting, an append. Edits that
 * change something stamp the menu with the next number of a clock shared by all menus, and
 * Revision reports the newest stamp in the tree. The command functions search the submenus first
 * and then act on the menu that holds the item. The static text helpers split an item's text at
 * its first tab and interpret the '&' marks.
 */
#include "platform/menu.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {
// One clock for all menus, so that a removed submenu can never make a later total look unchanged.
std::atomic<uint64_t> g_menuClock{0};
}  // namespace

// The stamp is higher than any handed out before. If a menu at 3 loses a submenu at 7, it gets at
// least 8 itself, so the tree's newest stamp still rises.
void Menu::Touch() { revision_ = ++g_menuClock; }

// The pointer goes into the item vector, so it holds only until the next insertion or removal.
const Menu::Item* Menu::At(int pos) const {
  if (pos < 0 || pos >= Count()) return nullptr;
  return &items_[static_cast<size_t>(pos)];
}

Menu::Item* Menu::At(int pos) {
  if (pos < 0 || pos >= Count()) return nullptr;
  return &items_[static_cast<size_t>(pos)];
}

// Unlike At, a position outside the menu is no failure here: with three items, -1, 3 and 9 all
// give 3, the end.
size_t Menu::InsertIndex(int pos) const {
  if (pos < 0 || pos >= Count()) return items_.size();
  return static_cast<size_t>(pos);
}

int Menu::GetItemId(int pos) const {
  const Item* item = At(pos);
  if (item == nullptr || item->popup) return kPopupId;
  return item->separator ? kSeparatorId : item->id;
}

std::string Menu::GetItemText(int pos) const {
  const Item* item = At(pos);
  return item == nullptr ? std::string() : item->text;
}

bool Menu::IsSeparator(int pos) const {
  const Item* item = At(pos);
  return item != nullptr && item->separator;
}

Menu* Menu::GetSubMenu(int pos) {
  Item* item = At(pos);
  return item == nullptr ? nullptr : item->popup.get();
}

const Menu* Menu::GetSubMenu(int pos) const {
  const Item* item = At(pos);
  return item == nullptr ? nullptr : item->popup.get();
}

bool Menu::IsChecked(int pos) const {
  const Item* item = At(pos);
  return item != nullptr && item->checked;
}

bool Menu::IsEnabled(int pos) const {
  const Item* item = At(pos);
  return item != nullptr && item->enabled;
}

void Menu::InsertItem(int pos, int id, const std::string& text) {
  Item item;
  item.id = id;
  item.text = text;
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(InsertIndex(pos)), std::move(item));
  Touch();
}

void Menu::InsertSeparator(int pos) {
  Item item;
  item.separator = true;
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(InsertIndex(pos)), std::move(item));
  Touch();
}

Menu* Menu::InsertPopup(int pos, std::unique_ptr<Menu> popup, const std::string& text) {
  if (!popup) return nullptr;
  Item item;
  item.id = kPopupId;
  item.text = text;
  item.popup = std::move(popup);
  // The pointer is read before the item is moved into the vector, which leaves the local one
  // empty. It stays good when the vector grows, since only the owning pointer moves, not the
  // submenu.
  Menu* result = item.popup.get();
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(InsertIndex(pos)), std::move(item));
  Touch();
  return result;
}

bool Menu::RemoveItem(int pos) {
  if (At(pos) == nullptr) return false;
  items_.erase(items_.begin() + pos);
  Touch();
  return true;
}

std::unique_ptr<Menu> Menu::TakePopup(int pos) {
  Item* item = At(pos);
  if (item == nullptr || !item->popup) return nullptr;
  // The submenu must leave the item before the erase, which would otherwise destroy it.
  std::unique_ptr<Menu> popup = std::move(item->popup);
  items_.erase(items_.begin() + pos);
  Touch();
  return popup;
}

bool Menu::ModifyItem(int pos, int id, const std::string& text) {
  Item* item = At(pos);
  if (item == nullptr) return false;
  item->id = id;
  item->text = text;
  item->separator = false;
  // This destroys the submenu, so pointers to it obtained earlier must not be used afterwards.
  item->popup.reset();
  Touch();
  return true;
}

bool Menu::SetItemText(int pos, const std::string& text) {
  Item* item = At(pos);
  if (item == nullptr) return false;
  // Setting the same value again leaves the stamp alone and so causes no redraw.
  if (item->text != text) {
    item->text = text;
    Touch();
  }
  return true;
}

bool Menu::SetChecked(int pos, bool checked) {
  Item* item = At(pos);
  if (item == nullptr) return false;
  if (item->checked != checked) {
    item->checked = checked;
    Touch();
  }
  return true;
}

bool Menu::SetEnabled(int pos, bool enabled) {
  Item* item = At(pos);
  if (item == nullptr) return false;
  if (item->enabled != enabled) {
    item->enabled = enabled;
    Touch();
  }
  return true;
}

void Menu::Clear() {
  items_.clear();
  Touch();
}

// Goes depth first in item order, so a match inside a popup wins over a later item beside that
// popup. Popups and separators never match by their own id. The result names the menu that
// directly holds the item, with the position in that menu.
Menu::Found Menu::FindCommand(int id) {
  for (int pos = 0; pos < Count(); ++pos) {
    Item& item = items_[static_cast<size_t>(pos)];
    if (item.popup) {
      if (Found found = item.popup->FindCommand(id)) return found;
    } else if (!item.separator && item.id == id) {
      return Found{this, pos};
    }
  }
  return Found{};
}

bool Menu::CheckCommand(int id, bool checked) {
  Found found = FindCommand(id);
  if (!found) return false;
  // The old state has to be read before the change, as SetChecked reports only whether the
  // position exists.
  bool previous = found.menu->IsChecked(found.pos);
  found.menu->SetChecked(found.pos, checked);
  return previous;
}

bool Menu::EnableCommand(int id, bool enabled) {
  Found found = FindCommand(id);
  if (!found) return false;
  bool previous = found.menu->IsEnabled(found.pos);
  found.menu->SetEnabled(found.pos, enabled);
  return previous;
}

uint64_t Menu::Revision() const {
  uint64_t newest = revision_;
  for (const Item& item : items_)
    if (item.popup) newest = std::max(newest, item.popup->Revision());
  return newest;
}

std::string Menu::LabelPart(const std::string& text) {
  size_t tab = text.find('\t');
  return tab == std::string::npos ? text : text.substr(0, tab);
}

std::string Menu::HotkeyPart(const std::string& text) {
  size_t tab = text.find('\t');
  return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

std::string Menu::DisplayLabel(const std::string& text) {
  std::string label = LabelPart(text);
  std::string out;
  out.reserve(label.size());
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] == '&') {
      // In "Cut&&&Paste" the first two marks give one '&' and the third is dropped. A lone '&' at
      // the end is dropped too.
      if (i + 1 < label.size() && label[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += label[i];
  }
  return out;
}

char Menu::Mnemonic(const std::string& text) {
  std::string label = LabelPart(text);
  for (size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] != '&') continue;
    if (label[i + 1] == '&') {
      // Skips the second half of a pair so that it can't start a mnemonic: "Cut&&&Paste" gives
      // 'P', while "A&&B" gives 0.
      ++i;
      continue;
    }
    return label[i + 1];
  }
  return 0;
}
