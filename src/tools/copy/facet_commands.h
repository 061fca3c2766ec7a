// The commands over facet meshes: flat or smooth shading and flipped normals of the picked meshes,
// and Extend to Solid, which makes each picked mesh a mesh of two parallel copies of its faces, the
// second moved by the extrusion vector and facing the other way.
#pragma once

#include "kernel/vector_math.h"

class CFacetObject;

// The new mesh (added picked on the current layer); the source leaves the scene, undoably. With no
// view current nothing is made and the source stays (null).
CFacetObject* ExtendFacetToSolid(CFacetObject* source, Vec3 v);
// Every picked facet mesh in list order (the new ones are not visited again); then the views redraw.
void ExtendFacetsToSolid(float x, float y, float z);

// Sets the shading flag (1 flat, 0 smooth) of every picked facet mesh whose flag differs, each with
// a saved copy for Undo; the views redraw only when a mesh changed. Returns how many changed.
int SetFacetShading(int flat);
// Facet Object > Flat-Shaded and Smooth-Shaded.
void FlatShadedCommand();
void SmoothShadedCommand();
// Facet Object > Flip Normal: every picked mesh's outside becomes the other side of its faces
// (undoably); the views redraw when there was a mesh.
void FlipFacetNormalsCommand();
