// Volume and centre of gravity of the solid result of the design, Boolean objects included, from
// vertical rays through a regular grid: the span engine gives the exact heights at which each ray
// enters and leaves material.
#pragma once

#include "kernel/vector_math.h"

enum EstimateCaption { kEstimateVolume = 0, kEstimateWeight = 1 };

// The volume in cubic model units: -1 without solids or after a confirmed cancel, 0 for a box
// without rows. The Weight caption weighs the metal: the jewels (stones, not of the metal's specific
// gravity) are left out of its solids, its box and its scene; Volume counts every solid.
float SolidsVolume(float cell, int caption);
float EstimateVolume(float minX, float minY, float minZ, float maxX, float maxY, float maxZ, float cx, float cy,
                     float cz, int caption);

// The centre of mass in model coordinates: (0, 0, 0) without solids or material. False only after a
// confirmed cancel, when `centre` is left as it was.
bool SolidsCenterOfGravity(Vec3& centre, float cell);
// Fills `centre` and returns the volume; 0 for a box without rows or after a cancel (then `cancelled`
// is set and `centre` untouched).
float CenterOfGravity(float minX, float minY, float minZ, float maxX, float maxY, float maxZ, float cx, float cy,
                      float cz, Vec3& centre, bool* cancelled = nullptr);
