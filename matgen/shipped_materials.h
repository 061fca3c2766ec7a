// The materials that ship with the program: the usual metals and stones of a jeweller as material
// files, and the studio-like reflection maps they look up in the "TxtrMap" folder. Everything is
// computed here, so the shipped folder can be written anew and checked against what it holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image24.h"
#include "render/render_material.h"

namespace matgen {

struct ShippedMaterial {
  std::string name;  // the file title: <name>.mtl
  MaterialRecord record;
};

struct ShippedMap {
  std::string name;  // the file title in TxtrMap: <name>.bmp
  int32_t size = 0;  // square
  std::vector<uint8_t> pixels;  // rows bottom-up, blue, green, red, rows padded to 4 bytes
  Image24 Image() const;
};

// Yellow, white and rose gold, silver, platinum, diamond (round and square) and coloured stones.
std::vector<ShippedMaterial> ShippedMaterials();
// The reflection maps the materials name.
std::vector<ShippedMap> ShippedMaps();

// Writes <folder>/<name>.mtl for every material and <folder>/TxtrMap/<map>.bmp for every map
// through the program's own writers. False when a file cannot be written.
bool WriteShippedMaterials(const std::string& folder);

}  // namespace matgen
