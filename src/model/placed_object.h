// The placed object: the base of the classes whose geometry sits in a frame of its own (Boolean
// object, jewel, block). Its placement follows whole-object transforms.
#pragma once

#include "model/scene_object.h"

class CPlacedObject : public CSceneObject {
 public:
  CPlacedObject();

  int Kind() const override;
  // Only with whole non-zero: the base frames, then placement := placement x m.
  int Transform(Matrix4 m, int whole) override;
  void Load() override;
  void Save() override;

  // The placed part of the record: the head, then the 16 elements of the placement.
  void LoadPlacedPart();
  void SavePlacedPart();

  // A point p of the object's own geometry lies at p x placement.
  Matrix4 placement;

 protected:
  void CopyPlacedFields(const CPlacedObject& source);
  void SwapPlacedFields(CPlacedObject& other);
};

// An empty box: every later merge replaces it.
void EmptyBoundingBox(Vec3& min, Vec3& max);
// Grows [min, max] by the box [otherMin, otherMax] (each coordinate: smaller minimum, larger maximum).
void MergeBoundingBox(Vec3& min, Vec3& max, const Vec3& otherMin, const Vec3& otherMax);
