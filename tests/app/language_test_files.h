// Language files written by the tests: the built-in table's texts, changed row by row.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace langtest {

// The English text of every table row that a language file translates, in file order.
std::vector<std::string> EnglishTableStrings();
// The image of a language file: magic, display name, then `strings` (UTF-8, stored as UTF-16LE).
std::vector<uint8_t> MakeLanguageFile(const std::string& displayName,
                                      const std::vector<std::string>& strings);
// A complete file whose every string is the English one passed through `change`.
std::vector<uint8_t> MakeTranslatedFile(const std::string& displayName,
                                        const std::function<std::string(const std::string&)>& change);
std::string Upper(std::string text);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Appends a signed 16-bit little-endian value.
void PutInt16(std::vector<uint8_t>& bytes, int value);

}  // namespace langtest
