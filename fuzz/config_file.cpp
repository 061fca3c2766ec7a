// Fuzzes the start-up configuration file reader: any text switches on exactly the flags of the known
// words it holds as whole white-space-separated words (ignoring case), however long its words are.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/settings.h"

namespace {
// The words of the text, split by hand at the C locale's white space.
bool HasWord(const std::string& text, const std::string& known) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i - start != known.size()) continue;
    bool same = true;
    for (size_t k = 0; k < known.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(text[start + k])) == known[k];
    if (same) return true;
  }
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  ConfigFileOptions options;
  ReadConfigWords(in, options);
  if (options.meiko != HasWord(text, "meiko") || options.objet != HasWord(text, "objet") ||
      options.cimagraphi != HasWord(text, "cimagraphi") || options.deskProto != HasWord(text, "deskproto") ||
      options.perfactory != HasWord(text, "perfactory"))
    __builtin_trap();
  return 0;
}
