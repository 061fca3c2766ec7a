// The NC path display object.
#include "manufacturing/nc_path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "model/object_list.h"
#include "platform/file_reading.h"
#include "view/current_view.h"
#include "view/draw_context.h"

namespace {

// Reads a number (blanks before it allowed) at text[at]; false when none stands there.
bool ReadNumber(const char* text, size_t size, size_t& at, float& value) {
  // The scan moves its own cursor and hands it to `at` once digits were found, so a failed read
  // leaves the caller right behind the axis letter.
  size_t k = at;
  while (k < size && (text[k] == ' ' || text[k] == '\t')) ++k;
  // The number is copied out because `text` comes with a length and no promised terminator, and
  // because strtof alone would also take "0x1F", "inf" or "nan".
  char buffer[64];
  size_t n = 0;
  auto take = [&](auto accept) {
    while (k < size && n + 1 < sizeof buffer && accept(text[k])) buffer[n++] = text[k++];
  };
  take([&](char c) { return n == 0 && (c == '+' || c == '-'); });
  const size_t before = n;
  take([](char c) { return c >= '0' && c <= '9'; });
  take([&](char c) { return c == '.' && std::find(buffer, buffer + n, '.') == buffer + n; });
  take([](char c) { return c >= '0' && c <= '9'; });
  bool digits = false;
  // Digits may stand on either side of the point: ".5" and "5." are numbers, "-" and "." are not.
  for (size_t i = before; i < n; ++i) digits = digits || (buffer[i] >= '0' && buffer[i] <= '9');
  if (!digits) return false;
  if (k < size && (text[k] == 'e' || text[k] == 'E')) {
    const size_t mark = k, markN = n;
    buffer[n++] = text[k++];
    take([&](char c) { return (c == '+' || c == '-') && (buffer[n - 1] == 'e' || buffer[n - 1] == 'E'); });
    const size_t exponentStart = n;
    take([](char c) { return c >= '0' && c <= '9'; });
    if (n == exponentStart) k = mark, n = markN;  // an "e" without digits belongs to the text
  }
  buffer[n] = '\0';
  const float v = std::strtof(buffer, nullptr);
  at = k;
  // An overflow such as "1e99" comes back infinite: `at` has already moved past it, but `value`
  // stays untouched.
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

bool AxisIndex(char c, int& axis) {
  if (c < 'X' || c > 'Z') return false;
  axis = c - 'X';
  return true;
}

}  // namespace

// The position is carried from line to line. With factor 0.5, "G01 X10 Z4" followed by "Y6" gives
// (5, 0, 2) and then (5, 3, 2).
std::vector<Vec3> ParseNcPath(const char* text, size_t size, float factor) {
  std::vector<Vec3> points;
  float position[3] = {0, 0, 0};
  size_t at = 0;
  auto skipLine = [&]() {
    while (at < size && text[at] != '\n') ++at;
  };
  while (at < size) {
    const char c = text[at];
    int axis = 0;
    if (c == '(') {
      skipLine();
    } else if (AxisIndex(c, axis)) {
      // The rest of the line sets coordinates, then the point is emitted.
      while (at < size && text[at] != '\n') {
        // A comment ends the line's words, but the point is still emitted below.
        if (text[at] == '(') {
          skipLine();
          break;
        }
        if (AxisIndex(text[at], axis)) {
          ++at;
          float v = 0;
          if (ReadNumber(text, size, at, v)) {
            const float scaled = v * factor;
            if (std::isfinite(scaled)) position[axis] = scaled;
          }
          continue;
        }
        ++at;
      }
      points.emplace_back(position[0], position[1], position[2]);
      continue;
    }
    ++at;
  }
  return points;
}

// For a box from 0 to 20 the base is 20, so a cut at Z -3 lies at 17; with `negative` the base is
// 0 and the same cut lies at 3.
NcModelMap NcProgramModelMap(float z1, float z2, bool negative) {
  NcModelMap map;
  if (negative) {
    map.xSign = -1.0f;
    map.zSign = -1.0f;
    map.zBase = std::fmin(z1, z2);
  } else {
    map.zBase = std::fmax(z1, z2);
  }
  return map;
}

// The point is already divided by the scale and zBase is not, so the base alone takes the factor:
// base 20, factor 0.5 and z -1.5 give 10 - 1.5 = 8.5.
Vec3 MapNcPoint(const NcModelMap& map, Vec3 point, float factor) {
  return Vec3(map.xSign * point.x, point.y, map.zBase * factor + map.zSign * point.z);
}

void CNcPathObject::Draw(int mode) {
  if (mode == 10) return;
  std::string text;
  if (!ReadFileContent(path, text)) return;
  // A scale the dialogs refuse would make every point infinite.
  const float factor = scale > 0.0f ? 1.0f / scale : 1.0f;
  const std::vector<Vec3> points = ParseNcPath(text.data(), text.size(), factor);
  // The box starts inside out so that the first point sets both corners; a program without points
  // leaves it that way. The early returns above keep the box of the previous draw.
  boxMin = Vec3(1e30f, 1e30f, 1e30f);
  boxMax = Vec3(-1e30f, -1e30f, -1e30f);
  BeginPrimitive(1);
  for (const Vec3& programmed : points) {
    const Vec3 p = MapNcPoint(map, programmed, factor);
    boxMin = Vec3(std::fmin(boxMin.x, p.x), std::fmin(boxMin.y, p.y), std::fmin(boxMin.z, p.z));
    boxMax = Vec3(std::fmax(boxMax.x, p.x), std::fmax(boxMax.y, p.y), std::fmax(boxMax.z, p.z));
    AddVertex(p);
  }
  EndPrimitive();
}

// The box is the one the last Draw measured, in the design's coordinates; the matrix is not
// applied.
void CNcPathObject::GetBoundingBox(Vec3& min, Vec3& max, Matrix4) const {
  min = boxMin;
  max = boxMax;
}

CNcPathObject* CreateNcPathObject(const std::string& path, float scale, const NcModelMap& map) {
  CNcPathObject* object = AddNewObject(std::make_unique<CNcPathObject>());
  if (!object) return nullptr;  // no view: nowhere to show the path
  // The fields must be set before the redraw, because Draw reads the file name, scale and map from
  // them.
  object->path = path;
  object->scale = scale;
  object->map = map;
  RedrawAllViews();
  return object;
}
