// Hand-made hotkey and layer files for the readers' tests and the fuzz targets' seed corpora.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_paths.h"

namespace hotkeytest {

struct Record {
  uint8_t flags;
  uint16_t key;
  uint16_t command;
};

inline void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A hotkey file: the 14 magic characters, the count as given, then the records.
inline std::vector<uint8_t> File(const char* magic, int32_t count, const std::vector<Record>& records) {
  std::vector<uint8_t> out(magic, magic + 14);
  Put(out, static_cast<uint32_t>(count), 4);
  for (const Record& r : records) {
    Put(out, r.flags, 1);
    Put(out, r.key, 2);
    Put(out, r.command, 2);
  }
  return out;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteSeed(const std::string& name, const std::vector<uint8_t>& bytes) {
  testing_support::WriteSeedFile("hotkey_file", name, bytes);
}

}  // namespace hotkeytest

namespace layertest {

struct Record {
  int32_t index;
  std::string name;  // the bytes as stored
  uint32_t colour;
};

// A layer file: the magic, the count 20, the records, and the end mark unless `endMark` is false.
inline std::vector<uint8_t> File(const std::vector<Record>& records, bool endMark = true,
                                 const char* magic = "OrvaniteLayer050") {
  std::vector<uint8_t> out(magic, magic + 16);
  hotkeytest::Put(out, 20, 4);
  for (const Record& r : records) {
    hotkeytest::Put(out, static_cast<uint32_t>(r.index), 4);
    hotkeytest::Put(out, static_cast<uint32_t>(r.name.size()), 4);
    out.insert(out.end(), r.name.begin(), r.name.end());
    hotkeytest::Put(out, r.colour, 4);
  }
  if (endMark) hotkeytest::Put(out, 0xFFFFFFFFu, 4);
  return out;
}

inline void WriteSeed(const std::string& name, const std::vector<uint8_t>& bytes) {
  testing_support::WriteSeedFile("layer_file", name, bytes);
}

}  // namespace layertest
