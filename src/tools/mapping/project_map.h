// Project Map: the picked objects dropped onto a target curve or surface along a direction, as a
// stamp is pressed onto a curved face. Each item keeps its place across the direction and takes its
// height from the target below (or above) it.
#pragma once

#include <cstdint>

#include "kernel/vector_math.h"

class CSceneObject;

// 0 keeps the highest target height, 1 the lowest; 0 superimposes, 1 just touches.
extern int32_t g_projectReverse;
extern int32_t g_projectJustTouch;

// The mapping onto a picked curve (type 2) or surface; the direction in screen terms (horizontal,
// vertical, depth), inside the wait cursor, the views redrawn after.
void ProjectMapApply(CSceneObject* target, int reverse, int justTouch, Vec3 direction, int keepSections);
// The two runs, in projection space (the frames and the axis slots set).
void ProjectOntoCurve(CSceneObject* target, int keepSections);
void ProjectOntoSurface(CSceneObject* target, int keepSections);
