/*
 * Turns the gem meshes into a linked list of facet objects and saves object lists as documents.
 * WriteGemLibraryFile builds the list, hands it to WriteObjectListFile and destroys it whether or
 * not the write succeeded. WriteObjectListFile leaves the list with its caller.
 */
#include "gem_objects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "model/document_file.h"
#include "model/material_names.h"
#include "model/record_stream.h"
#include "platform/safe_file.h"

namespace gemgen {

CFacetObject* MakeFacetObject(const GemMesh& mesh, int gemIndex) {
  auto* object = new CFacetObject();
  object->SetPoints(static_cast<int64_t>(mesh.points.size()), mesh.points.data());

  const std::vector<int32_t> sizes = mesh.FaceSizes(), indices = mesh.FaceIndices();
  // At least one element each, so an empty mesh still gives SetFaces two real arrays.
  auto* faceSizes = new int32_t[std::max<size_t>(sizes.size(), 1)];
  auto* faceIndices = new int32_t[std::max<size_t>(indices.size(), 1)];
  std::copy(sizes.begin(), sizes.end(), faceSizes);
  std::copy(indices.begin(), indices.end(), faceIndices);
  object->SetFaces(mesh.FaceCount(), faceSizes, faceIndices);

  object->state = kStateShown;
  object->layer = 0;
  object->cvsHidden = 1;
  object->flatShaded = 1;
  object->normalSign = 1;
  // Compares the text but stores the constant itself; any name other than kMaterialDiamSqr gives
  // kMaterialDiamond.
  object->materialName =
      std::strcmp(GemMaterialName(gemIndex), kMaterialDiamSqr) == 0 ? kMaterialDiamSqr : kMaterialDiamond;
  return object;
}

CSceneObject* MakeGemLibraryList() {
  CSceneObject* head = nullptr;
  CSceneObject** tail = &head;
  for (int index = 0; index < kGemCount; ++index) {
    CSceneObject* object = MakeFacetObject(BuildGem(index), index);
    *tail = object;
    // The tail is the link to fill next, first head and then each object's next, so gem 0 needs no
    // special case.
    tail = &object->next;
  }
  *tail = nullptr;
  return head;
}

void DestroyObjectList(CSceneObject* head) {
  while (head) {
    // Read before Destroy, after which head must not be touched.
    CSceneObject* next = head->next;
    head->Destroy(1);
    head = next;
  }
}

bool WriteGemLibraryFile(const std::string& path) {
  CSceneObject* library = MakeGemLibraryList();
  const bool ok = WriteObjectListFile(library, path);
  DestroyObjectList(library);
  return ok;
}

bool WriteObjectListFile(CSceneObject* list, const std::string& path) {
  ReplacementFile replacement(path);
  if (!replacement.IsOpen()) return false;
  bool written = false;
  {
    FileRecordStream file(replacement.TemporaryPath(), "wb");
    if (file.IsOpen()) {
      {
        CurrentStreamGuard guard(&file);
        WriteObjectList(list);
      }
      written = !file.HasWriteError();
      // Close stands left of && so that it runs even after a write error.
      written = file.Close() && written;
    }
  }
  return replacement.Place(written);
}

}  // namespace gemgen
