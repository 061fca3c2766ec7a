#include "exchange/texture_frame.h"

#include "model/scene_object.h"

void FitTextureFrame(CSceneObject* object) {
  Vec3 min, max;
  object->GetBoundingBox(min, max, kIdentityMatrix);
  FitTextureFrameToBox(object, min, max);
}

void FitTextureFrameToBox(CSceneObject* object, const Vec3& min, const Vec3& max) {
  object->mappingType = kMappingPlanar;
  object->mappingFrame = kIdentityMatrix;
  // An empty object's box runs from +1e30 to -1e30: no extent to fit.
  if (!(min.x <= max.x && min.y <= max.y)) return;
  object->mappingFrame[0] = (max.x - min.x) / 2;
  object->mappingFrame[5] = (max.y - min.y) / 2;
  object->mappingFrame[12] = (min.x + max.x) / 2;
  object->mappingFrame[13] = (min.y + max.y) / 2;
}
