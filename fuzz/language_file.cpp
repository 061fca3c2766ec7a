// Fuzzes the language file reader and the menu build from it: any file image must be refused or read
// without fault, and building the menus and the string table from it must stay within the file and
// leave the Language item on the bar.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/language_file.h"
#include "app/menus.h"
#include "app/ui_catalogue.h"
#include "app/ui_strings.h"

namespace {
bool HasItem(Menu& menu, int id) {
  for (int pos = 0; pos < menu.Count(); ++pos) {
    if (menu.GetItemId(pos) == id) return true;
    if (Menu* sub = menu.GetSubMenu(pos); sub && HasItem(*sub, id)) return true;
  }
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LanguageFile file;
  if (ParseLanguageFile(std::span<const uint8_t>(data, size), file) != LanguageFileStatus::kOk) return 0;
  if (file.strings.size() > static_cast<size_t>(LanguageTableStringCount())) __builtin_trap();
  Menu bar;
  OutsideProgramWords words;
  words.cimagraphi = words.perfactory = size % 2 == 1;
  MenuBuildInput input;
  input.programFolder = "/nonexistent/";
  input.words = &words;
  BuildMenusFrom(bar, input, &file, BuiltInUITable());
  if (!HasItem(bar, kCmdLanguage)) __builtin_trap();
  if (g_uiStrings.count > kUIStringTableRoom) __builtin_trap();
  (void)GetUIString(10018);
  return 0;
}
