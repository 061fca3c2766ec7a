// The sample design that ships in data/samples/ring.ozd: a ring band closed around the finger with a
// row of eight round stones along its top, the band's profile curve, a block and a Boolean
// subtraction (a block with a stone's seat cut out), each kind on a layer of its own. The ring lies
// in the front view's plane (X/Z) around the Y axis.
#pragma once

#include <string>

#include "model/scene_object.h"

namespace gemgen {

// The layers of the sample's parts.
inline constexpr int kRingBandLayer = 0;
inline constexpr int kRingJewelLayer = 1;
inline constexpr int kRingProfileLayer = 2;
inline constexpr int kRingBlockLayer = 3;
inline constexpr int kRingSubtractionLayer = 4;

// Inner and outer radius of the band and its half width along Y, in millimetres.
inline constexpr float kRingInnerRadius = 8.5f;
inline constexpr float kRingOuterRadius = 10.0f;
inline constexpr float kRingHalfWidth = 2.0f;
inline constexpr int kRingStoneCount = 8;

// The design's objects in file order (band, the stones, profile, block, subtraction), shown, linked
// through `next`; the caller owns the list (DestroyObjectList).
CSceneObject* MakeRingSampleList();

// Writes the sample design as a document file (as WriteObjectListFile does).
bool WriteRingSampleFile(const std::string& path);

}  // namespace gemgen
