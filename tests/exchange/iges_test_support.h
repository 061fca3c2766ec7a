// Helpers of the IGES tests: designs of curves and surfaces, IGES text built line by line, and reading
// IGES text from memory.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell.h"
#include "exchange/iges_reader.h"
#include "exchange_test_support.h"
#include "model/curve_object.h"
#include "model/model_test_support.h"
#include "model/object_list.h"
#include "model/surface_object.h"

namespace iges_test {

// Reads IGES text through the reader's core, from memory.
inline int ReadIgesText(const std::string& text) {
  std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  if (!in) return -1;
  const int added = ReadIgesStream(in);
  std::fclose(in);
  return added;
}

// Splits a file into its lines (the CR LF or LF taken off).
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The parameter field of every Parameter Data line, blanks at its end taken off.
inline std::vector<std::string> ParameterGroups(const std::string& text) {
  std::vector<std::string> groups;
  for (const std::string& line : Lines(text)) {
    if (line.size() < 73 || line[72] != 'P') continue;
    std::string field = line.substr(0, line.size() - 16);
    field.erase(field.find_last_not_of(' ') + 1);
    groups.push_back(field);
  }
  return groups;
}

// One 80-column record: the text in the 72 data columns, the section letter, the sequence number.
inline std::string Record(const std::string& text, char section, int sequence) {
  char line[160];
  std::snprintf(line, sizeof line, "%-72s%c%7d", text.c_str(), section, sequence);
  return line;
}

// An IGES file around Parameter Data groups (one per line): a Start line, one Global line, two
// Directory lines and the Terminate line; `eol` ends every line.
inline std::string IgesAround(const std::vector<std::string>& groups, const std::string& eol = "\r\n") {
  std::string text = Record("test", 'S', 1) + eol + Record("1H,,1H;;", 'G', 1) + eol +
                     Record("     128       1", 'D', 1) + eol + Record("     128", 'D', 2) + eol;
  int sequence = 0;
  for (const std::string& group : groups) {
    char line[300];
    std::snprintf(line, sizeof line, "%-64s%8dP%7d", group.c_str(), 1, ++sequence);
    text += line + eol;
  }
  return text + Record("S      1G      1D      2P" + std::to_string(sequence), 'T', 1) + eol;
}

// The groups of an entity 128 over a net given row by row (first index u), degrees 3, made-up knots.
inline std::vector<std::string> SurfaceGroups(int rows, int cols, const std::vector<Vec3>& net) {
  std::vector<std::string> groups = {"128," + std::to_string(rows - 1) + "," + std::to_string(cols - 1) +
                                     ",3,3,0,0,1,0,0,"};
  for (int i = 0; i < rows + 4 + cols + 4; ++i) groups.push_back("0.0,");
  for (int i = 0; i < rows * cols; ++i) groups.push_back("1.0,");
  char point[128];
  for (int v = 0; v < cols; ++v)
    for (int u = 0; u < rows; ++u) {
      const Vec3& p = net[u * cols + v];
      std::snprintf(point, sizeof point, "%.6f,%.6f,%.6f,", p.x, p.y, p.z);
      groups.push_back(point);
    }
  groups.push_back("0.0,1.0,0.0,1.0;");
  return groups;
}

// The surfaces of the object list, in order.
inline std::vector<CSurfaceObject*> Surfaces() {
  std::vector<CSurfaceObject*> surfaces;
  for (CSceneObject* o = g_objectListHead; o; o = o->next)
    if (o->TypeCode() == kTypeSurface) surfaces.push_back(static_cast<CSurfaceObject*>(o));
  return surfaces;
}

// A net whose points follow no pattern that the end tests could mistake for a closed or clamped end.
inline std::vector<Vec3> PlainNet(int rows, int cols, float scale = 1.0f) {
  std::vector<Vec3> net;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      net.emplace_back(scale * (r + 0.13f * c * c), scale * (c + 0.07f * r * r), scale * std::sin(0.9f * r + 1.7f * c));
  return net;
}

inline CSurfaceObject* NewSurface(int rows, int cols, const std::vector<Vec3>& net, int uClosed = 0, int vClosed = 0) {
  CSurfaceObject* s = new CSurfaceObject();
  s->SetPoints(rows * cols, net.data());
  s->rows = rows;
  s->cols = cols;
  s->uClosed = uClosed;
  s->vClosed = vClosed;
  return s;
}

inline CCurveObject* NewCurve(const std::vector<Vec3>& points, int closed = 0) {
  CCurveObject* c = new CCurveObject();
  c->SetPoints(static_cast<int64_t>(points.size()), points.data());
  c->closed = closed;
  return c;
}

// A test whose model is shown in the current view, with the object factories registered.
class IgesModelTest : public ModelInViewTest<> {
 protected:
  void SetUp() override {
    StartModelTest();
    ResetRecordingShellHost();
    ShowModel();
  }
  void TearDown() override {
    CloseModel();
    FinishModelTest();
  }
  // Adds an object to the design, picked, as a creation of the current undo step.
  template <class T>
  T* Add(T* object) {
    AddObject(object, 1);
    return object;
  }
};

}  // namespace iges_test
