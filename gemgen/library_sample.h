// The model library that ships in data/database: Rings/Rings1 with a few ring designs made from the
// sample ring, each with a 100 x 100 thumbnail drawn by the program's own wire-frame drawing.
#pragma once

#include <string>

#include "model/scene_object.h"
#include "platform/canvas.h"

namespace gemgen {

// The designs of Rings/Rings1 in title order: "001" the whole sample ring, "002" its band with the
// stones, "003" the band alone.
inline constexpr int kLibrarySampleCount = 3;

// The objects of design `index` (0 for "001"), shown, linked through `next`; the caller owns the list.
CSceneObject* MakeLibrarySampleList(int index);

// The design in a 100 x 100 picture: its wire frames on white, seen from the front and a little from
// above, the band in gold and the stones in blue.
Canvas DrawLibraryThumbnail(CSceneObject* list);

// Writes FOLDER/Rings/Rings1/00N.ozd and 00N.bmp for every design. False when a file cannot be
// written.
bool WriteLibrarySample(const std::string& folder);

}  // namespace gemgen
