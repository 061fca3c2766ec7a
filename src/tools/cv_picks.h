// The picked flags of control points, kept per point by curves, surfaces and facet meshes.
#pragma once

class CSceneObject;

// Clears the picked flags of the object's control points when they are shown. With `record` (and a
// camera current) the points' picks are first kept for undo; without it, `keep` non-zero leaves them.
// A Boolean object passes this on to its children that are shown or picked (of a subtraction whose
// subtractors are hidden, only its body).
void ClearCvPicks(CSceneObject* object, int record, int keep);
