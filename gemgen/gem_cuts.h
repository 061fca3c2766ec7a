// The stones of the gem library as closed facet meshes, built from the proportions of their cuts.
//
// Every stone sits with its girdle in the x-y plane around the origin (the girdle's middle at z = 0),
// the table towards +z and the culet towards -z. A jewel shows its stone through its placement, and the
// Jewel command gives a new jewel a fixed scale per cut (the round stone: the radius the person asks
// for). So a library stone is the finished stone divided by that scale: the round stone has a girdle of
// diameter 2, the oval (gem 6) too, stretched to its oval only by the jewel's placement, and the fancy
// cuts are squeezed in the same way so that the placed jewel shows the real cut. The taper stone is
// copied into the design as it stands, so it is built at its finished size.
//
// Faces are lists of point indices, counter-clockwise seen from outside (their right-hand normals point
// out of the stone), every face convex and planar, so a mesh maps straight onto a facet object's points,
// face sizes and face indices with normal sign +1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/vector_math.h"

namespace gemgen {

// What a face of a stone is; kept beside the faces for the measurements, not part of the mesh itself.
enum class FacetRole : uint8_t {
  kTable,
  kStar,
  kBezel,         // crown main (kite) facets of a brilliant
  kUpperGirdle,
  kGirdle,        // the vertical band around the stone; not counted as a facet
  kLowerGirdle,
  kPavilionMain,
  kCrownStep,     // the rows of a step cut's crown
  kPavilionStep,  // the rows of a step cut's pavilion, down to the culet point
};

struct GemMesh {
  std::vector<Vec3> points;
  std::vector<std::vector<int32_t>> faces;
  std::vector<FacetRole> roles;  // one per face

  int32_t FaceCount() const { return static_cast<int32_t>(faces.size()); }
  // The facet-object layout: the number of points of each face, and all faces' indices one after another.
  std::vector<int32_t> FaceSizes() const;
  std::vector<int32_t> FaceIndices() const;
  // Faces that are polished facets (everything but the girdle band).
  int32_t FacetCount() const;
};

// Gem indices of the library, as the jewels and the Jewel command use them.
inline constexpr int kGemRound = 0;
inline constexpr int kGemMarquise = 1;
inline constexpr int kGemPear = 2;
inline constexpr int kGemHeart = 3;
inline constexpr int kGemOctagon = 4;
inline constexpr int kGemTaper = 5;
inline constexpr int kGemOval = 6;       // counts as round: an even scale makes it a round stone
inline constexpr int kGemRectangle = 7;
inline constexpr int kGemSquare = 8;
inline constexpr int kGemTriangle = 9;
inline constexpr int kGemCount = 10;

// The scale along x, y and z that the Jewel command gives a new jewel of the cut: the round stone's
// is 1 here (a stone of diameter 2), the taper's is 1 (it is copied, not placed).
struct GemScale {
  float x = 1.0f;
  float y = 1.0f;
  float z = 1.0f;
};
GemScale JewelScale(int gemIndex);

// The English name of the cut and the material name the Jewel command gives its jewels.
const char* GemCutName(int gemIndex);
const char* GemMaterialName(int gemIndex);

// One builder per cut; each gives the library stone (see the file comment for size and orientation).
GemMesh BuildRoundBrilliant();   // 57 facets, point culet
GemMesh BuildMarquise();         // modified brilliant on a lens outline
GemMesh BuildPear();             // modified brilliant, point towards +x
GemMesh BuildHeart();            // modified brilliant, point towards -y, cleft towards +y
GemMesh BuildOctagon();          // step cut on a regular octagon
GemMesh BuildTaper();            // tapered baguette (step cut), wide end towards -x
GemMesh BuildOval();             // oval brilliant, a round outline in the library
GemMesh BuildRectangle();        // emerald-style step cut with cut corners
GemMesh BuildSquare();           // princess: square outline, stepped crown, deep pyramidal pavilion
GemMesh BuildTriangle();         // curved trillion brilliant, a corner towards +y

// The stone of a gem index (0 to kGemCount - 1); an empty mesh for any other index.
GemMesh BuildGem(int gemIndex);

// The stone as a placed jewel of the Jewel command shows it: every point scaled by JewelScale.
GemMesh ScaledToJewel(const GemMesh& mesh, int gemIndex);

// Plain text forms for looking at a stone in other programs.
std::string ToObjText(const GemMesh& mesh);
std::string ToAsciiStl(const GemMesh& mesh, const std::string& name);

}  // namespace gemgen
