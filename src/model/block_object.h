// The block (type code 5): a solid extruded from closed profile contours along one world axis, with
// an optional fillet or chamfer at its back and front ends. It stores its contours and parameters;
// its outline curves and side surfaces are rebuilt from them whenever it is made or loaded.
#pragma once

#include <cstdint>

#include "model/placed_object.h"

// `frontEnd` and `backEnd`.
enum BlockEndType : int32_t { kBlockEndSharp = 0, kBlockEndFillet = 1, kBlockEndChamfer = 2 };

class CBlockObject : public CPlacedObject {
 public:
  CBlockObject();
  ~CBlockObject() override;

  int Kind() const override;
  int TypeCode() const override;
  void Draw(int mode) override;
  CSceneObject* Clone() const override;
  void Load() override;
  void Save() override;
  // The side surfaces' boxes under placement x m (the outline curves do not count).
  void GetBoundingBox(Vec3& min, Vec3& max, Matrix4 m) const override;
  void SwapContents(CSceneObject* other) override;

  // Every contour point, contour after contour: the sum of the contour sizes.
  int64_t TotalContourPoints() const;
  // Destroys the outline curves and side surfaces (the contours stay).
  void FreeGeometry();

  CSceneObject* outlineCurves = nullptr;  // per contour the back outline, then the front outline
  CSceneObject* sideSurfaces = nullptr;   // per contour the wall, the back edge, the front edge
  Vec3* contourPoints = nullptr;
  int32_t* contourSizes = nullptr;
  int32_t* contourLevels = nullptr;
  int32_t contourCount = 0;
  int32_t horizontalAxis = 0;
  int32_t verticalAxis = 1;
  int32_t depthAxis = 2;
  int32_t frontEnd = kBlockEndSharp;
  int32_t backEnd = kBlockEndSharp;
  float thickness = 0.0f;
  float edgeRadius = 0.0f;

 protected:
  void FreeContents() override;
};

// Builds the outline curves and side surfaces from the contours and parameters (replacing any
// geometry the block has). A block whose axes are not world axes 0 to 2 gets no geometry.
void BuildGeometry(CBlockObject& block);

