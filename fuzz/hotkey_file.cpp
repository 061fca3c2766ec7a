// Fuzzes the hotkey file reader: any file image is refused or read without fault, never more records
// than the file holds, and what was read writes back and reads again to the same bound entries.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/hotkeys.h"
#include "model/record_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryRecordStream in(data, size);
  HotkeyFileRecords read;
  if (!ReadHotkeyRecords(in, read)) return 0;
  if (size < 18 && !read.records.empty()) __builtin_trap();
  if (read.records.size() > (size >= 18 ? (size - 18) / 5 : 0)) __builtin_trap();
  std::vector<HotkeyEntry> bound;
  for (const HotkeyEntry& e : IndexedHotkeys(read.records)) {
    if (e.key != kNoKey) bound.push_back(e);
  }
  MemoryRecordStream out;
  WriteHotkeyRecords(out, bound);
  MemoryRecordStream again(out.Bytes());
  HotkeyFileRecords reread;
  if (!ReadHotkeyRecords(again, reread) || reread.oldMagic) __builtin_trap();
  std::vector<HotkeyEntry> back = IndexedHotkeys(reread.records);
  if (back.size() != bound.size()) __builtin_trap();
  for (size_t i = 0; i < back.size(); ++i) {
    // The key-code rule may add the virtual-key flag; key and command come back as they were.
    if (back[i].key != bound[i].key || back[i].command != bound[i].command) __builtin_trap();
    if ((back[i].flags | kAccelVirtualKey) != (KeyCodeEntry(bound[i]).flags | kAccelVirtualKey)) __builtin_trap();
  }
  return 0;
}
