// The UI string table: nearly every text the program shows, by numeric id.
//
// The runtime table is filled from the string part of the built-in UI table (app/ui_catalogue.h), or
// from a language file, whenever the menus are built (app/menus.h). Before the first build it is empty.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kUIStringTableRoom = 1000;
inline constexpr int kUIStringRingSize = 32;

// The runtime string table. When fewer than kUIStringTableRoom entries are used, the entry after the
// last one has the id -1; a lookup stops there.
struct UIStringTable {
  std::array<int32_t, kUIStringTableRoom> ids;
  std::array<std::string, kUIStringTableRoom> texts;
  int count = 0;
  UIStringTable() { ids.fill(-1); }
};
extern UIStringTable g_uiStrings;

// The lookup results: each lookup copies its result into the slot after the one used last.
struct UIStringRing {
  std::array<std::string, kUIStringRingSize> slots;
  int last = kUIStringRingSize - 1;
};
extern UIStringRing g_uiStringRing;

// The text of the UI string `id` from the current table (the language file's, else the built-in one);
// an id that the table lacks gives the empty text. A returned text stays valid for the next 31 lookups.
const std::string& GetUIString(int id);

// Empties the runtime table (every lookup gives the empty text), as at start-up.
void ClearUIStringTable();
// Enters `text` under `id` as the next entry; returns false (and enters nothing) when the table is full.
bool AppendUIString(int32_t id, const std::string& text);
// Fills the runtime table from the built-in English string part alone, without building menus
// (for programs and tests that run without a main frame).
void LoadBuiltInUIStrings();
// Puts the runtime table and the ring back to their start-up state.
void ResetUIStrings();
