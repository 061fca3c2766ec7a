// Accelerator tables: key bindings matched by our own code, the first matching entry wins.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/messages.h"

// Entry flags (stored in hotkey files).
enum : uint8_t {
  kAccelVirtualKey = 1,  // `key` is a virtual-key code; without it, a character code
  kAccelShift = 4,
  kAccelControl = 8,
  kAccelAlt = 16,
};

struct AccelEntry {
  uint8_t flags = 0;
  uint16_t key = 0;
  uint16_t command = 0;
};

class AcceleratorTable {
 public:
  AcceleratorTable() = default;
  explicit AcceleratorTable(std::vector<AccelEntry> entries) : entries_(std::move(entries)) {}
  const std::vector<AccelEntry>& Entries() const { return entries_; }
  bool Empty() const { return entries_.empty(); }

  // The command of the first entry that the message matches, or 0.
  // Virtual-key entries match key-down messages (also with Alt) with exactly their Shift, Ctrl and Alt;
  // character entries match character messages with the same code (Alt entries need the Alt form;
  // Shift is already in the character and Ctrl entries need Ctrl held).
  int Match(const Message& msg) const;

 private:
  std::vector<AccelEntry> entries_;
};
