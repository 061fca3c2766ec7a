// The T-line: a construction plane on which one world coordinate is fixed, shown edge-on as an
// endless line (type code 90).
#pragma once

#include "model/scene_object.h"

class CTLineObject : public CSceneObject {
 public:
  CTLineObject();

  int Kind() const override;
  // The frames move as any object's; a transform that turns the plane square to another world axis
  // (a quarter turn, a flip, a mirror) turns `axis` with it. One that would leave the plane square
  // to no world axis (a turn of 45 degrees, say) leaves the T-line as it is.
  int Transform(Matrix4 m, int whole) override;
  int TypeCode() const override;
  void Draw(int mode) override;
  CSceneObject* Clone() const override;
  void Load() override;
  void Save() override;
  void GetBoundingBox(Vec3& min, Vec3& max, Matrix4 m) const override;
  void SwapContents(CSceneObject* other) override;

  // The world axis the plane is square to after m, -1 when none.
  int AxisAfter(const Matrix4& m) const;
  bool HasValidAxis() const { return axis >= 0 && axis <= 2; }
  // The fixed coordinate: the axis frame's origin along `axis` (0 for an axis out of range).
  float FixedValue() const { return HasValidAxis() ? axisFrame[12 + axis] : 0.0f; }

  int32_t axis = 0;  // 0 x, 1 y, 2 z
};
