// Fuzzes the reader of the message a later start sends the running program: any bytes give only
// absolute paths without NUL bytes or line ends, each a whole line of the message (its CR dropped),
// in the message's order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hand_over.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const std::vector<std::string> files = ParseHandOverMessage(text, size);
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size && i < kMaxHandOverMessage; ++i) {
    if (text[i] == '\n') lines.emplace_back();
    else lines.back().push_back(text[i]);
  }
  size_t line = 0;
  for (const std::string& file : files) {
    if (file.empty() || file[0] != '/') __builtin_trap();
    if (file.find('\0') != std::string::npos || file.find('\n') != std::string::npos) __builtin_trap();
    while (line < lines.size() && lines[line] != file && lines[line] != file + "\r") ++line;
    if (line == lines.size()) __builtin_trap();
    ++line;
  }
  return 0;
}
