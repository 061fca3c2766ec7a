// Scene objects: the base class of every item of a design, its on-file record head, and the
// control-point base class of curves, surfaces and facet meshes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "kernel/kernel_arrays.h"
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

// What the views keep of an object from one frame to the next (its tessellation), made and read by
// the view code. It is never saved, copied or swapped: the views compare what it was made from with
// the object's contents on every use, so no change of the object (an edit, a transform, an undo, a
// load) can leave a stale shape on the screen.
struct ObjectDrawCache {
  virtual ~ObjectDrawCache() = default;
};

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
  // Makes `target`, an object of the same class, what Clone would give, in the arrays it has where
  // their sizes fit (a saved copy made again at every step of a drag keeps its memory). False, with
  // the target as it was, where the class makes no such copy (the base) or the target is of another
  // class.
  virtual bool CopyInto(CSceneObject& target) const;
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
  mutable std::unique_ptr<ObjectDrawCache> drawCache;

 protected:
  // Releases what the object owns, leaving it empty; the destructor and Destroy call it.
  virtual void FreeContents();
  // The base fields of SwapContents.
  void SwapBaseFields(CSceneObject& other);
};

class CPointListObject;

// One array of a point list: it owns its elements and knows how many there are. Only the point list
// sizes it, always both of its arrays at once, so `points` and `pickFlags` never disagree on the
// number of points. Sizes follow the kernel's array rules (refused beyond a 32-bit count or
// kMaxKernelArrayBytes, never thrown).
template <typename T>
class PointListArray {
 public:
  PointListArray() = default;
  PointListArray(const PointListArray&) = delete;
  PointListArray& operator=(const PointListArray&) = delete;

  T& operator[](int64_t i) { return data_[static_cast<size_t>(i)]; }
  const T& operator[](int64_t i) const { return data_[static_cast<size_t>(i)]; }
  // Null when there are no points.
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  int32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* begin() { return data_.get(); }
  T* end() { return data_.get() + size_; }
  const T* begin() const { return data_.get(); }
  const T* end() const { return data_.get() + size_; }

 private:
  friend class CPointListObject;

  // count new zeroed elements, the first `keep` of them copied from `from` (null: none).
  static std::unique_ptr<T[]> Allocate(int64_t count, const T* from, int64_t keep) {
    std::unique_ptr<T[]> fresh = AllocateKernelArray<T>(count);
    if (fresh && from) std::copy(from, from + keep, fresh.get());
    return fresh;
  }
  void Adopt(std::unique_ptr<T[]> fresh, int32_t count) {
    data_ = std::move(fresh);
    size_ = data_ ? count : 0;
  }
  void Swap(PointListArray& other) {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
  }

  std::unique_ptr<T[]> data_;
  int32_t size_ = 0;
};

class CPointListObject : public CSceneObject {
 public:
  explicit CPointListObject(int64_t count = 0);
  ~CPointListObject() override;

  int Kind() const override;
  int Transform(Matrix4 m, int whole) override;
  void Load() override;
  void Save() override;

  // Replaces the points by count new ones: copies of givenPoints (null: (0, 0, 0)) with copies of
  // givenFlags (null: 0). The object keeps no pointer to what it was given. A count of 0 or less
  // leaves no points; a count too large to allocate leaves none either and gives false.
  bool SetPoints(int64_t count, const Vec3* givenPoints = nullptr, const int32_t* givenFlags = nullptr);
  // Makes it count points, keeping the leading ones with their flags; added points are (0, 0, 0) and
  // not picked. False, with the points left as they were, when the count cannot be allocated.
  bool ResizePoints(int64_t count);
  // Gives the destination its own copies of this object's points and flags.
  void CopyPointArrays(CPointListObject& destination) const;
  // The same, into the destination's own arrays when it has as many points.
  void CopyPointArraysInto(CPointListObject& destination) const;

  // The number of points, which both arrays hold.
  int32_t pointCount() const { return points.size(); }

  // The point-list part of the record payload alone.
  void LoadPointList();
  void SavePointList();

  PointListArray<Vec3> points;
  PointListArray<int32_t> pickFlags;
  int32_t cvsHidden = 0;

 protected:
  void FreeContents() override;
  void SwapPointListFields(CPointListObject& other);

 private:
  // Puts count new points in place, the first `keep` copied from the given arrays; false, leaving
  // the points as they were, when the count is refused.
  bool ReplacePoints(int64_t count, const Vec3* fromPoints, const int32_t* fromFlags, int64_t keep);
};

// The box of the control points under m; (1e30, ...) and (-1e30, ...) when there are none.
void ControlPointBoundingBox(const CPointListObject& object, Vec3& min, Vec3& max, const Matrix4& m);
