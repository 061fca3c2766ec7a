// The facet mesh: points and faces that each name a run of point indices (type code 4).
#pragma once

#include "model/scene_object.h"

class CFacetObject : public CPointListObject {
 public:
  CFacetObject();
  ~CFacetObject() override;

  int Kind() const override;
  int TypeCode() const override;
  void Draw(int mode) override;
  CSceneObject* Clone() const override;
  bool CopyInto(CSceneObject& target) const override;
  void Load() override;
  void Save() override;
  void GetBoundingBox(Vec3& min, Vec3& max, Matrix4 m) const override;
  void SwapContents(CSceneObject* other) override;

  // Takes ownership of the two arrays (sizes: count entries; indices: their sum).
  void SetFaces(int count, int32_t* sizes, int32_t* indices);

  // The faces are read anywhere but written only through SetFaces, Load and the copies, so that
  // facesStamp always names what the two arrays hold.
  int32_t faceCount = 0;
  int32_t* faceSizes = nullptr;
  int32_t* faceIndices = nullptr;
  // Equal in two meshes only when their faces came from the same SetFaces or Load (0: no faces
  // known). A copy whose stamp matches already holds the faces and does not copy them again.
  uint64_t facesStamp = 0;
  int32_t flatShaded = 1;
  int32_t normalSign = 1;

 protected:
  void FreeContents() override;
};

// The facet flags carried in bits 16 to 18 of the record head's flags word.
constexpr int32_t kFacetFlagPointsShown = 1;   // bit 16: cvsHidden 0
constexpr int32_t kFacetFlagSmooth = 2;        // bit 17: flatShaded 0
constexpr int32_t kFacetFlagNormalFlipped = 4; // bit 18: normalSign -1
