// What the slicing tests share: solids on the object list, an SLC file read back, ring measures.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "manufacturing/slc_file.h"
#include "model/facet_object.h"
#include "model/object_list.h"
#include "render/csg_scene.h"
#include "support/test_paths.h"

namespace slc_test {

// A file in the running test's scratch folder (the folder is made fresh once per test).
inline std::string TempFile(const std::string& name) {
  static std::string folder, test;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string current = info ? std::string(info->test_suite_name()) + "." + info->name() : "";
  if (folder.empty() || current != test) {
    folder = testing_support::ScratchDirectory();
    test = current;
  }
  return folder + "/" + name;
}

inline void Link(CSceneObject* object) {
  object->next = nullptr;
  *g_appendCell = object;
  g_appendCell = &object->next;
}

// A shown facet solid on layer 0.
inline CFacetObject* AddSolid(const std::vector<SceneTriangle>& triangles) {
  CFacetObject* facet = NewFacetObject(triangles);
  Link(facet);
  return facet;
}

inline CFacetObject* AddBoxSolid(Vec3 lo, Vec3 hi) {
  std::vector<SceneTriangle> t;
  AddBox(t, lo, hi);
  return AddSolid(t);
}

struct SlcContents {
  std::vector<uint8_t> bytes;
  std::string header;
  bool hasHeader = false;
  std::vector<SlcSamplingEntry> table;
  std::vector<SlcLayer> layers;
  bool terminated = false;
  float terminationZ = 0.0f;
};

inline SlcContents ReadSlcBytes(std::vector<uint8_t> bytes) {
  SlcContents c;
  c.bytes = std::move(bytes);
  SlcReader reader(c.bytes.data(), c.bytes.size());
  c.hasHeader = reader.ReadHeader(c.header);
  if (c.hasHeader && reader.ReadSamplingTable(c.table))
    for (SlcLayer layer; reader.ReadLayer(layer);) c.layers.push_back(layer);
  c.terminated = reader.Terminated();
  c.terminationZ = reader.TerminationZ();
  return c;
}

inline SlcContents ReadSlc(const std::string& path) {
  std::vector<uint8_t> bytes;
  ReadWholeFile(path, bytes);
  return ReadSlcBytes(std::move(bytes));
}

// Signed area of a stored boundary (its last vertex repeats the first); positive counter-clockwise.
inline double SignedArea(const SlcBoundary& b) {
  double a = 0;
  for (size_t k = 0; k + 1 < b.vertices.size(); ++k)
    a += static_cast<double>(b.vertices[k].x) * b.vertices[k + 1].y -
         static_cast<double>(b.vertices[k + 1].x) * b.vertices[k].y;
  return a / 2;
}

// Appends little-endian values to a byte vector (hand-made SLC files).
inline void PutF32(std::vector<uint8_t>& out, float v) {
  uint8_t b[4];
  std::memcpy(b, &v, 4);
  out.insert(out.end(), b, b + 4);
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// A file head: header text with Ctrl-Z, 256 blanks and a sampling table of the given thicknesses.
inline std::vector<uint8_t> SlcHead(const std::vector<float>& thicknesses, const std::string& text = "-SLCVER 2.0 -UNIT MM\r\n") {
  std::vector<uint8_t> out(text.begin(), text.end());
  out.push_back(0x1a);
  out.insert(out.end(), 256, ' ');
  out.push_back(static_cast<uint8_t>(thicknesses.size()));
  for (float t : thicknesses) {
    PutF32(out, 0.0f);
    PutF32(out, t);
    PutF32(out, 0.0f);
    PutF32(out, 0.0f);
  }
  return out;
}

// One layer record with square boundaries (each x0, y0, side), first vertex repeated.
struct Square {
  float x0, y0, side;
  bool clockwise = false;
  float sideY = 0.0f;  // a rectangle's height (0: a square)
};
inline void PutLayer(std::vector<uint8_t>& out, float z, const std::vector<Square>& squares) {
  PutF32(out, z);
  PutU32(out, static_cast<uint32_t>(squares.size()));
  for (const Square& s : squares) {
    PutU32(out, 5);
    PutU32(out, 0);
    float xs[4] = {s.x0, s.x0 + s.side, s.x0 + s.side, s.x0};
    const float h = s.sideY > 0.0f ? s.sideY : s.side;
    float ys[4] = {s.y0, s.y0, s.y0 + h, s.y0 + h};
    for (int k = 0; k <= 4; ++k) {
      const int i = s.clockwise ? (4 - k) % 4 : k % 4;
      PutF32(out, xs[i]);
      PutF32(out, ys[i]);
    }
  }
}
inline void PutTermination(std::vector<uint8_t>& out, float z) {
  PutF32(out, z);
  PutU32(out, kSlcTerminationCount);
}

}  // namespace slc_test
