/*
 * Builds language files as bytes in memory for tests to use or write to disk. The built-in texts
 * are collected in table order, changed by the caller's function, then appended after the magic
 * and the display name, each as a signed 16-bit unit count followed by its UTF-16 units. No row
 * number is stored, so a string is known only by its position.
 */
#include "language_test_files.h"

#include <cctype>
#include <cstring>
#include <fstream>

#include "app/language_file.h"
#include "app/ui_catalogue.h"

namespace langtest {

std::vector<std::string> EnglishTableStrings() {
  std::vector<std::string> strings;
  int endRows = 0;
  for (const UIStringEntry& row : BuiltInUITable()) {
    if (row.id == kUITableEnd) {
      // The first end row is stepped over, so the rows after it still count; the second ends the
      // walk.
      if (++endRows == 2) break;
      continue;
    }
    if (row.text[0] != '\0') strings.push_back(row.text);
  }
  return strings;
}

void PutInt16(std::vector<uint8_t>& bytes, int value) {
  // Going through int16_t keeps negative values in two's complement: -2 becomes 0xFFFE and is
  // stored as FE FF.
  uint16_t v = static_cast<uint16_t>(static_cast<int16_t>(value));
  bytes.push_back(static_cast<uint8_t>(v & 0xFF));
  bytes.push_back(static_cast<uint8_t>(v >> 8));
}

namespace {
void PutString(std::vector<uint8_t>& bytes, const std::string& text) {
  std::vector<uint16_t> units = Utf8ToUtf16(text);
  PutInt16(bytes, static_cast<int>(units.size()));
  for (uint16_t u : units) {
    bytes.push_back(static_cast<uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<uint8_t>(u >> 8));
  }
}
}  // namespace

std::vector<uint8_t> MakeLanguageFile(const std::string& displayName,
                                      const std::vector<std::string>& strings) {
  std::vector<uint8_t> bytes(kLanguageMagic, kLanguageMagic + kLanguageMagicSize);
  PutString(bytes, displayName);
  for (const std::string& s : strings) PutString(bytes, s);
  return bytes;
}

std::vector<uint8_t> MakeTranslatedFile(const std::string& displayName,
                                        const std::function<std::string(const std::string&)>& change) {
  std::vector<std::string> strings = EnglishTableStrings();
  for (std::string& s : strings) s = change(s);
  return MakeLanguageFile(displayName, strings);
}

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which UTF-8 bytes above 0x7F would be in a signed
  // char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace langtest
