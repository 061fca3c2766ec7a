// orvanite_gemgen_tool: builds the stones of the gem library.
//
//   orvanite_gemgen_tool --gemlib FILE  writes the library: a document whose n-th object is gem n
//   orvanite_gemgen_tool --ring FILE    writes the sample ring design
//   orvanite_gemgen_tool --database DIR writes the model library's ring designs with their pictures
//   orvanite_gemgen_tool --obj FOLDER   writes each stone as FOLDER/gem<N>-<cut>.obj for looking at it
//   orvanite_gemgen_tool --stl FOLDER   the same as ASCII STL
//   orvanite_gemgen_tool                lists the stones with their counts and placed sizes
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "gem_cuts.h"
#include "gem_objects.h"
#include "library_sample.h"
#include "model/gem_library.h"
#include "model/type_registry.h"
#include "ring_sample.h"

namespace {

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

void PrintSummary() {
  for (int index = 0; index < gemgen::kGemCount; ++index) {
    const gemgen::GemMesh mesh = gemgen::BuildGem(index);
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

}  // namespace

int main(int argc, char** argv) {
  const std::string option = argc == 3 ? argv[1] : "";
  if (argc == 1) {
    PrintSummary();
    return 0;
  }
  if (option == "--gemlib") {
    if (gemgen::WriteGemLibraryFile(argv[2])) return 0;
    std::fprintf(stderr, "cannot write the gem library %s\n", argv[2]);
    return 1;
  }
  if (option == "--ring") {
    if (gemgen::WriteRingSampleFile(argv[2])) return 0;
    std::fprintf(stderr, "cannot write the sample design %s\n", argv[2]);
    return 1;
  }
  if (option == "--database") {
    // The thumbnails show the stones of the library that ships beside the designs.
    RegisterObjectFactories();
    SetGemLibraryPath(ORVANITE_SOURCE_GEMLIB);
    if (gemgen::WriteLibrarySample(argv[2])) return 0;
    std::fprintf(stderr, "cannot write the model library %s\n", argv[2]);
    return 1;
  }
  if (option == "--obj" || option == "--stl") {
    for (int index = 0; index < gemgen::kGemCount; ++index) {
      const gemgen::GemMesh mesh = gemgen::BuildGem(index);
      const std::string name = "gem" + std::to_string(index) + "-" + gemgen::GemCutName(index);
      const std::string path = std::string(argv[2]) + "/" + name + (option == "--obj" ? ".obj" : ".stl");
      if (!WriteText(path, option == "--obj" ? gemgen::ToObjText(mesh) : gemgen::ToAsciiStl(mesh, name))) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
      }
    }
    return 0;
  }
  std::fprintf(stderr, "usage: %s [--gemlib FILE | --ring FILE | --database FOLDER | --obj FOLDER | --stl FOLDER]\n", argv[0]);
  return 2;
}
