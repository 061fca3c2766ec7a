// The Choose Language dialog window: a list of the language files' display names with OK and Cancel.
//
// The list logic (which files, which entry is selected, what the choice does) is LanguageCommand's
// (language_command.h); this file is the window that shows the list and gives back the user's choice,
// plugged into the command through LanguageDialogUi.
#pragma once

#include <string>
#include <vector>

#include "app/language_command.h"
#include "platform/dialog.h"

// The dialog's title; the UI table has no row for it, so it is the same in every language.
inline constexpr char kChooseLanguageCaption[] = "Choose Language";

// The dialog resource: OK (kIdOk) and Cancel (kIdCancel) beside an unsorted list box
// (kChooseLanguageListId) that keeps its entries in the order they are added.
DialogTemplate ChooseLanguageTemplate();

class ChooseLanguageWindow : public Dialog {
 public:
  // Shows `displayNames` in this order with the entry `selection` selected (-1 or outside the list:
  // none).
  ChooseLanguageWindow(std::vector<std::string> displayNames, int selection);

  // The list's selection, exchanged with the list box: after OK the entry selected then, -1 when none.
  int selection = -1;

  // Fills the list, gives OK and Cancel their texts in the active language and selects the entry.
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;

 private:
  std::vector<std::string> displayNames_;
};

// Runs ChooseLanguageWindow modally over `owner` (null: the main window).
class ChooseLanguageDialogUi : public LanguageDialogUi {
 public:
  explicit ChooseLanguageDialogUi(Window* owner = nullptr) : owner_(owner) {}
  bool Run(const std::vector<std::string>& displayNames, int& selection) override;

 private:
  Window* owner_;
};

// The Language command with the real dialog (the program folder's language files).
bool LanguageCommand(std::string& languageStrings, const std::function<void()>& rebuildMenus);
// The menu's Language command: on the setting that names the language file, with the menus rebuilt
// as start-up builds them (hotkey texts and toolbar titles included).
void LanguageCommand();
