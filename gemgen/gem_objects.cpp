#include "gem_objects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "model/document_file.h"
#include "model/material_names.h"
#include "model/record_stream.h"

namespace gemgen {

CFacetObject* MakeFacetObject(const GemMesh& mesh, int gemIndex) {
  auto* object = new CFacetObject();
  const int count = static_cast<int>(mesh.points.size());
  Vec3* points = count > 0 ? new Vec3[static_cast<size_t>(count)] : nullptr;
  std::copy(mesh.points.begin(), mesh.points.end(), points);
  object->SetPoints(count, points, nullptr);

  const std::vector<int32_t> sizes = mesh.FaceSizes(), indices = mesh.FaceIndices();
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
    tail = &object->next;
  }
  *tail = nullptr;
  return head;
}

void DestroyObjectList(CSceneObject* head) {
  while (head) {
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
  const std::string temporary = path + ".part";
  bool ok = false;
  {
    FileRecordStream file(temporary, "wb");
    if (file.IsOpen()) {
      RecordStream* previous = SetCurrentStream(&file);
      WriteObjectList(list);
      SetCurrentStream(previous);
      const bool written = !file.HasWriteError();
      ok = file.Close() && written;
    }
  }
  if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

}  // namespace gemgen
