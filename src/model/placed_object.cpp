/*
 * Gives an object a frame of its own by keeping one matrix beside the base fields and carrying it
 * along when they are transformed, copied, swapped, loaded or saved.
 */
#include "model/placed_object.h"

#include <utility>

#include "model/record_stream.h"

CPlacedObject::CPlacedObject() : placement(kIdentityMatrix) {}

int CPlacedObject::Kind() const { return kKindPlaced; }

int CPlacedObject::Transform(Matrix4 m, int whole) {
  if (!whole) return 0;
  CSceneObject::Transform(m, whole);
  // Points are row vectors, so p x placement x m applies the old placement first and the new
  // transform after it.
  placement = MultiplyMatrix4(placement, m);
  return 0;
}

void CPlacedObject::LoadPlacedPart() {
  // The head comes before the matrix here and in SavePlacedPart; changing one alone would misread
  // the records.
  LoadHead();
  ReadMatrix4(placement);
}

void CPlacedObject::SavePlacedPart() {
  SaveHead();
  WriteMatrix4(placement);
}

void CPlacedObject::Load() { LoadPlacedPart(); }

void CPlacedObject::Save() { SavePlacedPart(); }

void CPlacedObject::CopyPlacedFields(const CPlacedObject& source) {
  CopyBaseFields(source);
  placement = source.placement;
}

void CPlacedObject::SwapPlacedFields(CPlacedObject& other) {
  SwapBaseFields(other);
  std::swap(placement, other.placement);
}

void EmptyBoundingBox(Vec3& min, Vec3& max) {
  // With the minimum above the maximum, a first merge with 2 to 5 gives exactly 2 to 5.
  min = Vec3(1e30f, 1e30f, 1e30f);
  max = Vec3(-1e30f, -1e30f, -1e30f);
}

void MergeBoundingBox(Vec3& min, Vec3& max, const Vec3& otherMin, const Vec3& otherMax) {
  if (otherMin.x < min.x) min.x = otherMin.x;
  if (otherMin.y < min.y) min.y = otherMin.y;
  if (otherMin.z < min.z) min.z = otherMin.z;
  if (otherMax.x > max.x) max.x = otherMax.x;
  if (otherMax.y > max.y) max.y = otherMax.y;
  if (otherMax.z > max.z) max.z = otherMax.z;
}
