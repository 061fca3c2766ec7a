/*
 * Switches the language setting between empty and a file name picked from a list. LanguageCommand
 * has FillLanguageList scan the folder into the one shared dialog object, hands the display names
 * to the window, and uses the returned index to look up the file name at the same position. The
 * setting changes only once a choice is confirmed.
 */
#include "app/language_command.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "app/language_file.h"
#include "app/shell.h"

RunDialog<ChooseLanguageDialog, StateLayer::kApp> g_chooseLanguageDialog;

namespace {

std::string Lower(std::string text) {
  // The cast matters: tolower is undefined for negative values, which a plain char above 127 may
  // have.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsLanguageFileName(const std::string& name) {
  std::string lower = Lower(name);
  // The length test keeps the compare offset in range and rejects a bare ".str"; "de.STR" is
  // compared from offset 2 and passes.
  return lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".str") == 0 && lower != "orvanite.str";
}

}  // namespace

void FillLanguageList(ChooseLanguageDialog& dialog, const std::string& folder,
                      const std::string& activeFile) {
  dialog.fileNames.clear();
  dialog.displayNames.clear();
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code a folder that can't be opened gives an empty list instead of an exception.
  fs::directory_iterator it(folder.empty() ? std::string(".") : folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    std::string name = it->path().filename().string();
    if (IsLanguageFileName(name)) names.push_back(name);
  }
  // The directory gives its entries in no useful order; the list shows them by file name.
  std::sort(names.begin(), names.end());
  const std::string activeLower = Lower(activeFile);
  for (const std::string& name : names) {
    if (static_cast<int>(dialog.fileNames.size()) >= kLanguageListRoom) break;
    LanguageFile file;
    if (ReadLanguageFile(folder + name, file) != LanguageFileStatus::kOk) continue;
    if (!activeLower.empty() && Lower(name) == activeLower) {
      // The size before the push is the index this file is about to take.
      dialog.selectedIndex = static_cast<int>(dialog.fileNames.size());
    }
    dialog.fileNames.push_back(name);
    dialog.displayNames.push_back(file.displayName);
  }
}

bool LanguageCommand(std::string& languageStrings, LanguageDialogUi& ui,
                     const std::function<void()>& rebuildMenus, const std::string& folder) {
  ChooseLanguageDialog& dialog = g_chooseLanguageDialog.Get();
  if (languageStrings.empty()) {
    FillLanguageList(dialog, folder.empty() ? GetProgramDirectory() : folder, languageStrings);
    int count = static_cast<int>(dialog.fileNames.size());
    // The kept index may outlive its files: 5 with three files listed becomes -1.
    int selection = dialog.selectedIndex >= 0 && dialog.selectedIndex < count ? dialog.selectedIndex : -1;
    if (!ui.Run(dialog.displayNames, selection)) return false;
    dialog.selectedIndex = selection >= 0 && selection < count ? selection : -1;
    if (dialog.selectedIndex < 0) return false;
    languageStrings = dialog.fileNames[static_cast<size_t>(dialog.selectedIndex)];
  } else {
    languageStrings.clear();
  }
  // Runs after the setting has changed, because the rebuild reads it.
  if (rebuildMenus) rebuildMenus();
  return true;
}

void ResetLanguageCommand() { g_chooseLanguageDialog.Reset(); }
