// orvanite_gemgen_tool: builds the stones of the gem library.
//
//   orvanite_gemgen_tool --obj FOLDER   writes each stone as FOLDER/gem<N>-<cut>.obj for looking at it
//   orvanite_gemgen_tool --stl FOLDER   the same as ASCII STL
//   orvanite_gemgen_tool                lists the stones with their point, face and facet counts
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "gem_cuts.h"

namespace {

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  const bool obj = argc == 3 && std::strcmp(argv[1], "--obj") == 0;
  const bool stl = argc == 3 && std::strcmp(argv[1], "--stl") == 0;
  if (argc != 1 && !obj && !stl) {
    std::fprintf(stderr, "usage: %s [--obj FOLDER | --stl FOLDER]\n", argv[0]);
    return 2;
  }
  for (int index = 0; index < gemgen::kGemCount; ++index) {
    const gemgen::GemMesh mesh = gemgen::BuildGem(index);
    const std::string name = "gem" + std::to_string(index) + "-" + gemgen::GemCutName(index);
    if (obj || stl) {
      const std::string path = std::string(argv[2]) + "/" + name + (obj ? ".obj" : ".stl");
      if (!WriteText(path, obj ? gemgen::ToObjText(mesh) : gemgen::ToAsciiStl(mesh, name))) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
      }
    } else {
      // The size a new jewel of the cut shows: length (x), width (y) and depth (z).
      const gemgen::GemMesh jewel = gemgen::ScaledToJewel(mesh, index);
      Vec3 min(1e30f, 1e30f, 1e30f), max(-1e30f, -1e30f, -1e30f);
      for (const Vec3& p : jewel.points) {
        min = Vec3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = Vec3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
      }
      std::printf("%d %-10s %3zu points %3d faces %3d facets  %-8s placed %.3f x %.3f x %.3f\n", index,
                  gemgen::GemCutName(index), mesh.points.size(), mesh.FaceCount(), mesh.FacetCount(),
                  gemgen::GemMaterialName(index), max.x - min.x, max.y - min.y, max.z - min.z);
    }
  }
  return 0;
}
