#include "app/ui_strings.h"

#include <array>

// The catalogue is filled in by the UI string table; until then every id gives the empty text.
const std::string& GetUIString(int) {
  static std::array<std::string, 32> ring;
  static int next = 0;
  std::string& slot = ring[static_cast<size_t>(next)];
  next = (next + 1) % 32;
  slot.clear();
  return slot;
}
