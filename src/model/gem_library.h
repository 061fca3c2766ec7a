// The gem library: the stones that jewels point to, read once from the file "gemlib" in the
// program folder (a document whose n-th object is gem n).
#pragma once

#include <cstdint>
#include <string>

#include "kernel/vector_math.h"

class CSceneObject;

// Gem indices of the stones the Jewel command places.
enum GemIndex : int32_t {
  kGemRound = 0,
  kGemMarquise = 1,
  kGemPear = 2,
  kGemHeart = 3,
  kGemOctagon = 4,
  kGemTaper = 5,
  kGemRoundAlternative = 6,  // counts as round
  kGemSeven = 7,
  kGemSquare = 8,
  kGemTriangle = 9,
};

struct GemLibrary {
  int32_t count = 0;
  CSceneObject** gems = nullptr;  // count entries; the library owns the objects
};

extern GemLibrary g_gemLibrary;

// Jewels whose stones are jewels again resolve at most this deep; deeper ones have no stone.
constexpr int kMaxJewelNesting = 8;

// Reads "gemlib" into the library. Without a file, with a wrong signature or without objects the
// library stays empty (count 0) and nothing is shown.
void LoadGemLibrary(GemLibrary& library);
// Destroys every stone and frees the array (runs by itself at exit; tests call it too).
void FreeGemLibrary(GemLibrary& library);

// The stone of a gem index from g_gemLibrary, loading the library first while it is empty; null
// when the index is outside the library, the entry is empty or the stone is invalid.
CSceneObject* GemStone(int32_t index);

// Resolves a jewel to its stone: when *objectCell is a jewel, the cell ends at its stone (null
// without one) and frame is the stone's placement in the world (for a stone that is a jewel
// again, its frame times the outer placement). A plain object leaves the cell alone; its frame is
// the identity.
void GetGemFrame(CSceneObject** objectCell, Matrix4& frame);

// Where the library is read from: the program folder's "gemlib" unless a path is set (tests; an
// empty path puts the program folder back).
void SetGemLibraryPath(const std::string& path);
std::string GemLibraryPath();

// Puts the library back to its start-up state: empty, read from the program folder (tests).
void ResetGemLibrary();
