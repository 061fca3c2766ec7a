/*
 * Keeps heap copies of material names alive in one growing array, and converts names between UTF-8
 * and the one-byte form of the records. Pooled texts are freed all together, and there is no
 * search for duplicates: pooling a name twice gives two copies. The conversions do not touch the
 * pool.
 */
#include "model/material_names.h"

#include "platform/utf8.h"
#include "platform/program_state.h"

#include <cstdint>
#include <cstring>

MaterialNamePool g_materialNamePool;

const char kMaterialGold[] = "Gold";
const char kMaterialDiamond[] = "Diamond";
const char kMaterialDiamSqr[] = "DiamSqr";

void InitMaterialNamePool() {
  if (g_materialNamePool.names) return;
  g_materialNamePool.capacity = 10;
  g_materialNamePool.count = 0;
  g_materialNamePool.names = new char*[10];
}

void RegisterMaterialName(char* name) {
  MaterialNamePool& pool = g_materialNamePool;
  InitMaterialNamePool();
  if (pool.count >= pool.capacity) {
    // A full pool has count equal to capacity, so this doubles it: 10, 20, 40. Only the array
    // moves; the texts keep their addresses and names handed out stay valid.
    int capacity = pool.count + pool.capacity;
    char** grown = new char*[static_cast<size_t>(capacity)];
    std::memcpy(grown, pool.names, sizeof(char*) * static_cast<size_t>(pool.count));
    delete[] pool.names;
    pool.names = grown;
    pool.capacity = capacity;
  }
  pool.names[pool.count++] = name;
}

const char* PoolMaterialName(const std::string& name) {
  char* text = new char[name.size() + 1];
  std::memcpy(text, name.c_str(), name.size() + 1);
  RegisterMaterialName(text);
  return text;
}

void FreeMaterialNamePool() {
  MaterialNamePool& pool = g_materialNamePool;
  for (int i = 0; i < pool.count; ++i) delete[] pool.names[i];
  delete[] pool.names;
  // With names null again, the next registration builds a fresh array.
  pool = MaterialNamePool();
}

std::string RecordNameToUtf8(const char* bytes, int length) {
  std::string out;
  if (!bytes) return out;
  for (int i = 0; i < length && i < kMaxRecordNameLength; ++i) {
    uint8_t c = static_cast<uint8_t>(bytes[i]);
    if (c == 0) break;
    AppendUtf8(out, c);  // Latin-1: each byte is the code point of its character
  }
  return out;
}

std::string Utf8ToRecordName(const char* name) {
  std::string out;
  if (!name) return out;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(name);
  while (*p && static_cast<int>(out.size()) < kMaxRecordNameLength) {
    uint8_t c = *p;
    // The number of continuation bytes, read from the top bits of the lead byte: 0xC3 >> 5 is 6,
    // so one follows.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) {  // a stray continuation byte or an invalid lead byte
      out.push_back('?');
      ++p;
      continue;
    }
    // The mask keeps the payload of the lead byte. For C3 A9 it leaves 3, and the loop makes (3 <<
    // 6) | 0x29 = 0xE9, one record byte.
    uint32_t code = extra == 0 ? c : static_cast<uint32_t>(c & (0x3F >> extra));
    int i = 1;
    for (; i <= extra; ++i) {
      // The terminating 0 fails this test as well, so a sequence cut off by the end of the text is
      // never read past it.
      if ((p[i] & 0xC0) != 0x80) break;
      code = (code << 6) | (p[i] & 0x3F);
    }
    if (i <= extra) {  // a sequence cut short
      out.push_back('?');
      // Skips the lead byte and its good continuations; the byte that broke the sequence is
      // examined afresh.
      p += i;
      continue;
    }
    p += extra + 1;
    // A code of 0 would end the name early when the record is read, so it becomes '?' too.
    out.push_back(code != 0 && code <= 0xFF ? static_cast<char>(code) : '?');
  }
  return out;
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kModel, FreeMaterialNamePool);
}  // namespace
