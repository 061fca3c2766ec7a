/*
 * Keeps texts by id in a fixed table searched from the front, and hands out each result as a copy
 * in a rotating set of slots. The first negative id ends the table, and AppendUIString moves that
 * end mark along as it adds entries. LoadBuiltInUIStrings empties the table and refills it through
 * the same call.
 */
#include "app/ui_strings.h"

#include "app/ui_catalogue.h"
#include "platform/program_state.h"

UIStringTable g_uiStrings;
UIStringRing g_uiStringRing;

const std::string& GetUIString(int id) {
  static const std::string kEmpty;
  const std::string* found = &kEmpty;
  for (int i = 0; i < kUIStringTableRoom; ++i) {
    int32_t entryId = g_uiStrings.ids[static_cast<size_t>(i)];
    if (entryId < 0) break;
    if (entryId == id) {
      found = &g_uiStrings.texts[static_cast<size_t>(i)];
      break;
    }
  }
  // A miss takes a slot too. From the starting value 31 the first lookup gives (31 + 1) % 32 = 0.
  g_uiStringRing.last = (g_uiStringRing.last + 1) % kUIStringRingSize;
  std::string& slot = g_uiStringRing.slots[static_cast<size_t>(g_uiStringRing.last)];
  slot = *found;
  return slot;
}

void ClearUIStringTable() {
  for (int i = 0; i < g_uiStrings.count; ++i) g_uiStrings.texts[static_cast<size_t>(i)].clear();
  g_uiStrings.ids.fill(-1);
  g_uiStrings.count = 0;
}

bool AppendUIString(int32_t id, const std::string& text) {
  if (g_uiStrings.count >= kUIStringTableRoom) return false;
  size_t i = static_cast<size_t>(g_uiStrings.count++);
  g_uiStrings.ids[i] = id;
  g_uiStrings.texts[i] = text;
  // A full table has no room for the mark; a lookup then stops at the loop's bound.
  if (i + 1 < static_cast<size_t>(kUIStringTableRoom)) g_uiStrings.ids[i + 1] = -1;
  return true;
}

void LoadBuiltInUIStrings() {
  ClearUIStringTable();
  std::span<const UIStringEntry> table = BuiltInUITable();
  size_t row = 0;
  while (row < table.size() && table[row].id != kUITableEnd) ++row;  // skip the menu part
  // Steps over the end mark itself; when none was found, row passes the table's size and nothing
  // is loaded.
  for (++row; row < table.size(); ++row) {
    if (table[row].id < 0) break;
    if (table[row].text[0] == '\0') continue;
    if (!AppendUIString(table[row].id, table[row].text)) break;
  }
}

void ResetUIStrings() {
  ClearUIStringTable();
  g_uiStringRing = UIStringRing();
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetUIStrings);
}  // namespace
