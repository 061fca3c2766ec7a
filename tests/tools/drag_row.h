// The curve the drag tests bend and move: eleven points along x from -5 to 5 at y = 2, so that
// every deformation along x (and Move) shifts some of them; and how far a drag moved its points.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "model/curve_object.h"

namespace dragrow {

inline std::unique_ptr<CCurveObject> MakeRow() {
  std::vector<Vec3> points;
  for (int i = 0; i <= 10; ++i) points.emplace_back(static_cast<float>(i - 5), 2.0f, 0.0f);
  auto curve = std::make_unique<CCurveObject>();
  curve->SetPoints(static_cast<int64_t>(points.size()), points.data());
  return curve;
}

inline std::vector<Vec3> PointsOf(const CPointListObject& object) {
  return std::vector<Vec3>(object.points.begin(), object.points.end());
}

// The largest change of one coordinate between the two point lists.
inline float MostMoved(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
  float most = 0.0f;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    most = std::max({most, std::fabs(a[i].x - b[i].x), std::fabs(a[i].y - b[i].y), std::fabs(a[i].z - b[i].z)});
  return most;
}

}  // namespace dragrow
