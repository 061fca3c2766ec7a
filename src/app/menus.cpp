#include "app/menus.h"

#include <cstring>
#include <map>
#include <memory>

#include "app/hotkeys.h"
#include "app/language_command.h"
#include "app/shell.h"
#include "app/ui_catalogue.h"
#include "app/ui_strings.h"
#include "platform/framework.h"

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
  return profile_.GetInt(kOutsideProgramSection, OutsideProgramProfileName(program), 0) != 0;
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

bool LastIsSeparator(const Menu& menu) { return menu.Count() > 0 && menu.IsSeparator(menu.Count() - 1); }

int PositionOf(Menu& parent, const Menu* popup) {
  for (int pos = 0; pos < parent.Count(); ++pos) {
    if (parent.GetSubMenu(pos) == popup) return pos;
  }
  return -1;
}

int PositionOfId(const Menu& menu, int id) {
  for (int pos = 0; pos < menu.Count(); ++pos) {
    if (menu.GetItemId(pos) == id) return pos;
  }
  return -1;
}

// Builds the menu part into the bar, keeping for each popup built the English title of its row.
class MenuPartBuilder {
 public:
  MenuPartBuilder(Menu& bar, LanguageStringReader& reader) : reader_(reader) {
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
        if (Top().Count() > 0 && !LastIsSeparator(Top())) Top().AppendSeparator();
      } else if (entry.id == kUIPopupClose) {
        ClosePopup();
      } else {
        std::string text = reader_.Read(entry);
        if (entry.id == kCmdLanguage && reader_.IsOpen()) text = kChangeToEnglishText;
        if (entry.id == kUIPopupOpen) {
          Menu* popup = Top().AppendPopup(std::make_unique<Menu>(), text);
          titles_[popup] = entry.text;
          stack_.push_back(popup);
        } else {
          Top().AppendItem(entry.id, text);
        }
      }
    }
    // When the file ended within the menu part, the popups still open are closed as their close rows
    // would have closed them, so that none ends with a separator or stands empty.
    while (stack_.size() > 1) ClosePopup();
    return next;
  }

  // The popup built from the row with this English title, or null when the bar lacks it.
  Menu* Find(const char* englishTitle) const {
    for (const auto& [popup, title] : titles_) {
      if (std::strcmp(title, englishTitle) == 0) return popup;
    }
    return nullptr;
  }

  // The popup's parent menu (the bar for a top-level popup), or null.
  Menu* ParentOf(const Menu* popup) const {
    auto it = parents_.find(popup);
    return it == parents_.end() ? nullptr : it->second;
  }

  void Forget(Menu* popup) {
    titles_.erase(popup);
    parents_.erase(popup);
  }

 private:
  Menu& Top() { return *stack_.back(); }

  void ClosePopup() {
    if (stack_.size() < 2) return;  // a close row without an open popup: nothing to end
    Menu* popup = stack_.back();
    stack_.pop_back();
    Menu& parent = *stack_.back();
    if (LastIsSeparator(*popup)) popup->RemoveItem(popup->Count() - 1);
    if (popup->Count() == 0) {
      int pos = PositionOf(parent, popup);
      Forget(popup);
      if (pos >= 0) parent.RemoveItem(pos);
      return;
    }
    parents_[popup] = &parent;
  }

  LanguageStringReader& reader_;
  std::vector<Menu*> stack_;
  std::map<Menu*, const char*> titles_;
  std::map<const Menu*, Menu*> parents_;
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

void AddOutsideProgramPopup(Menu& file, Menu* configuration, const MenuBuildInput& input) {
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
  Menu* popup;
  if (pos >= 0) {
    file.InsertSeparator(pos);
    popup = file.InsertPopup(pos, std::make_unique<Menu>(), Text(kTitleExportPrint3D));
  } else {
    if (file.Count() > 0 && !LastIsSeparator(file)) file.AppendSeparator();
    popup = file.AppendPopup(std::make_unique<Menu>(), Text(kTitleExportPrint3D));
  }
  if (cimagraphi) {
    Menu* sub = popup->AppendPopup(std::make_unique<Menu>(), Text(kTitleCimagraphi));
    sub->AppendItem(kCmdCimagraphiImportGeometry, Text(kCmdCimagraphiImportGeometry));
    sub->AppendItem(kCmdCimagraphiImportSurface, Text(kCmdCimagraphiImportSurface));
    sub->AppendSeparator();
    sub->AppendItem(kCmdCimagraphiExportGeometry, Text(kCmdCimagraphiExportGeometry));
    sub->AppendItem(kCmdCimagraphiExportSurface, Text(kCmdCimagraphiExportSurface));
  }
  if (deskProto) popup->AppendItem(kCmdDeskProto, Text(kCmdDeskProto));
  if (objet) popup->AppendItem(kCmdObjet, Text(kCmdObjet));
  if (perfactory) popup->AppendItem(kCmdPerfactory, Text(kCmdPerfactory));
}

}  // namespace

MenuBuildResult BuildMenus(Menu& bar, const MenuBuildInput& input) {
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

MenuBuildResult BuildFrameMenus(MainFrame& frame, const MenuBuildInput& input) {
  auto bar = std::make_unique<Menu>();
  Menu& built = *bar;
  frame.SetMenuBar(std::move(bar));
  MenuBuildResult result = BuildMenus(built, input);
  frame.DrawMenuBar();
  return result;
}

void BuildMenusFrom(Menu& bar, const MenuBuildInput& input, const LanguageFile* file,
                    std::span<const UIStringEntry> table) {
  LanguageStringReader reader(file);

  // 2. A new, empty bar.
  bar.Clear();

  // 3. The menu part.
  MenuPartBuilder menus(bar, reader);
  size_t stringRow = menus.Build(table);

  // The Language item is always on the bar, so that the user can go back to English from a language
  // file that ended before it.
  Menu* fileMenu = menus.Find(kFileTitle);
  if (!fileMenu) {
    fileMenu = bar.InsertPopup(0, std::make_unique<Menu>(), kFileTitle);
  }
  if (PositionOfId(*fileMenu, kCmdLanguage) < 0) {
    fileMenu->AppendItem(kCmdLanguage, reader.IsOpen() ? kChangeToEnglishText : "&Language");
  }

  // 4. Hotkey texts.
  if (input.appendHotkeys) input.appendHotkeys(bar);
  else AppendHotkeysToMenu(bar);

  // 5. The string part.
  FillStringPart(table, stringRow, reader);

  // 7. Toolbar titles.
  if (input.setToolBarTitles) input.setToolBarTitles();

  // 8. The items the table does not hold, in the active language.
  if (Menu* curve = menus.Find(kCurveTitle)) {
    curve->AppendItem(kCmdRestoreRemovedCurves, Text(kCmdRestoreRemovedCurves));
  }
  if (Menu* misc = menus.Find(kMiscTitle)) {
    misc->AppendItem(kCmdRingSize, Text(kCmdRingSize));
    int after = PositionOfId(*misc, kCmdShowNcProgram);
    int pos = after >= 0 ? after + 1 : misc->Count();
    Menu* stl = misc->InsertPopup(pos, std::make_unique<Menu>(), Text(kTitleStlOutput));
    stl->AppendItem(kCmdStlFor3Axis, Text(kCmdStlFor3Axis));
    stl->AppendItem(kCmdStlForRotary, Text(kCmdStlForRotary));
  }
  Menu* configuration = menus.Find(kConfigurationTitle);
  if (configuration && menus.ParentOf(configuration) != fileMenu) configuration = nullptr;
  AddOutsideProgramPopup(*fileMenu, configuration, input);
}
