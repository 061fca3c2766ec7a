// The welding rule in its plainest form, as the slow reference of the welding tests and of the fuzz
// target: cells found by walking the boundaries, each point compared with every earlier unique point
// of its cell, newest first.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "kernel/vector_math.h"

struct ReferenceWeld {
  std::vector<Vec3> points;
  std::vector<int32_t> renumbering;
};

inline ReferenceWeld ReferenceWeldVertices(const Vec3* input, int32_t count) {
  ReferenceWeld result;
  if (count <= 0) return result;
  const float inf = std::numeric_limits<float>::infinity();
  float lo[3] = {inf, inf, inf};
  float hi[3] = {-inf, -inf, -inf};
  for (int32_t i = 0; i < count; ++i) {
    const float c[3] = {input[i].x, input[i].y, input[i].z};
    for (int a = 0; a < 3; ++a) {
      if (c[a] < lo[a]) lo[a] = c[a];
      if (c[a] > hi[a]) hi[a] = c[a];
    }
  }
  float bounds[3][31];
  for (int a = 0; a < 3; ++a) {
    const float s = (hi[a] - lo[a]) * 0.03125f;
    bounds[a][0] = lo[a] + s;
    for (int k = 1; k < 31; ++k) bounds[a][k] = bounds[a][k - 1] + s;
  }
  std::vector<std::vector<int32_t>> cells(32 * 32 * 32);
  for (int32_t i = 0; i < count; ++i) {
    const Vec3 p = input[i];
    const float c[3] = {p.x, p.y, p.z};
    int index[3];
    for (int a = 0; a < 3; ++a) {
      index[a] = 31;
      for (int k = 0; k < 31; ++k) {
        if (c[a] < bounds[a][k]) {
          index[a] = k;
          break;
        }
      }
    }
    std::vector<int32_t>& list = cells[static_cast<size_t>((index[0] * 32 + index[1]) * 32 + index[2])];
    int32_t found = -1;
    for (size_t e = list.size(); e-- > 0;) {
      if (EqualVec3(p, result.points[static_cast<size_t>(list[e])])) {
        found = list[e];
        break;
      }
    }
    if (found < 0) {
      found = static_cast<int32_t>(result.points.size());
      result.points.push_back(p);
      list.push_back(found);
    }
    result.renumbering.push_back(found);
  }
  return result;
}
