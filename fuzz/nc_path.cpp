// Reads arbitrary bytes as an NC program for the path display, from memory: every point must be
// finite, and no more points come than lines.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "manufacturing/nc_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  size_t lines = 1;
  for (size_t k = 0; k < size; ++k) lines += text[k] == '\n';
  for (float factor : {1.0f, 0.1f, 1e30f}) {
    const std::vector<Vec3> points = ParseNcPath(text, size, factor);
    if (points.size() > lines) std::abort();
    for (const Vec3& p : points)
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
  }
  return 0;
}
