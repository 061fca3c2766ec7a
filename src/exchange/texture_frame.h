// The planar texture mapping that every imported object starts with.
#pragma once

class CSceneObject;

// Planar mapping over the x-y box of the object's points: frame B scales x and y by half the box's
// extents and sits at the box's centre. An object without points keeps the identity frame.
void FitTextureFrame(CSceneObject* object);
