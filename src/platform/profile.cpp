/*
 * Keeps settings in memory by section and key, each value tagged as number, text or bytes, and
 * converts between bytes and hex text. The getters convert between numbers and text where
 * possible, while bytes are returned only for a binary value. Each write replaces the whole value
 * and adds "section/key" to a log; Flush reports success or the preset error.
 */
#include "platform/profile.h"

#include <cstdlib>

#include "platform/safe_file.h"

int MemoryProfile::GetInt(const std::string& section, const std::string& key, int fallback) {
  auto s = sections.find(section);
  if (s == sections.end()) return fallback;
  auto v = s->second.find(key);
  if (v == s->second.end()) return fallback;
  if (v->second.kind == Value::kInt) return v->second.number;
  if (v->second.kind == Value::kString) {
    char* end = nullptr;
    long n = std::strtol(v->second.text.c_str(), &end, 10);
    // The text must be a number to its end: "12" gives 12, while "12x" and an empty text give the
    // fallback.
    if (end != v->second.text.c_str() && *end == 0) return static_cast<int>(n);
  }
  return fallback;
}

void MemoryProfile::WriteInt(const std::string& section, const std::string& key, int value) {
  Value v;
  v.kind = Value::kInt;
  v.number = value;
  // Creates the section and key when absent and drops a former value of another kind.
  sections[section][key] = v;
  writes.push_back(section + "/" + key);
}

std::string MemoryProfile::GetString(const std::string& section, const std::string& key,
                                     const std::string& fallback) {
  auto s = sections.find(section);
  if (s == sections.end()) return fallback;
  auto v = s->second.find(key);
  if (v == s->second.end()) return fallback;
  if (v->second.kind == Value::kString) return v->second.text;
  if (v->second.kind == Value::kInt) return std::to_string(v->second.number);
  return fallback;
}

void MemoryProfile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  Value v;
  v.kind = Value::kString;
  v.text = value;
  sections[section][key] = v;
  writes.push_back(section + "/" + key);
}

std::optional<std::vector<uint8_t>> MemoryProfile::GetBinary(const std::string& section, const std::string& key) {
  auto s = sections.find(section);
  if (s == sections.end()) return std::nullopt;
  auto v = s->second.find(key);
  // A missing key and a value of another kind both give nullopt, which stays distinct from stored
  // bytes of length zero.
  if (v == s->second.end() || v->second.kind != Value::kBinary) return std::nullopt;
  return v->second.bytes;
}

void MemoryProfile::WriteBinary(const std::string& section, const std::string& key,
                                const std::vector<uint8_t>& value) {
  Value v;
  v.kind = Value::kBinary;
  v.bytes = value;
  writes.push_back(section + "/" + key);
  sections[section][key] = v;
}

// Leaves an emptied section in place and, unlike the writes, adds nothing to the log.
void MemoryProfile::RemoveKey(const std::string& section, const std::string& key) {
  auto s = sections.find(section);
  if (s != sections.end()) s->second.erase(key);
}

bool MemoryProfile::Flush() {
  if (flushError == 0) return true;
  // The failure is noted under the store's name before the caller gets false.
  NoteWriteFailure(storeName, flushError);
  return false;
}

std::string EncodeHex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // High half first: 0x3F gives '3', then 'F'.
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Accepts both letter cases, so it reads back what EncodeHex writes. One bad digit or an odd
// length rejects the whole text; an empty text gives an empty vector.
std::optional<std::vector<uint8_t>> DecodeHex(const std::string& text) {
  if (text.size() % 2 != 0) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::vector<uint8_t> out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = digit(text[i]);
    int lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "3F" gives 3 * 16 + 15 = 63, and the largest pair, "FF", gives 255, so the result fits a
    // byte.
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return out;
}
