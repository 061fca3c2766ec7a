/*
 * Walks the source polyline once, carrying the length left over from one segment into the next,
 * and places an interpolated point whenever a full spacing has accumulated.
 */
#include "kernel/resample.h"

#include <cmath>

void ResampleByArcLength(const Vec3* source, Vec3* destination, int32_t nSrc, int32_t nDst) {
  if (source == nullptr || destination == nullptr || nSrc < 1 || nDst < 1) return;
  auto segmentLength = [&](int32_t k) {
    const Vec3 d = SubtractVec3(source[k + 1], source[k]);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  };
  destination[0] = source[0];
  destination[nDst - 1] = source[nSrc - 1];
  if (nDst < 3) return;

  float total = 0.0f;
  for (int32_t k = 0; k + 1 < nSrc; ++k) total += segmentLength(k);
  const float h = total / static_cast<float>(nDst - 1);

  int32_t slot = 1;
  // A zero or non-finite spacing cannot place interior points; they all go to the end point below.
  if (h > 0.0f && std::isfinite(h)) {
    float acc = 0.0f;
    for (int32_t k = 0; k + 1 < nSrc && slot < nDst - 1; ++k) {
      const float s = segmentLength(k);
      acc += s;
      // acc becomes the distance back from source[k + 1]: s = 10, h = 4 gives 6, then 2, so points
      // at 0.4 and 0.8. A zero-length segment never enters, since acc was already below h.
      while (acc >= h && slot < nDst - 1) {
        acc -= h;
        const float inv = 1.0f / s;
        const Vec3 a = Vec3TimesScalar(source[k], acc);
        const Vec3 b = Vec3TimesScalar(source[k + 1], s - acc);
        destination[slot++] = Vec3TimesScalar(AddVec3(a, b), inv);
      }
    }
  }
  while (slot < nDst - 1) destination[slot++] = source[nSrc - 1];
}
