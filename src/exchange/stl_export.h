// STL export of the model: every shown or picked object on a visible layer as triangles (surfaces
// tessellated at their own levels and capped over their open ends, facet meshes fanned, blocks as the
// closed shell of their walls, edges and end faces, the parts of Boolean objects, jewels as their
// stones). No CSG is evaluated: a Boolean object's parts go out as they are (the mesh made from
// slices is the one that holds the CSG result). Corners are rounded to 0.0001.
#pragma once

#include <string>

#include "kernel/vector_math.h"

class CSceneObject;

// The bottom nodes of the two routines' matrix stacks (only jewels push); each export resets its
// node to the identity.
extern MatrixStackNode g_stlAsciiMatrixBottom;
extern MatrixStackNode g_stlBinaryMatrixBottom;

// The ASCII file ("\r\n" line ends) or the binary file of the objects from `first` along their links.
// The file is written whole: true when every write, the seek and the close succeeded and the file
// took its place; otherwise an earlier file at the path is left as it was (the caller reports it).
bool WriteStlAscii(CSceneObject* first, const std::string& path);
bool WriteStlBinary(CSceneObject* first, const std::string& path);
