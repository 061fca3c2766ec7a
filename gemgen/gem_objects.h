// The library stones as the program's facet objects, ready to be written into the gem library.
#pragma once

#include <string>

#include "gem_cuts.h"
#include "model/facet_object.h"

namespace gemgen {

// A new facet object holding the mesh: its points and faces, shown (state 0) on layer 0, flat shaded,
// control points hidden, normal sign +1, with the material the Jewel command gives the cut (a static
// name, never pooled). The caller owns it.
CFacetObject* MakeFacetObject(const GemMesh& mesh, int gemIndex);

// The ten stones as facet objects linked through `next` in gem-index order: the first is gem 0. The
// caller owns the whole list.
CSceneObject* MakeGemLibraryList();

// Destroys a list made by MakeGemLibraryList.
void DestroyObjectList(CSceneObject* head);

// Writes the list through the document writer: first into a file beside the path, which then takes the
// path's place, so that a failed run leaves neither a half-written file nor a stray one. False when the
// file cannot be written.
bool WriteObjectListFile(CSceneObject* list, const std::string& path);

// The library file, written as above.
bool WriteGemLibraryFile(const std::string& path);

}  // namespace gemgen
