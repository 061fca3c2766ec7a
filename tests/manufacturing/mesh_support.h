// Meshes for the estimate and one-side tests: closed fixtures, STL files of them for the outside
// readers, and a triangle sink that keeps what it is given.
#pragma once

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/facet_writer.h"
#include "render/csg_scene.h"

namespace mesh_test {

// A torus about the z axis (ring radius R, tube radius r), closed and outward facing.
inline void AddTorus(std::vector<SceneTriangle>& out, Vec3 centre, float R, float r, int segments, int sides) {
  auto at = [&](int i, int j) {
    const double u = 2 * M_PI * i / segments, v = 2 * M_PI * j / sides;
    const double d = R + r * std::cos(v);
    return Vec3(centre.x + static_cast<float>(d * std::cos(u)), centre.y + static_cast<float>(d * std::sin(u)),
                centre.z + static_cast<float>(r * std::sin(v)));
  };
  for (int i = 0; i < segments; ++i)
    for (int j = 0; j < sides; ++j) {
      const Vec3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      out.push_back({{a, b, c}});
      out.push_back({{a, c, d}});
    }
}

// A closed block of 10 x 10 from the origin, `height` tall, with a regular octagonal hole of radius 3
// about (5, 5) through it along z, one corner of the octagon on each axis direction.
inline void AddCubeWithOctagonalHole(std::vector<SceneTriangle>& t, float height) {
  const float outer[8][2] = {{10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}, {0, 0}, {5, 0}, {10, 0}};
  auto quad = [&t](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    t.push_back({{a, b, c}});
    t.push_back({{a, c, d}});
  };
  for (int k = 0; k < 8; ++k) {
    const int n = (k + 1) % 8;
    const float c0 = static_cast<float>(std::cos(M_PI / 4 * k)), s0 = static_cast<float>(std::sin(M_PI / 4 * k));
    const float c1 = static_cast<float>(std::cos(M_PI / 4 * n)), s1 = static_cast<float>(std::sin(M_PI / 4 * n));
    const Vec3 sb0(outer[k][0], outer[k][1], 0), sb1(outer[n][0], outer[n][1], 0);
    const Vec3 st0(outer[k][0], outer[k][1], height), st1(outer[n][0], outer[n][1], height);
    const Vec3 ib0(5 + 3 * c0, 5 + 3 * s0, 0), ib1(5 + 3 * c1, 5 + 3 * s1, 0);
    const Vec3 it0(ib0.x, ib0.y, height), it1(ib1.x, ib1.y, height);
    quad(sb0, sb1, st1, st0);  // outer wall
    quad(ib0, it0, it1, ib1);  // hole wall, facing the hole's axis
    quad(st0, st1, it1, it0);  // top
    quad(sb0, ib0, ib1, sb1);  // bottom
  }
}

// An ASCII STL file of the triangles.
inline void WriteStl(const std::string& path, const std::vector<SceneTriangle>& triangles) {
  std::ofstream f(path);
  f << "solid t\n";
  f.precision(9);
  for (const SceneTriangle& t : triangles) {
    f << "facet normal 0 0 0\nouter loop\n";
    for (const Vec3& p : t.p) f << "vertex " << p.x << ' ' << p.y << ' ' << p.z << '\n';
    f << "endloop\nendfacet\n";
  }
  f << "endsolid t\n";
}

class CollectingWriter final : public CFacetWriter {
 public:
  void WriteHeader() override { ++headers; }
  void WriteTrailer() override { ++trailers; }
  void WriteFacet(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3) override {
    facets.push_back({{Vec3(x1, y1, z1), Vec3(x2, y2, z2), Vec3(x3, y3, z3)}});
  }
  std::vector<SceneTriangle> facets;
  int headers = 0, trailers = 0;
};

}  // namespace mesh_test
