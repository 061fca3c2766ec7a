// The planar texture mapping that every imported object starts with.
#pragma once

#include "kernel/vector_math.h"

class CSceneObject;

// Planar mapping over the x-y box of the object's points: frame B scales x and y by half the box's
// extents and sits at the box's centre. An object without points keeps the identity frame.
void FitTextureFrame(CSceneObject* object);
// The same over a given box (an importer fits the corners it read, before they are merged).
void FitTextureFrameToBox(CSceneObject* object, const Vec3& min, const Vec3& max);
