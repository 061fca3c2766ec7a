// Hotkeys: any menu command bound to one key, with Ctrl and/or Shift; the bindings in force, the
// hotkey files that hold them ("hotkeys" in the program folder, exported sets as *.hky), the main
// frame's accelerator table made from them, and the binding texts shown behind the menu labels.
//
// Keys are kept by their index in a fixed table of 95 keys; an index becomes a character or
// virtual-key code only when a file or an accelerator table is written, and codes read from a file
// become indices again through the reverse lookup.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/accelerators.h"

class Menu;
class RecordStream;

// One binding: flags (kAccelVirtualKey, kAccelShift, kAccelControl, kAccelAlt), the key and the
// command. In the program's tables the key is an index into the key table (kNoKey: none); in files and
// accelerator tables it is the key code. Same layout as the accelerator entry, so a table of key codes
// is handed to the accelerator table as it stands.
using HotkeyEntry = AccelEntry;

inline constexpr int kKeyCount = 95;
inline constexpr uint16_t kNoKey = 65535;

// The key table: display names ("A", "F10", "PageDown"), key codes (only the low 16 bits count) and
// the tabs the Hotkeys list writes after a name so that the next column lines up.
extern const char* const g_keyNames[kKeyCount];
extern const uint32_t g_keyCodes[kKeyCount];
extern const char* const g_keyNamePadding[kKeyCount];

// The bindings in force (key indices; only entries with a key) and their count.
extern std::vector<HotkeyEntry> g_activeHotkeys;
extern int g_activeHotkeyCount;

inline constexpr char kHotkeyMagic[] = "OrvaniteKey050";
inline constexpr char kOldHotkeyMagic[] = "OrvaniteHotkey";
inline constexpr int kHotkeyMagicLength = 14;
// The built-in default set, an image of a complete hotkey file (32 bindings).
inline constexpr int kDefaultHotkeyBlockSize = 18 + 5 * 32;
std::span<const uint8_t> DefaultHotkeyBlock();

// The pairs {old id, new id} applied to the command ids of files with the older magic; the first pair
// with the old id wins.
struct HotkeyRemap {
  uint16_t oldId;
  uint16_t newId;
};
std::span<const HotkeyRemap> HotkeyRemapTable();
uint16_t RemapOldCommand(uint16_t command);

// The key-code rule: an entry with a key index as written to a file or an accelerator table. The key
// becomes the key's code, and the virtual-key flag is added for letters, for function and named keys,
// and for digits with a modifier (never removed). An entry without key keeps its fields.
HotkeyEntry KeyCodeEntry(const HotkeyEntry& indexed);
// The reverse lookup: the key index of a code, read as a virtual-key code when the flags hold
// kAccelVirtualKey, else as a character code; kNoKey when no key has the code in that half.
uint16_t KeyIndexFromCode(uint8_t flags, uint16_t code);

// What a hotkey file holds: its records as read (key codes, command ids remapped for old files).
struct HotkeyFileRecords {
  bool oldMagic = false;
  int32_t count = 0;  // as stored; 0 or less: no records
  std::vector<HotkeyEntry> records;
};
// Reads a hotkey file: the magic (false when it is neither), the count and the records. A count beyond
// the records the file holds reads only those (nothing is allocated for records that are not there).
bool ReadHotkeyRecords(RecordStream& file, HotkeyFileRecords& out);
// The records' keys turned into key indices (the reverse lookup).
std::vector<HotkeyEntry> IndexedHotkeys(const std::vector<HotkeyEntry>& records);
// Writes the magic, the number of entries that have a key, and those entries (key-code rule applied).
void WriteHotkeyRecords(RecordStream& file, std::span<const HotkeyEntry> entries);
// The same as a whole file; false when it could not be written (the old file then stays).
bool WriteHotkeyFile(const std::string& path, std::span<const HotkeyEntry> entries);
// Writes the default set to an open file.
void WriteDefaultHotkeys(RecordStream& file);

// Reads "hotkeys" of the program folder into the active table and installs its accelerator table on
// the main frame. Without that file the default set is written to "hotkeys" of the private temporary
// folder and read from there (the program folder gets no file). A file of neither magic leaves
// everything as it was; a count of 0 or less leaves the table empty. Changes no menu text.
void LoadHotkeys();
// The same with the folders given (each ending in '/').
void LoadHotkeysFrom(const std::string& programFolder, const std::string& tempFolder);

// Start-up's hotkey step: LoadHotkeys, then RefreshMenuHotkeys. The menus were built before the
// bindings were read, so without the refresh no menu would show a binding until the next rebuild.
void LoadAndShowHotkeys();

// Makes `entries` (key indices, only entries with a key) the active table and installs their
// accelerator table on the main frame; an empty set leaves the frame without accelerators.
void SetActiveHotkeys(std::vector<HotkeyEntry> entries);

// The display text of the command's first binding ("Ctrl+Shift+F5"), empty without one. Alt is
// never shown.
std::string HotkeyText(int command);
// Puts the binding texts behind the item labels of the menu and all its submenus (an earlier
// binding text goes first).
void AppendHotkeysToMenu(Menu& menu);
// AppendHotkeysToMenu on the main frame's menu bar, which is then shown again.
void RefreshMenuHotkeys();

// Every menu walk passes over these: separators and the recent-file items, whose texts the framework
// manages.
bool IsMenuWalkSkipped(int id);

// Start-up state: no bindings (tests).
void ResetHotkeys();
