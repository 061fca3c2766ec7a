// The curve: a uniform cubic B-spline given by its control points (type code 2).
#pragma once

#include "model/scene_object.h"

class CCurveObject : public CPointListObject {
 public:
  CCurveObject();

  int Kind() const override;
  int TypeCode() const override;
  void Draw(int mode) override;
  CSceneObject* Clone() const override;
  void Load() override;
  void Save() override;
  void GetBoundingBox(Vec3& min, Vec3& max, Matrix4 m) const override;
  void SwapContents(CSceneObject* other) override;

  int32_t startFree = 0;  // 0: the curve reaches its first control point
  int32_t endFree = 0;    // the same for the last point
  int32_t closed = 0;     // 1: the control polygon wraps around
  int32_t level = 8;      // subdivision level; below 2 the control polygon itself

  // The same number of control points, closed or not, and the same free ends: two such curves can
  // be rows of one net.
  bool SameFormAs(const CCurveObject& other) const {
    return pointCount() == other.pointCount() && closed == other.closed && startFree == other.startFree &&
           endFree == other.endFree;
  }
};
