// The material-name pool: it owns every material name that objects point to, for the whole run.
//
// Names are UTF-8 texts inside the program. Object records store them as 8-bit text, one byte per
// character (Latin-1), which is what the records have always held for the characters 0 to 255.
#pragma once

#include <string>

struct MaterialNamePool {
  char** names = nullptr;
  int count = 0;
  int capacity = 0;
};

extern MaterialNamePool g_materialNamePool;

// The static names that are never pooled.
extern const char kMaterialGold[];     // "Gold"
extern const char kMaterialDiamond[];  // "Diamond"
extern const char kMaterialDiamSqr[];  // "DiamSqr"

// Creates the pool (capacity 10, count 0) when it does not exist yet.
void InitMaterialNamePool();
// Appends the text (heap, new[]; null is appended like any other); the pool owns it from now on.
void RegisterMaterialName(char* name);
// A pooled copy of a text; the result stays valid until FreeMaterialNamePool.
const char* PoolMaterialName(const std::string& name);
// Frees every pooled text and the array (at exit, and in tests once no object holds a name).
void FreeMaterialNamePool();

// The longest name a record holds, in characters (a 1024-byte buffer with its terminator).
constexpr int kMaxRecordNameLength = 1023;

// One record byte per character: the bytes up to the first 0 (at most kMaxRecordNameLength) as
// Latin-1 characters, returned as UTF-8.
std::string RecordNameToUtf8(const char* bytes, int length);
// The record form of a UTF-8 name: one byte per character up to kMaxRecordNameLength characters.
// A character above 255, and a byte that is not part of a well-formed UTF-8 sequence, become '?'.
std::string Utf8ToRecordName(const char* name);
