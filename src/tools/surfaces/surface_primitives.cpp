#include "tools/surfaces/surface_primitives.h"

#include <cmath>
#include <memory>
#include <vector>

#include "model/object_list.h"
#include "model/surface_object.h"
#include "view/current_view.h"

namespace {

constexpr double kSixth = 1.0471975511965976;  // 60 degrees

// Adds the net as a new picked surface, closed in u, and redraws.
void AddPrimitive(int rows, int cols, const std::vector<Vec3>& net, int vLevel, int vFree) {
  auto surface = std::make_unique<CSurfaceObject>();
  surface->rows = rows;
  surface->cols = cols;
  surface->uClosed = 1;
  surface->vLevel = vLevel;
  surface->vStartFree = surface->vEndFree = vFree;
  if (surface->SetPoints(static_cast<int64_t>(net.size()), net.data())) AddNewObject(std::move(surface));
  RedrawAllViews();
}

}  // namespace

double PrimitiveRingRadius() { return 3.0 / (std::cos(kSixth) + 2.0); }

void CreateCylinder() {
  const double r = PrimitiveRingRadius();
  std::vector<Vec3> net;
  for (int k = 0; k < 6; ++k) {
    const auto x = static_cast<float>(r * std::cos(k * kSixth)), y = static_cast<float>(r * std::sin(k * kSixth));
    net.emplace_back(x, y, -1.0f);
    net.emplace_back(x, y, 1.0f);
  }
  AddPrimitive(6, 2, net, 1, 0);
}

void CreateCone() {
  const double r = PrimitiveRingRadius();
  std::vector<Vec3> net;
  for (int k = 0; k < 6; ++k) {
    net.emplace_back(static_cast<float>(r * std::cos(k * kSixth)), static_cast<float>(r * std::sin(k * kSixth)), -1.0f);
    net.emplace_back(0.0f, 0.0f, 1.0f);
  }
  AddPrimitive(6, 2, net, 1, 0);
}

void CreateSphere() {
  // The meridian's control points stand at 60-degree steps from one before the south pole to one past the
  // north pole, so that the free-ended curve, which spans its second to its fifth point, runs from pole to
  // pole once. The ring radius r widens it to radius 1 at the ring's knots.
  const double r = PrimitiveRingRadius();
  std::vector<Vec3> net;
  for (int k = 0; k < 6; ++k) {
    const double a = k * kSixth;
    for (int j = 0; j < 6; ++j) {
      const double b = (j - 1) * kSixth;
      const double m = r * r * std::sin(b), z = -r * std::cos(b);
      net.emplace_back(static_cast<float>(std::cos(a) * m), static_cast<float>(std::sin(a) * m), static_cast<float>(z));
    }
  }
  AddPrimitive(6, 6, net, 8, 1);
}
