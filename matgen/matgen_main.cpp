// orvanite_matgen_tool FOLDER: writes the shipped materials into FOLDER (<name>.mtl and
// TxtrMap/<map>.bmp).
#include <cstdio>

#include "shipped_materials.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  if (matgen::WriteShippedMaterials(argv[1])) return 0;
  std::fprintf(stderr, "cannot write the materials into %s\n", argv[1]);
  return 1;
}
