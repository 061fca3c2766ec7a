// UV-Map: an arrangement of objects, read in the current view's terms, wrapped onto a target curve or
// surface. One in-plane coordinate runs along the target, one across it, and the third becomes the
// height above it.
#pragma once

#include <cstdint>

class CSceneObject;

// -1 automatic, 0 horizontal, 1 vertical; 1 maps the extent evenly along a curve; the extent (left,
// right, bottom, top) in view-signed terms.
extern int32_t g_uvDirection;
extern int32_t g_uvUniform;
extern float g_uvExtent[4];

// Stores the parameters; with targetChoice 0 the next pick of a curve or surface maps onto it,
// otherwise every unpicked curve and surface takes a mapped copy at once.
void StartUvMapping(int direction, int uniform, int targetChoice, float left, float right, float bottom,
                    float top);
// The mapping of the picked objects onto the target, inside the wait cursor, the views redrawn after.
void UvMapPicked(CSceneObject* target);
// Copies of the picked objects mapped onto every unpicked curve and surface; the sources are deleted.
void UvMapAll();
// The runs. False when the target is too small to map onto (its padded net has no patch).
bool UvMapOntoSurface(CSceneObject* target);
bool UvMapOntoCurve(CSceneObject* target);
