// Language files (*.str in the program folder): a translation of every text of the built-in UI table.
//
// Layout (little-endian, packed): the 32 ASCII characters of kLanguageMagic without terminator; a signed
// 16-bit length n and n UTF-16 code units of the display name; then the table strings one after the
// other, each a signed 16-bit length and that many UTF-16 code units, one string for every row of the
// built-in table that has a text, in table order (menu part, then string part). Anything after the last
// table string is ignored.
//
// A file may end early: the strings read so far are used and the row at which the end is met gets the
// empty text. A negative length, or one above the room of 1023 code units, is outside the format: such a
// file is refused as a whole, so that it never gives a half-translated, shifted table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/ui_catalogue.h"

inline constexpr char kLanguageMagic[] = "OrvaniteLocalizationStrings-0510";
inline constexpr size_t kLanguageMagicSize = 32;
inline constexpr int kLanguageStringRoom = 1023;  // UTF-16 code units per string
// Number of table strings a complete file holds (rows with a text: 231 menu rows, 472 string rows).
int LanguageTableStringCount();

enum class LanguageFileStatus {
  kOk,
  kCannotOpen,
  kWrongMagic,
  kOutsideFormat,  // a negative length or one above kLanguageStringRoom
};

// The text of a language file, turned to UTF-8.
struct LanguageFile {
  std::string displayName;
  // The complete table strings, in table order (at most LanguageTableStringCount()).
  std::vector<std::string> strings;
  // The file ended before all table strings were read. Reading the string after the last complete one
  // then meets the end.
  bool endsEarly = false;
  // The file ended within its display name: the end is met before the first table string.
  bool endsInDisplayName = false;
};

// True when the first 32 bytes are the magic.
bool CheckLanguageMagic(std::span<const uint8_t> bytes);
// Parses a whole file image. On any status but kOk, `out` is left empty.
LanguageFileStatus ParseLanguageFile(std::span<const uint8_t> bytes, LanguageFile& out);
// Reads and parses the file at `path` (byte for byte, no text translation).
LanguageFileStatus ReadLanguageFile(const std::string& path, LanguageFile& out);

// UTF-16 code units to UTF-8. Unpaired surrogates become U+FFFD; the text ends at a NUL code unit, as
// every caller sees it as a C string.
std::string Utf16ToUtf8(std::span<const uint16_t> units);
// UTF-8 to UTF-16 code units (malformed bytes become U+FFFD).
std::vector<uint16_t> Utf8ToUtf16(const std::string& text);

// Hands out the text of each row of the built-in table while the menus and the runtime table are
// built: the English text with no file, or the file's next string.
class LanguageStringReader {
 public:
  // `file` may be null (English); it must outlive the reader.
  explicit LanguageStringReader(const LanguageFile* file);
  bool IsOpen() const { return file_ != nullptr; }
  // A read has met the end of the file (never with no file).
  bool EndMet() const { return endMet_; }
  // The row's text: with no file, its English text; with a file, the empty text without reading when
  // the English text is empty, else the next string of the file (empty when the end is met).
  std::string Read(const UIStringEntry& row);

 private:
  const LanguageFile* file_;
  size_t next_ = 0;
  bool endMet_ = false;
};
