// The NC path display object: the tool path of an NC program file shown in the views as one polyline
// through the programmed points. It reads the file again at every draw, so a program written anew
// under the same name shows its new path at the next redraw. It never goes into documents.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "kernel/vector_math.h"
#include "model/scene_object.h"

// The points of a program's text: each line with X, Y or Z words gives one point (the coordinates it
// does not name keep their values), the numbers times `factor`; "(" starts a comment to the line's end.
// A letter without a number (or with one that is not finite) leaves its coordinate as it was.
std::vector<Vec3> ParseNcPath(const char* text, size_t size, float factor);

// How the points of a program go back to the design's coordinates. The generator writes X = s x and
// Y = s y, and its heights from the top of the stock: Z = s z - top, so that 0 is the top of the box
// and cuts go below it; in Negative mode the mould is the design upside down, X = -s x and
// Z = bottom - s z (s the object scale, top and bottom the box's in output units). Drawn as the file
// says, a path would lie the height of the box top below the design; put back, its cutter tips touch
// the design's top surface. The plain map (signs 1, base 0) shows a program as its file says.
struct NcModelMap {
  float xSign = 1.0f;
  float zSign = 1.0f;
  float zBase = 0.0f;  // output units: s z = zBase + zSign Z
};
// The map of a program the generator wrote over a box from z1 to z2 (in either order).
NcModelMap NcProgramModelMap(float z1, float z2, bool negative);
// A point of the program (already divided by the scale) in the design's coordinates.
Vec3 MapNcPoint(const NcModelMap& map, Vec3 point, float factor);

class CNcPathObject final : public CSceneObject {
 public:
  int TypeCode() const override { return 0; }
  void Draw(int mode) override;
  void GetBoundingBox(Vec3& min, Vec3& max, Matrix4 m) const override;

  std::string path;
  float scale = 1.0f;
  NcModelMap map;
  Vec3 boxMin, boxMax;
};

// Adds a picked path object of the file on the current layer and redraws the views; null (nothing
// made) with no view current.
CNcPathObject* CreateNcPathObject(const std::string& path, float scale, const NcModelMap& map = NcModelMap());
