// The facet mesh commands.
#include "tools/copy/facet_commands.h"

#include <vector>

#include "model/facet_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/surface_nets.h"
#include "tools/kit/tool_services.h"

// Builds both layers in one mesh: points 0 to n-1 are the source's and n to 2n-1 the moved ones,
// with faces split the same way. No side faces join the layers.
CFacetObject* ExtendFacetToSolid(CFacetObject* source, Vec3 v) {
  CFacetObject* mesh = AddNewObject(std::make_unique<CFacetObject>());
  if (!mesh) return nullptr;  // no view: the source stays as it is
  mesh->cvsHidden = source->cvsHidden;
  mesh->flatShaded = source->flatShaded;
  const int32_t n = source->pointCount(), f = source->faceCount;
  int64_t entries = 0;
  // Faces may differ in size, so the length of the index array is the sum of their sizes.
  for (int32_t k = 0; k < f; ++k) entries += source->faceSizes[k];
  std::vector<Vec3> points(2 * static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    points[static_cast<size_t>(i)] = source->points[i];
    const Vec3 p = source->points[i];
    points[static_cast<size_t>(n + i)] = Vec3(p.x + v.x, p.y + v.y, p.z + v.z);
  }
  mesh->SetPoints(2 * static_cast<int64_t>(n), points.data());
  auto* sizes = new int32_t[2 * static_cast<size_t>(f)];
  auto* indices = new int32_t[2 * static_cast<size_t>(entries)];
  int64_t at = 0;
  for (int32_t k = 0; k < f; ++k) {
    const int32_t size = source->faceSizes[k];
    sizes[k] = sizes[f + k] = size;
    // Both layers share the offset at, the second starting entries further on. With n = 3, the
    // triangle 0, 1, 2 gets the copy 5, 4, 3.
    for (int32_t j = 0; j < size; ++j) {
      indices[at + j] = source->faceIndices[at + j];
      // The copy's faces run the other way, so the two layers face apart.
      indices[entries + at + j] = source->faceIndices[at + size - 1 - j] + n;
    }
    at += size;
  }
  mesh->SetFaces(2 * f, sizes, indices);
  // Recorded before the state changes, so that the saved copy holds the source as it was.
  RecordUndo(source, kUndoSavedCopy);
  source->state -= 99;
  return mesh;
}

void ExtendFacetsToSolid(float x, float y, float z) {
  for (CFacetObject* source : PickedObjectsOf<CFacetObject>(kTypeFacet)) ExtendFacetToSolid(source, Vec3(x, y, z));
  // Redraws even when no mesh was picked, unlike the shading and flip commands.
  RedrawAllViews();
}

int SetFacetShading(int flat) {
  int changed = 0;
  for (CFacetObject* mesh : PickedObjectsOf<CFacetObject>(kTypeFacet)) {
    // Skipped ahead of RecordUndo, so an unchanged mesh adds no undo record and does not count
    // towards the redraw.
    if (mesh->flatShaded == flat) continue;
    RecordUndo(mesh, kUndoSavedCopy);
    mesh->flatShaded = flat;
    ++changed;
  }
  if (changed > 0) RedrawAllViews();
  return changed;
}

void FlatShadedCommand() { SetFacetShading(1); }

void SmoothShadedCommand() { SetFacetShading(0); }

void FlipFacetNormalsCommand() {
  const std::vector<CFacetObject*> meshes = PickedObjectsOf<CFacetObject>(kTypeFacet);
  for (CFacetObject* mesh : meshes) FlipNormalSign(mesh);
  if (!meshes.empty()) RedrawAllViews();
}
