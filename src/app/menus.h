// Building the menu bar and the runtime UI string table from the built-in UI table and the active
// language file.
//
// BuildMenus works on a menu edited by position (MenuTarget). The framework's menu model is reached
// through an adapter; MenuTree is a plain in-memory menu for programs and tests without a main frame.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/language_file.h"
#include "app/ui_catalogue.h"

// A menu edited by position: items with command ids and '&'-mnemonic texts (a tab may stand before a
// hotkey text), separators and popups.
class MenuTarget {
 public:
  virtual ~MenuTarget() = default;
  virtual int ItemCount() const = 0;
  // The item's command id; kMenuSeparatorId for a separator, kMenuPopupId for a popup.
  virtual int ItemId(int pos) const = 0;
  virtual std::string ItemText(int pos) const = 0;
  // The popup at `pos`, or null when the item is no popup. The pointer stays valid until the popup
  // is removed.
  virtual MenuTarget* SubMenu(int pos) = 0;
  // The insertions put the new item before `pos`; ItemCount() appends.
  virtual void InsertItem(int pos, int id, const std::string& text) = 0;
  virtual void InsertSeparator(int pos) = 0;
  // Inserts a new, empty popup titled `text` and returns it; this menu owns it.
  virtual MenuTarget* InsertPopup(int pos, const std::string& text) = 0;
  // Removes the item (a popup with everything in it).
  virtual void RemoveItem(int pos) = 0;
};

inline constexpr int kMenuSeparatorId = 0;
inline constexpr int kMenuPopupId = -1;

// A plain in-memory menu.
class MenuTree : public MenuTarget {
 public:
  int ItemCount() const override { return static_cast<int>(items_.size()); }
  int ItemId(int pos) const override;
  std::string ItemText(int pos) const override;
  MenuTarget* SubMenu(int pos) override;
  void InsertItem(int pos, int id, const std::string& text) override;
  void InsertSeparator(int pos) override;
  MenuTarget* InsertPopup(int pos, const std::string& text) override;
  void RemoveItem(int pos) override;
  void SetItemText(int pos, const std::string& text);

 private:
  struct Item {
    int id;
    std::string text;
    std::unique_ptr<MenuTree> popup;
  };
  size_t Clamp(int pos) const;
  std::vector<Item> items_;
};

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
  // Reads an integer of the profile: (section, name, default) -> value.
  using ReadInt = std::function<int(const std::string&, const std::string&, int)>;
  explicit ProfileOutsideProgramPresence(ReadInt readInt) : readInt_(std::move(readInt)) {}
  bool IsInstalled(OutsideProgram program) const override;

 private:
  ReadInt readInt_;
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
  // Puts the hotkey texts into the bar's items and redraws it (the hotkey table's refresh).
  std::function<void(MenuTarget& bar)> appendHotkeys;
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
MenuBuildResult BuildMenus(MenuTarget& bar, const MenuBuildInput& input);

// The build itself, from a language file already read (null: English) and a table of the built-in
// table's form (BuildMenus passes BuiltInUITable()).
void BuildMenusFrom(MenuTarget& bar, const MenuBuildInput& input, const LanguageFile* file,
                    std::span<const UIStringEntry> table);
