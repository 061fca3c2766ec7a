// The shipped metals and stones and their reflection maps.
#include "shipped_materials.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "model/material_names.h"
#include "view/bmp_file.h"

namespace matgen {

namespace {

constexpr int32_t kMapSize = 128;

// A material of the colour: ambient a share of it, the specular colour as given per channel.
ShippedMaterial Material(const std::string& name, const int colour[3], int ambientShare, const int specular[3],
                         int shininess, int transparency, const char* map) {
  ShippedMaterial m;
  m.name = name;
  MaterialRecord& rec = m.record;
  for (int c = 0; c < 3; ++c) {
    rec.ambient[c] = colour[c] / ambientShare;
    rec.diffuse[c] = colour[c];
    rec.specular[c] = specular[c];
  }
  rec.shininess = shininess;
  rec.transparency = transparency;
  rec.reflectionMap = map;
  return m;
}

// A metal: the reflection of the studio carries its look; the colour tints it.
ShippedMaterial Metal(const std::string& name, int r, int g, int b, const char* map) {
  const int colour[3] = {r, g, b};
  const int specular[3] = {std::min(255, 128 + r / 2), std::min(255, 128 + g / 2), std::min(255, 128 + b / 2)};
  return Material(name, colour, 4, specular, 92, 0, map);
}

// A stone: its facets flash where the sparkle map is bright and let the setting show elsewhere.
ShippedMaterial Stone(const std::string& name, int r, int g, int b, int transparency) {
  const int colour[3] = {r, g, b};
  const int white[3] = {255, 255, 255};
  return Material(name, colour, 5, white, 98, transparency, "Sparkle");
}

double Smooth(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// A soft-edged rectangle light centred at (cx, cy) of half sizes (hx, hy) in normal space.
double Softbox(double x, double y, double cx, double cy, double hx, double hy) {
  const double dx = std::fabs(x - cx) - hx, dy = std::fabs(y - cy) - hy;
  const double outside = std::max(dx, dy);
  return 1.0 - Smooth(-0.04, 0.06, outside);
}

// The studio as a mirror ball sees it: (x, y) is the normal's x and y (-1..1).
double Studio(double x, double y, bool soft) {
  const double r2 = x * x + y * y;
  // Walls brighter above the horizon than the floor, darker towards the rim of the ball.
  double value = y > -0.15 ? 0.7 + 0.2 * y : 0.34 + 0.1 * (y + 1);
  value *= 1.0 - 0.5 * std::min(1.0, r2);
  // Two softboxes high left and right, a strip light low right, a ring light near the rim.
  const double boxes = std::max({Softbox(x, y, -0.45, 0.42, 0.16, 0.24), Softbox(x, y, 0.5, 0.32, 0.12, 0.3),
                                 0.8 * Softbox(x, y, 0.35, -0.55, 0.3, 0.05)});
  const double ring = 0.6 * (Smooth(0.76, 0.8, std::sqrt(r2)) - Smooth(0.86, 0.9, std::sqrt(r2)));
  value = std::max({value, (soft ? 0.85 : 1.0) * boxes, ring});
  return std::clamp(value, 0.0, 1.0);
}

// Facet flashes: cells of random brightness, mostly dark, some bright.
double Sparkle(int i, int j) {
  const int cx = i / 8, cy = j / 8;
  uint32_t h = static_cast<uint32_t>(cx) * 73856093u ^ static_cast<uint32_t>(cy) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  const double r = static_cast<double>(h % 1000) / 999.0;
  return r > 0.7 ? 0.8 + 0.2 * (r - 0.7) / 0.3 : 0.2 + 0.45 * r;
}

ShippedMap MakeMap(const std::string& name, const std::function<double(int, int)>& value) {
  ShippedMap map;
  map.name = name;
  map.size = kMapSize;
  const int32_t rowBytes = Image24RowBytes(kMapSize);
  map.pixels.assign(static_cast<size_t>(rowBytes) * kMapSize, 0);
  for (int j = 0; j < kMapSize; ++j)
    for (int i = 0; i < kMapSize; ++i) {
      const uint8_t grey = static_cast<uint8_t>(std::lround(255.0 * value(i, j)));
      uint8_t* p = &map.pixels[static_cast<size_t>(j) * rowBytes + static_cast<size_t>(i) * 3];
      p[0] = p[1] = p[2] = grey;
    }
  return map;
}

}  // namespace

Image24 ShippedMap::Image() const {
  Image24 image;
  image.width = image.height = size;
  image.rowBytes = Image24RowBytes(size);
  image.pixels = const_cast<uint8_t*>(pixels.data());
  return image;
}

std::vector<ShippedMaterial> ShippedMaterials() {
  return {
      Metal(kMaterialGold, 236, 178, 58, "Studio"),
      Metal("WhiteGold", 218, 214, 200, "Studio"),
      Metal("RoseGold", 232, 156, 124, "Studio"),
      Metal("Silver", 224, 226, 230, "Studio"),
      Metal("Platinum", 200, 202, 208, "StudioSoft"),
      Stone(kMaterialDiamond, 236, 242, 255, 80),
      Stone(kMaterialDiamSqr, 236, 242, 255, 80),
      Stone("Ruby", 205, 18, 48, 35),
      Stone("Sapphire", 24, 56, 196, 35),
      Stone("Emerald", 18, 150, 76, 35),
  };
}

std::vector<ShippedMap> ShippedMaps() {
  auto normal = [](int k) { return (k + 0.5) / kMapSize * 2.0 - 1.0; };
  return {
      MakeMap("Studio", [&](int i, int j) { return Studio(normal(i), normal(j), false); }),
      MakeMap("StudioSoft", [&](int i, int j) { return Studio(normal(i), normal(j), true); }),
      MakeMap("Sparkle", [](int i, int j) { return Sparkle(i, j); }),
  };
}

bool WriteShippedMaterials(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder + "/TxtrMap", ec);
  if (ec) return false;
  for (const ShippedMaterial& m : ShippedMaterials())
    if (!WriteMaterialFile(folder + "/" + m.name + ".mtl", m.record)) return false;
  for (const ShippedMap& map : ShippedMaps())
    if (!WriteBmpFile(folder + "/TxtrMap/" + map.name + ".bmp", map.Image())) return false;
  return true;
}

}  // namespace matgen
