// Extend to Solid: each picked facet mesh becomes a mesh of two parallel copies of its faces, the
// second moved by the extrusion vector and facing the other way.
#pragma once

#include "kernel/vector_math.h"

class CFacetObject;

// The new mesh (added picked on the current layer); the source leaves the scene, undoably. With no
// view current nothing is made and the source stays (null).
CFacetObject* ExtendFacetToSolid(CFacetObject* source, Vec3 v);
// Every picked facet mesh in list order (the new ones are not visited again); then the views redraw.
void ExtendFacetsToSolid(float x, float y, float z);
