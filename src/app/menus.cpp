#include "app/menus.h"

#include <cstring>
#include <map>

#include "app/language_command.h"
#include "app/shell.h"
#include "app/ui_catalogue.h"
#include "app/ui_strings.h"

// ---- MenuTree

size_t MenuTree::Clamp(int pos) const {
  if (pos < 0 || static_cast<size_t>(pos) > items_.size()) return items_.size();
  return static_cast<size_t>(pos);
}

int MenuTree::ItemId(int pos) const {
  if (pos < 0 || pos >= ItemCount()) return kMenuSeparatorId;
  const Item& item = items_[static_cast<size_t>(pos)];
  return item.popup ? kMenuPopupId : item.id;
}

std::string MenuTree::ItemText(int pos) const {
  if (pos < 0 || pos >= ItemCount()) return std::string();
  return items_[static_cast<size_t>(pos)].text;
}

MenuTarget* MenuTree::SubMenu(int pos) {
  if (pos < 0 || pos >= ItemCount()) return nullptr;
  return items_[static_cast<size_t>(pos)].popup.get();
}

void MenuTree::InsertItem(int pos, int id, const std::string& text) {
  items_.insert(items_.begin() + static_cast<long>(Clamp(pos)), Item{id, text, nullptr});
}

void MenuTree::InsertSeparator(int pos) {
  items_.insert(items_.begin() + static_cast<long>(Clamp(pos)), Item{kMenuSeparatorId, {}, nullptr});
}

MenuTarget* MenuTree::InsertPopup(int pos, const std::string& text) {
  auto popup = std::make_unique<MenuTree>();
  MenuTree* raw = popup.get();
  items_.insert(items_.begin() + static_cast<long>(Clamp(pos)), Item{kMenuPopupId, text, std::move(popup)});
  return raw;
}

void MenuTree::RemoveItem(int pos) {
  if (pos < 0 || pos >= ItemCount()) return;
  items_.erase(items_.begin() + pos);
}

void MenuTree::SetItemText(int pos, const std::string& text) {
  if (pos < 0 || pos >= ItemCount()) return;
  items_[static_cast<size_t>(pos)].text = text;
}

// ---- Outside programs

const char* OutsideProgramProfileName(OutsideProgram program) {
  switch (program) {
    case OutsideProgram::kCimagraphi: return "Cimagraphi";
    case OutsideProgram::kDeskProto: return "DeskProto";
    case OutsideProgram::kObjet: return "Objet Studio";
    case OutsideProgram::kPerfactory: return "Perfactory";
  }
  return "";
}

bool ProfileOutsideProgramPresence::IsInstalled(OutsideProgram program) const {
  return readInt_ && readInt_(kOutsideProgramSection, OutsideProgramProfileName(program), 0) != 0;
}

// ---- BuildMenus

namespace {

constexpr int32_t kCmdRestoreRemovedCurves = 7200;
constexpr int32_t kCmdRingSize = 9301;
constexpr int32_t kCmdShowNcProgram = 9121;
constexpr int32_t kCmdStlFor3Axis = 9131;
constexpr int32_t kCmdStlForRotary = 9132;
constexpr int32_t kTitleStlOutput = 99901;
constexpr int32_t kTitleExportPrint3D = 99902;
constexpr int32_t kTitleCimagraphi = 99903;
constexpr int32_t kCmdCimagraphiImportSurface = 1005;
constexpr int32_t kCmdCimagraphiImportGeometry = 1006;
constexpr int32_t kCmdCimagraphiExportSurface = 1007;
constexpr int32_t kCmdCimagraphiExportGeometry = 1008;
constexpr int32_t kCmdDeskProto = 1009;
constexpr int32_t kCmdObjet = 1010;
constexpr int32_t kCmdPerfactory = 1011;

// The popups that the later build steps add to, by their English titles in the built-in table.
constexpr char kFileTitle[] = "&File";
constexpr char kConfigurationTitle[] = "&Configuration";
constexpr char kCurveTitle[] = "C&urve";
constexpr char kMiscTitle[] = "&Misc";

bool LastIsSeparator(const MenuTarget& menu) {
  int n = menu.ItemCount();
  return n > 0 && menu.ItemId(n - 1) == kMenuSeparatorId;
}

int PositionOf(MenuTarget& parent, const MenuTarget* popup) {
  for (int pos = 0; pos < parent.ItemCount(); ++pos) {
    if (parent.SubMenu(pos) == popup) return pos;
  }
  return -1;
}

int PositionOfId(const MenuTarget& menu, int id) {
  for (int pos = 0; pos < menu.ItemCount(); ++pos) {
    if (menu.ItemId(pos) == id) return pos;
  }
  return -1;
}

// Builds the menu part into the bar, keeping for each popup built the English title of its row.
class MenuPartBuilder {
 public:
  MenuPartBuilder(MenuTarget& bar, LanguageStringReader& reader) : reader_(reader) {
    stack_.push_back(&bar);
  }

  // Builds from the first row; returns the index of the row after the menu part's end row (or the
  // table's end when a language file ends within the menu part).
  size_t Build(std::span<const UIStringEntry> table) {
    size_t next = table.size();
    for (size_t row = 0; row < table.size(); ++row) {
      if (reader_.IsOpen() && reader_.EndMet()) break;
      const UIStringEntry& entry = table[row];
      if (entry.id == kUITableEnd) {
        next = row + 1;
        break;
      }
      if (entry.id == kUISeparator) {
        if (Top().ItemCount() > 0 && !LastIsSeparator(Top())) Top().InsertSeparator(Top().ItemCount());
      } else if (entry.id == kUIPopupClose) {
        ClosePopup();
      } else {
        std::string text = reader_.Read(entry);
        if (entry.id == kCmdLanguage && reader_.IsOpen()) text = kChangeToEnglishText;
        if (entry.id == kUIPopupOpen) {
          MenuTarget* popup = Top().InsertPopup(Top().ItemCount(), text);
          titles_[popup] = entry.text;
          stack_.push_back(popup);
        } else {
          Top().InsertItem(Top().ItemCount(), entry.id, text);
        }
      }
    }
    // When the file ended within the menu part, the popups still open are closed as their close rows
    // would have closed them, so that none ends with a separator or stands empty.
    while (stack_.size() > 1) ClosePopup();
    return next;
  }

  // The popup built from the row with this English title, or null when the bar lacks it.
  MenuTarget* Find(const char* englishTitle) const {
    for (const auto& [popup, title] : titles_) {
      if (std::strcmp(title, englishTitle) == 0) return popup;
    }
    return nullptr;
  }

  // The popup's parent menu (the bar for a top-level popup), or null.
  MenuTarget* ParentOf(const MenuTarget* popup) const {
    auto it = parents_.find(popup);
    return it == parents_.end() ? nullptr : it->second;
  }

  void Forget(MenuTarget* popup) {
    titles_.erase(popup);
    parents_.erase(popup);
  }

 private:
  MenuTarget& Top() { return *stack_.back(); }

  void ClosePopup() {
    if (stack_.size() < 2) return;  // a close row without an open popup: nothing to end
    MenuTarget* popup = stack_.back();
    stack_.pop_back();
    MenuTarget& parent = *stack_.back();
    if (LastIsSeparator(*popup)) popup->RemoveItem(popup->ItemCount() - 1);
    if (popup->ItemCount() == 0) {
      int pos = PositionOf(parent, popup);
      Forget(popup);
      if (pos >= 0) parent.RemoveItem(pos);
      return;
    }
    parents_[popup] = &parent;
  }

  LanguageStringReader& reader_;
  std::vector<MenuTarget*> stack_;
  std::map<MenuTarget*, const char*> titles_;
  std::map<const MenuTarget*, MenuTarget*> parents_;
};

// Copies a lookup, since the ring reuses its slots.
std::string Text(int id) { return GetUIString(id); }

void FillStringPart(std::span<const UIStringEntry> table, size_t row, LanguageStringReader& reader) {
  ClearUIStringTable();
  for (; row < table.size(); ++row) {
    if (reader.IsOpen() && reader.EndMet()) break;
    const UIStringEntry& entry = table[row];
    if (entry.id < 0) break;
    std::string text = reader.Read(entry);
    if (text.empty()) continue;
    if (!AppendUIString(entry.id, text)) break;
  }
}

bool WordOrInstalled(bool* word, const OutsideProgramPresence* presence, OutsideProgram program) {
  if (word && *word) return true;
  if (!presence || !presence->IsInstalled(program)) return false;
  if (word) *word = true;
  return true;
}

void AddOutsideProgramPopup(MenuTarget& file, MenuTarget* configuration, const MenuBuildInput& input) {
  OutsideProgramWords none;
  OutsideProgramWords& words = input.words ? *input.words : none;
  bool cimagraphi = WordOrInstalled(&words.cimagraphi, input.presence, OutsideProgram::kCimagraphi);
  bool deskProto = WordOrInstalled(&words.deskProto, input.presence, OutsideProgram::kDeskProto);
  bool objet = WordOrInstalled(&words.objet, input.presence, OutsideProgram::kObjet);
  bool perfactory = WordOrInstalled(&words.perfactory, input.presence, OutsideProgram::kPerfactory);
  if (!cimagraphi && !deskProto && !objet && !perfactory) return;

  // The popup stands after the File menu's second separator, followed by a new separator and then
  // the Configuration popup; when that popup is missing, at the end of the File menu.
  int pos = configuration ? PositionOf(file, configuration) : -1;
  MenuTarget* popup;
  if (pos >= 0) {
    file.InsertSeparator(pos);
    popup = file.InsertPopup(pos, Text(kTitleExportPrint3D));
  } else {
    if (file.ItemCount() > 0 && !LastIsSeparator(file)) file.InsertSeparator(file.ItemCount());
    popup = file.InsertPopup(file.ItemCount(), Text(kTitleExportPrint3D));
  }
  if (cimagraphi) {
    MenuTarget* sub = popup->InsertPopup(popup->ItemCount(), Text(kTitleCimagraphi));
    sub->InsertItem(sub->ItemCount(), kCmdCimagraphiImportGeometry, Text(kCmdCimagraphiImportGeometry));
    sub->InsertItem(sub->ItemCount(), kCmdCimagraphiImportSurface, Text(kCmdCimagraphiImportSurface));
    sub->InsertSeparator(sub->ItemCount());
    sub->InsertItem(sub->ItemCount(), kCmdCimagraphiExportGeometry, Text(kCmdCimagraphiExportGeometry));
    sub->InsertItem(sub->ItemCount(), kCmdCimagraphiExportSurface, Text(kCmdCimagraphiExportSurface));
  }
  if (deskProto) popup->InsertItem(popup->ItemCount(), kCmdDeskProto, Text(kCmdDeskProto));
  if (objet) popup->InsertItem(popup->ItemCount(), kCmdObjet, Text(kCmdObjet));
  if (perfactory) popup->InsertItem(popup->ItemCount(), kCmdPerfactory, Text(kCmdPerfactory));
}

}  // namespace

MenuBuildResult BuildMenus(MenuTarget& bar, const MenuBuildInput& input) {
  MenuBuildResult result;
  const std::string folder = input.programFolder.empty() ? GetProgramDirectory() : input.programFolder;

  // 1. The language file named by the setting, when it is valid.
  LanguageFile file;
  if (!input.languageFile.empty()) {
    result.languageStatus = ReadLanguageFile(folder + input.languageFile, file);
    result.languageFileUsed = result.languageStatus == LanguageFileStatus::kOk;
  }
  BuildMenusFrom(bar, input, result.languageFileUsed ? &file : nullptr, BuiltInUITable());
  if (result.languageStatus == LanguageFileStatus::kOutsideFormat) {
    ShowMessage(Text(10016) + "\n" + folder + input.languageFile);
  }
  return result;
}

void BuildMenusFrom(MenuTarget& bar, const MenuBuildInput& input, const LanguageFile* file,
                    std::span<const UIStringEntry> table) {
  LanguageStringReader reader(file);

  // 2. A new, empty bar.
  while (bar.ItemCount() > 0) bar.RemoveItem(bar.ItemCount() - 1);

  // 3. The menu part.
  MenuPartBuilder menus(bar, reader);
  size_t stringRow = menus.Build(table);

  // The Language item is always on the bar, so that the user can go back to English from a language
  // file that ended before it.
  MenuTarget* fileMenu = menus.Find(kFileTitle);
  if (!fileMenu) {
    fileMenu = bar.InsertPopup(0, kFileTitle);
  }
  if (PositionOfId(*fileMenu, kCmdLanguage) < 0) {
    fileMenu->InsertItem(fileMenu->ItemCount(), kCmdLanguage,
                         reader.IsOpen() ? kChangeToEnglishText : "&Language");
  }

  // 4. Hotkey texts.
  if (input.appendHotkeys) input.appendHotkeys(bar);

  // 5. The string part.
  FillStringPart(table, stringRow, reader);

  // 7. Toolbar titles.
  if (input.setToolBarTitles) input.setToolBarTitles();

  // 8. The items the table does not hold, in the active language.
  if (MenuTarget* curve = menus.Find(kCurveTitle)) {
    curve->InsertItem(curve->ItemCount(), kCmdRestoreRemovedCurves, Text(kCmdRestoreRemovedCurves));
  }
  if (MenuTarget* misc = menus.Find(kMiscTitle)) {
    misc->InsertItem(misc->ItemCount(), kCmdRingSize, Text(kCmdRingSize));
    int after = PositionOfId(*misc, kCmdShowNcProgram);
    int pos = after >= 0 ? after + 1 : misc->ItemCount();
    MenuTarget* stl = misc->InsertPopup(pos, Text(kTitleStlOutput));
    stl->InsertItem(stl->ItemCount(), kCmdStlFor3Axis, Text(kCmdStlFor3Axis));
    stl->InsertItem(stl->ItemCount(), kCmdStlForRotary, Text(kCmdStlForRotary));
  }
  MenuTarget* configuration = menus.Find(kConfigurationTitle);
  if (configuration && menus.ParentOf(configuration) != fileMenu) configuration = nullptr;
  AddOutsideProgramPopup(*fileMenu, configuration, input);
}
