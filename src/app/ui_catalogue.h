// The built-in UI table: the menu bar and the numbered UI texts in English, as one constant array.
//
// The table has two parts, each ended by a row with the id kUITableEnd. The menu part comes first and
// describes the menu bar depth-first: popup-open rows (with the popup's title), popup-close rows,
// separator rows and item rows (the id is the item's command id). The string part follows and holds
// the texts fetched by id (tool tips, status texts, messages, dialog labels). A language file holds a
// translation of every row that has a text, in table order, so the rows never change order.
#pragma once

#include <cstdint>
#include <span>

struct UIStringEntry {
  int32_t id;
  const char* text;  // UTF-8; empty for separators, popup-close rows, end rows and the recent-file list
};

inline constexpr int32_t kUIPopupOpen = 1000001;
inline constexpr int32_t kUIPopupClose = 1000002;
inline constexpr int32_t kUISeparator = 0;
inline constexpr int32_t kUITableEnd = -1;

// Command ids the menu construction itself knows about.
inline constexpr int32_t kCmdLanguage = 1103;
inline constexpr int32_t kCmdRecentFileList = 57616;

// All rows, menu part, its end row, string part and its end row.
std::span<const UIStringEntry> BuiltInUITable();
