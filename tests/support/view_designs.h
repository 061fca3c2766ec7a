// The designs and views the view benchmarks draw (and the picture tests compare): a random design of
// surfaces and curves spread over the views' 50 x 67 units around the origin, and views of a given
// size and orientation.
#pragma once

#include <cstdlib>
#include <memory>
#include <random>

#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/surface_object.h"
#include "view/orva_view.h"

inline bool Short() {
  const char* s = std::getenv("ORVANITE_BENCH_SHORT");
  return s && *s == '1';
}

inline void Link(CSceneObject* object) {
  object->next = nullptr;
  *g_appendCell = object;
  g_appendCell = &object->next;
}

// The design's `curves` curves of 10 points (hidden control points), placed by the design's random
// numbers after its nets.
inline void LinkDesignCurves(std::mt19937& random, int curves) {
  std::uniform_real_distribution<float> place(-25.0f, 25.0f), bump(-1.0f, 1.0f);
  for (int k = 0; k < curves; ++k) {
    auto* curve = new CCurveObject();
    Vec3 points[10];
    const float x0 = place(random), y0 = place(random), z0 = place(random);
    for (int i = 0; i < 10; ++i) points[i] = Vec3(x0 + i, y0 + bump(random), z0 + bump(random));
    curve->SetPoints(10, points);
    curve->cvsHidden = 1;
    Link(curve);
  }
}

// The design: `surfaces` 6 x 6 nets at level 8 on layers 0 to 3 and `curves` curves of 10 points.
inline void BuildDesign(int surfaces, int curves) {
  ResetObjectList();
  std::mt19937 random(11);
  std::uniform_real_distribution<float> place(-25.0f, 25.0f), bump(-1.0f, 1.0f);
  for (int s = 0; s < surfaces; ++s) {
    auto* surface = new CSurfaceObject();
    const float x0 = place(random), y0 = place(random), z0 = place(random);
    Vec3 net[36];
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c) net[r * 6 + c] = Vec3(x0 + r, y0 + c, z0 + bump(random));
    surface->SetPoints(36, net);
    surface->rows = 6;
    surface->cols = 6;
    surface->cvsHidden = 1;
    surface->layer = s % 4;
    Link(surface);
  }
  LinkDesignCurves(random, curves);
}

inline std::unique_ptr<COrvaView> MakeView(int orientation, int width, int height) {
  auto view = std::make_unique<COrvaView>();
  view->GetCanvas()->Resize(width, height);
  view->Resize(width, height);
  view->SetStandardView(orientation);
  view->orientation = orientation;
  if (orientation == 0) {
    view->RotateDegrees(30, 0);
    view->RotateDegrees(-35, 1);
  }
  return view;
}

