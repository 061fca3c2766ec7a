// The profile: the program's stored preferences as sections of named values (integers, strings and
// binary blocks), kept under the maker's and the application's names.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class Profile {
 public:
  virtual ~Profile() = default;
  virtual int GetInt(const std::string& section, const std::string& key, int fallback) = 0;
  virtual void WriteInt(const std::string& section, const std::string& key, int value) = 0;
  virtual std::string GetString(const std::string& section, const std::string& key,
                                const std::string& fallback) = 0;
  virtual void WriteString(const std::string& section, const std::string& key, const std::string& value) = 0;
  virtual std::optional<std::vector<uint8_t>> GetBinary(const std::string& section, const std::string& key) = 0;
  virtual void WriteBinary(const std::string& section, const std::string& key,
                           const std::vector<uint8_t>& value) = 0;
  virtual void RemoveKey(const std::string& section, const std::string& key) = 0;
  // Writes what was changed to the store; false when the store could not be written (the reason is
  // left in LastWriteFailure, platform/safe_file.h).
  virtual bool Flush() { return true; }
};

// The profile kept in memory (headless runs and tests).
class MemoryProfile : public Profile {
 public:
  int GetInt(const std::string& section, const std::string& key, int fallback) override;
  void WriteInt(const std::string& section, const std::string& key, int value) override;
  std::string GetString(const std::string& section, const std::string& key, const std::string& fallback) override;
  void WriteString(const std::string& section, const std::string& key, const std::string& value) override;
  std::optional<std::vector<uint8_t>> GetBinary(const std::string& section, const std::string& key) override;
  void WriteBinary(const std::string& section, const std::string& key, const std::vector<uint8_t>& value) override;
  void RemoveKey(const std::string& section, const std::string& key) override;
  // With flushError set, the profile acts as a store that cannot be written: Flush fails for that
  // reason (errno), naming storeName.
  bool Flush() override;

  struct Value {
    enum Kind { kInt, kString, kBinary } kind = kInt;
    int number = 0;
    std::string text;
    std::vector<uint8_t> bytes;
  };
  std::map<std::string, std::map<std::string, Value>> sections;
  // Every write in order, as "section/key".
  std::vector<std::string> writes;
  int flushError = 0;
  std::string storeName = "profile";
};

// Binary blocks are stored as text in text-based stores: two hex digits a byte.
std::string EncodeHex(const std::vector<uint8_t>& bytes);
std::optional<std::vector<uint8_t>> DecodeHex(const std::string& text);
