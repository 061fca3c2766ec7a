// The DXF writers: the design as an ENTITIES section alone, every line ending in CR LF.
//
// Each writer walks the object list from `head`. Every object that is shown or picked and lies on a
// visible layer takes the next object number (from 1), whether or not the writer writes anything for
// it; every entity of that object carries the number as its layer name.
//   - WriteDxf3DFace: surfaces (with caps over their open ends), facet meshes, the parts of Boolean
//     objects and the stones of jewels, as triangular 3DFACE entities.
//   - WriteDxfPolyline: the same and blocks, as polyface meshes (POLYLINE with face records); caps
//     and the end faces of blocks as 3DFACE triangles.
//   - WriteDxfCurves: top-level curves as 3-D polylines through their points.
//
// The file is written whole: it goes beside the path first and takes the path's place only when
// every write and the close succeeded. 1 when the file is in place; 0 when it cannot be created or a
// write failed (an earlier file at the path is then left as it was).
#pragma once

#include <cstddef>
#include <string>

class CSceneObject;

int WriteDxf3DFace(CSceneObject* head, const std::string& path);
int WriteDxfPolyline(CSceneObject* head, const std::string& path);
int WriteDxfCurves(CSceneObject* head, const std::string& path);

// The text that "%8.3f" gives for v, into out (at least 64 bytes, which any float needs); returns its
// length. Most values are formatted without printf, whose cost dominates the export of large meshes.
size_t FormatFixed3(double v, char* out);
