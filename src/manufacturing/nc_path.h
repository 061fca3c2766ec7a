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

class CNcPathObject final : public CSceneObject {
 public:
  int TypeCode() const override { return 0; }
  void Draw(int mode) override;
  void GetBoundingBox(Vec3& min, Vec3& max, Matrix4 m) const override;

  std::string path;
  float scale = 1.0f;
  Vec3 boxMin, boxMax;
};

// Adds a picked path object of the file on the current layer and redraws the views; null (nothing
// made) with no view current.
CNcPathObject* CreateNcPathObject(const std::string& path, float scale);
