// The jewel (type code 99): a gem stone placed in the design, an index into the gem library plus a
// placement. The stone's geometry lives in the library, not in the document.
#pragma once

#include <cstdint>

#include "model/placed_object.h"

class CJewelObject : public CPlacedObject {
 public:
  CJewelObject();

  int Kind() const override;
  int TypeCode() const override;
  // Draws the library's stone in the jewel's placement; nothing when there is no stone.
  void Draw(int mode) override;
  CSceneObject* Clone() const override;
  void Load() override;
  void Save() override;
  // The stone's box under placement x m; empty when there is no stone.
  void GetBoundingBox(Vec3& min, Vec3& max, Matrix4 m) const override;
  void SwapContents(CSceneObject* other) override;

  int32_t gemIndex = 0;
};
