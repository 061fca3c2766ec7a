// Welds arbitrary floats (twelve bytes a point, so not-a-number, infinities and far outliers all come
// up) and compares the result with the plain form of the rule: same unique points, same numbers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../tests/exchange/weld_reference.h"
#include "exchange/weld_vertices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The plain form compares every pair of a cell: a few thousand points keep it quick.
  const size_t count = std::min<size_t>(size / 12, 3000);
  std::vector<Vec3> points(count);
  if (count > 0) std::memcpy(static_cast<void*>(points.data()), data, count * 12);

  WeldedPoints fast;
  if (!WeldVertices(points.data(), static_cast<int32_t>(count), fast)) std::abort();
  const ReferenceWeld plain = ReferenceWeldVertices(points.data(), static_cast<int32_t>(count));
  if (fast.count != static_cast<int32_t>(plain.points.size())) std::abort();
  for (size_t i = 0; i < count; ++i) {
    if (fast.renumbering[i] != plain.renumbering[i]) std::abort();
  }
  for (int32_t u = 0; u < fast.count; ++u) {
    if (std::memcmp(&fast.points[u], &plain.points[static_cast<size_t>(u)], sizeof(Vec3)) != 0) std::abort();
  }
  return 0;
}
