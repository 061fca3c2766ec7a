// The Language command (1103) and the Choose Language list.
//
// With the built-in English texts active the command shows the Choose Language dialog, which lists the
// language files of the program folder under their display names; with a language file active it goes
// back to English without a dialog. Either way the menus and the string table are built again.
//
// The dialog window itself belongs to the dialog framework: it is reached through LanguageDialogUi,
// which shows the list and gives back the user's choice. Everything else (which files are listed, what
// is selected, what the choice does) is here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/dialog_kit.h"

inline constexpr int kChooseLanguageDialogId = 149;
inline constexpr int kChooseLanguageListId = 1401;
inline constexpr int kLanguageListRoom = 256;
// The item text of the Language command while a language file is active.
inline constexpr char kChangeToEnglishText[] = "Change to English (&L)";

// The Choose Language dialog's data; one object serves the whole run.
struct ChooseLanguageDialog {
  int selectedIndex = 0;                  // kept between uses; -1 when OK left nothing selected
  std::vector<std::string> fileNames;     // the listed files, in list order
  std::vector<std::string> displayNames;  // the list box entries, same order
};
extern RunDialog<ChooseLanguageDialog, StateLayer::kApp> g_chooseLanguageDialog;

// What the dialog window must do: show the entries in the given order (not sorted), with `selection`
// selected (-1: none), and run modally. Returns true on OK, with `selection` set to the entry selected
// then (-1 when none); false on Cancel, leaving `selection` alone.
class LanguageDialogUi {
 public:
  virtual ~LanguageDialogUi() = default;
  virtual bool Run(const std::vector<std::string>& displayNames, int& selection) = 0;
};

// Fills the dialog's list from the language files in `folder` (a path ending in '/'): every regular
// file whose name ends in ".str" (ignoring case) except "orvanite.str", whose magic matches and which
// the reader accepts, listed under its display name, in file-name order, at most kLanguageListRoom.
// A file whose name equals `activeFile` (ignoring case) becomes the selected index.
void FillLanguageList(ChooseLanguageDialog& dialog, const std::string& folder,
                      const std::string& activeFile);

// The Language command. `languageStrings` is the setting naming the active language file (empty:
// English); `rebuildMenus` builds the menus and the string table again from it. The dialog lists the
// files of `folder` (the program folder when empty). Returns true when the menus were rebuilt.
bool LanguageCommand(std::string& languageStrings, LanguageDialogUi& ui,
                     const std::function<void()>& rebuildMenus, const std::string& folder = {});

// Forgets the dialog object, as at start-up.
void ResetLanguageCommand();
