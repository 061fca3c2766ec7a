// Fuzzes the language file reader: any file image must be refused or read without fault, and reading
// the table from it must stay within the file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/language_file.h"
#include "app/ui_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LanguageFile file;
  if (ParseLanguageFile(std::span<const uint8_t>(data, size), file) != LanguageFileStatus::kOk) return 0;
  if (file.strings.size() > static_cast<size_t>(LanguageTableStringCount())) __builtin_trap();
  LanguageStringReader reader(&file);
  size_t total = 0;
  for (const UIStringEntry& row : BuiltInUITable()) {
    if (reader.EndMet()) break;
    total += reader.Read(row).size();
  }
  return total == SIZE_MAX ? 1 : 0;
}
