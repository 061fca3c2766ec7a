// Building the menu bar and the runtime UI string table from the built-in UI table and the active
// language file.
//
// BuildMenus fills a menu bar of the framework's menu model (platform/menu.h), which the main frame
// shows.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/language_file.h"
#include "app/ui_catalogue.h"
#include "platform/menu.h"
#include "platform/profile.h"

class MainFrame;

// The configuration words that show the outside programs' menu items. A registry test of BuildMenus
// may switch a word on for the rest of the run; nothing switches one off.
struct OutsideProgramWords {
  bool cimagraphi = false;
  bool deskProto = false;
  bool objet = false;
  bool perfactory = false;
};

enum class OutsideProgram { kCimagraphi, kDeskProto, kObjet, kPerfactory };

// Whether an outside program is installed on this machine. The programs announce themselves through
// registry keys where they exist; this desktop has none, so their presence is read from the profile.
class OutsideProgramPresence {
 public:
  virtual ~OutsideProgramPresence() = default;
  virtual bool IsInstalled(OutsideProgram program) const = 0;
};

// Reads the presence from the profile: section kOutsideProgramSection holds one integer per program
// under the name OutsideProgramProfileName(program); a value other than 0 means installed.
inline constexpr char kOutsideProgramSection[] = "Outside Programs";
const char* OutsideProgramProfileName(OutsideProgram program);
class ProfileOutsideProgramPresence : public OutsideProgramPresence {
 public:
  explicit ProfileOutsideProgramPresence(Profile& profile) : profile_(profile) {}
  bool IsInstalled(OutsideProgram program) const override;

 private:
  Profile& profile_;
};

struct MenuBuildInput {
  // The setting naming the active language file in `programFolder` (empty: the built-in English).
  std::string languageFile;
  // Ends with '/'; empty means GetProgramDirectory().
  std::string programFolder;
  // The configuration words (may be switched on here); null: none set.
  OutsideProgramWords* words = nullptr;
  // Which outside programs are installed; null: none.
  const OutsideProgramPresence* presence = nullptr;
  // Puts the hotkey texts into the bar's items; none given: AppendHotkeysToMenu (hotkeys.h).
  std::function<void(Menu& bar)> appendHotkeys;
  // Lets the main frame set its toolbar titles from the new texts.
  std::function<void()> setToolBarTitles;
};

struct MenuBuildResult {
  // The language file was read and its texts are in use (it may have ended early).
  bool languageFileUsed = false;
  // What reading the named language file gave (kCannotOpen also when none is named).
  LanguageFileStatus languageStatus = LanguageFileStatus::kCannotOpen;
};

// Builds the menu bar into `bar` (emptied first) and refills the runtime UI string table: the menu
// part of the built-in table with separators tidied, the hotkey texts, the string part, the toolbar
// titles, then the items the table does not hold (Curve: "Restore removed curves"; Misc: "Ring Size"
// and the "STL Output" popup; File: the outside programs' "Export/Print 3D to" popup when a word or an
// installed program asks for it). Texts come from the language file when it is valid, else in
// English. Menus are found by what they are, not by their place on the bar, so a language file that
// ends early only shortens the bar; the Language item is always there, so that the user can go back
// to English.
MenuBuildResult BuildMenus(Menu& bar, const MenuBuildInput& input);

// BuildMenus on a new bar that becomes the frame's menu bar at once; the frame shows it when built.
MenuBuildResult BuildFrameMenus(MainFrame& frame, const MenuBuildInput& input);

// The build itself, from a language file already read (null: English) and a table of the built-in
// table's form (BuildMenus passes BuiltInUITable()).
void BuildMenusFrom(Menu& bar, const MenuBuildInput& input, const LanguageFile* file,
                    std::span<const UIStringEntry> table);
