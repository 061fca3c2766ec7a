// Scene objects: the base class of every item of a design, its on-file record head, and the
// control-point base class of curves, surfaces and facet meshes.
#pragma once

#include <cstdint>

#include "kernel/vector_math.h"

// Object states (the `state` field).
enum ObjectState : int32_t {
  kStateShown = 0,
  kStatePicked = 1,
  kStateHidden = 2,
  kStateHiddenPicked = 3,
  kStateRemoved = 4,
  kStateConsumed = -99,  // a picked object that a new Boolean object consumed
  kStateInvalid = -9999,  // its record held no usable geometry
};

// Result of `Kind`.
enum ObjectKind : int32_t { kKindPlain = 0, kKindPointList = 1, kKindPlaced = 2 };

// Result of `TypeCode`, first field of every record.
enum ObjectTypeCode : int32_t {
  kTypeNone = 0,
  kTypeCurve = 2,
  kTypeSurface = 3,
  kTypeFacet = 4,
  kTypeBlock = 5,
  kTypeGroup = 32,
  kTypeTLine = 90,
  kTypeJewel = 99,
};

// Layers 0 to 19. A loaded layer may lie outside (a negative state word gives -1): every table
// indexed by layer checks the index first.
constexpr int kLayerCount = 20;
constexpr bool IsLayerIndex(int layer) { return layer >= 0 && layer < kLayerCount; }

// Texture-mapping types (`mappingType`).
enum MappingType : int32_t { kMappingUV = 0, kMappingPlanar = 1, kMappingCylindrical = 2, kMappingSpherical = 3 };

class CSceneObject {
 public:
  CSceneObject();
  virtual ~CSceneObject();
  CSceneObject(const CSceneObject&) = delete;
  CSceneObject& operator=(const CSceneObject&) = delete;

  // The ten operations, in slot order.
  virtual int Kind() const;
  // whole non-zero: the whole object; 0: only its picked control points. Returns the number of
  // points moved (0 for classes without control points).
  virtual int Transform(Matrix4 m, int whole);
  // Bit 0 of flags: free the object itself (delete) after destruction. Without it the object
  // releases what it owns and stays an empty object.
  virtual void Destroy(int flags);
  virtual int TypeCode() const;
  virtual void Draw(int mode);
  virtual CSceneObject* Clone() const;
  // Reads the rest of the record (after the type code) from the current record stream.
  virtual void Load();
  // Writes the whole record, type code first, to the current record stream.
  virtual void Save();
  virtual void GetBoundingBox(Vec3& min, Vec3& max, Matrix4 m) const;
  // Exchanges every field but `next` with an object of the same class (undo).
  virtual void SwapContents(CSceneObject* other);

  void CopyBaseFields(const CSceneObject& source);

  // The pieces of the record head that derived classes build on.
  void LoadHead();
  void SaveHead();

  bool IsValid() const { return state != kStateInvalid; }

  CSceneObject* next = nullptr;
  int32_t state = kStateShown;
  int32_t nonDeformable = 0;
  int32_t jewelFlag = 0;
  int32_t superSubtractor = 0;
  int32_t serial = 0;
  Matrix4 axisFrame;
  int32_t mappingType = kMappingUV;
  Matrix4 mappingFrame;
  const char* materialName = nullptr;  // UTF-8, owned by the material-name pool or static
  int32_t layer = 0;

 protected:
  // Releases what the object owns, leaving it empty; the destructor and Destroy call it.
  virtual void FreeContents();
  // The base fields of SwapContents.
  void SwapBaseFields(CSceneObject& other);
};

class CPointListObject : public CSceneObject {
 public:
  CPointListObject(int count = 0, Vec3* givenPoints = nullptr, int32_t* givenFlags = nullptr);
  ~CPointListObject() override;

  int Kind() const override;
  int Transform(Matrix4 m, int whole) override;
  void Load() override;
  void Save() override;

  // Takes ownership of given arrays; null gives a new array of count zero points or flags.
  void SetPoints(int count, Vec3* givenPoints, int32_t* givenFlags);
  // Gives the destination its own copies of this object's arrays (null when the count is 0 or less);
  // the destination's count is left to the caller.
  void CopyPointArrays(CPointListObject& destination) const;

  // The point-list part of the record payload alone.
  void LoadPointList();
  void SavePointList();

  Vec3* points = nullptr;
  int32_t* pickFlags = nullptr;
  int32_t pointCount = 0;
  int32_t cvsHidden = 0;

 protected:
  void FreeContents() override;
  void SwapPointListFields(CPointListObject& other);
};

// The box of the control points under m; (1e30, ...) and (-1e30, ...) when there are none.
void ControlPointBoundingBox(const CPointListObject& object, Vec3& min, Vec3& max, const Matrix4& m);
