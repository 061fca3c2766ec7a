// The Hotkeys dialog: every command of the menu bar on one line with its binding. The user binds a key
// to the selected command (the small Hotkey dialog picks Ctrl, Shift and the key), removes a binding,
// loads or saves a set as a *.hky file, or writes the whole list as a text file. OK makes the edited
// set the bindings in force, shows them in the menus and writes "hotkeys"; Cancel discards the edits.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/hotkeys.h"
#include "platform/dialog.h"

class Menu;

inline constexpr int kHotkeysDialogId = 213;
inline constexpr int kHotkeyDialogId = 200;

// Controls of the Hotkeys dialog.
inline constexpr int kHotkeyListId = 1401;
inline constexpr int kHotkeyKeysCaptionId = 1801;
inline constexpr int kHotkeyCommandsCaptionId = 1802;
inline constexpr int kDefineHotkeyId = 1001;
inline constexpr int kRemoveHotkeyId = 1002;
inline constexpr int kLoadHotkeyFileId = 1003;
inline constexpr int kSaveHotkeyFileId = 1004;
inline constexpr int kSaveHotkeysAsTextId = 1005;
// Controls of the Hotkey dialog.
inline constexpr int kHotkeyKeyComboId = 1201;
inline constexpr int kHotkeyCtrlId = 1101;
inline constexpr int kHotkeyShiftId = 1102;

DialogTemplate HotkeysDialogTemplate();
DialogTemplate HotkeyDialogTemplate();

// The working table: one row per line of the list, in the same order (key indices; kNoKey: none).
extern std::vector<HotkeyEntry> g_workingHotkeys;
extern int g_workingHotkeyCount;

// A menu label without its mnemonic marks, its parenthesised mnemonic ("(&F)") and its binding text.
std::string CleanMenuLabel(std::string_view text);
// The number of lines the list gets for the menu and its submenus.
int CountMenuCommands(const Menu& menu);
// Where the list's columns start, in tab stops: Shift, the key and the rule "|" (Ctrl at the first).
// The table's widths (2, 3 and 4 stops, the key's padding and the tab before the rule) hold where
// each column's texts fit them in the list's font; a column whose widest text would reach past the
// next column in that font takes as many stops more as it needs, so the rule stands in one place on
// every line whatever the font.
struct HotkeyListColumns {
  int shift = 2;
  int key = 5;
  int rule = 9;
};
using TextWidthFn = std::function<int(std::string_view)>;
HotkeyListColumns MeasureHotkeyListColumns(const TextWidthFn& width, int stopPixels);
// One line of the list: the Ctrl, Shift and key columns each padded with tabs to the next column (in
// the font the table was laid out for: "Ctrl\t", " Shift\t\t" and the key's padding), "\t|\t" and the
// command's path.
std::string HotkeyListLine(const HotkeyEntry& row, const std::string& path, const HotkeyListColumns& columns,
                           const TextWidthFn& width, int stopPixels);

// Picks Ctrl, Shift and the key of one binding.
class CHotkeyDialog : public Dialog {
 public:
  CHotkeyDialog();
  int ctrl = 0;
  int shift = 0;
  int alt = 0;        // no control: carried through
  int keyIndex = -1;  // -1: no key selected

  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
};

class CHotkeysDialog : public Dialog {
 public:
  CHotkeysDialog();
  ~CHotkeysDialog() override;

  bool OnInitDialog() override;
  void OnOK() override;

  void DefineHotkey();
  void RemoveHotkey();
  void LoadHotkeyFile();
  void SaveHotkeyFile();
  void SaveHotkeysAsText();

  // The menu walks: the list lines and rows, and the text list.
  void ListMenuCommands(const Menu& menu, const std::string& prefix);
  void WriteMenuHotkeys(const Menu& menu, std::string& out, const std::string& prefix) const;

 private:
  // The line of row `row` built again from the row and its path, in the same place.
  void RebuildLine(int row, bool select);
  // The line of a row with its path, in the list's font.
  std::string LineOf(const HotkeyEntry& row, const std::string& path) const;
  // The list's tab stop in pixels and its columns in that font.
  int stopPixels_ = 20;
  HotkeyListColumns columns_;
  // The command path of each row: lines are rebuilt from it, never from the list text (whose key
  // column may itself hold a "|").
  std::vector<std::string> paths_;
};

// The Hotkeys command: the dialog, modally; after OK with bindings in force, back to the Pick tool.
void HotkeysCommand();

// The file buttons forget their filter choices (start-up state; tests).
void ResetHotkeysDialog();
