/*
 * Implements what scene objects share: moving them, copying and exchanging their fields for undo,
 * and reading and writing their records. A record is a head followed, for point lists, by the
 * points; the loaders expect the type code to have been read already, while the savers write it
 * themselves. Point lists change their size through ReplacePoints, which builds both new arrays
 * before it gives up the old ones. The exchange functions leave `next` alone, so an object keeps
 * its place in its list.
 */
#include "model/scene_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "model/material_names.h"
#include "model/record_stream.h"

// ---- CSceneObject ----

CSceneObject::CSceneObject() : axisFrame(kIdentityMatrix) {}

CSceneObject::~CSceneObject() = default;

int CSceneObject::Kind() const { return kKindPlain; }

int CSceneObject::Transform(Matrix4 m, int whole) {
  if (!whole) return 0;
  mappingFrame = MultiplyMatrix4(mappingFrame, m);
  // Taken with the full matrix, before the axis frame changes: under a scale of 2 an origin at x =
  // 3 must go to 6, while the unit matrix below would leave it at 3.
  Vec3 origin = TransformPoint(Vec3(axisFrame[12], axisFrame[13], axisFrame[14]), m);
  // The axis frame turns and moves with the object but keeps unit axes.
  Matrix4 unit = m;
  for (int row = 0; row < 3; ++row) {
    float* r = unit.m + 4 * row;
    float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    // A direction that the matrix flattens has no length to divide by, so it falls back to the
    // identity axis.
    if (length < 0.00001f) {
      r[0] = row == 0 ? 1.0f : 0.0f;
      r[1] = row == 1 ? 1.0f : 0.0f;
      r[2] = row == 2 ? 1.0f : 0.0f;
    } else {
      r[0] /= length;
      r[1] /= length;
      r[2] /= length;
    }
  }
  axisFrame = MultiplyMatrix4(axisFrame, unit);
  axisFrame[12] = origin.x;
  axisFrame[13] = origin.y;
  axisFrame[14] = origin.z;
  return 0;
}

// With bit 0 set the object is gone on return and the caller must drop its pointer.
void CSceneObject::Destroy(int flags) {
  if (flags & 1) {
    delete this;
    return;
  }
  FreeContents();
}

void CSceneObject::FreeContents() {}

int CSceneObject::TypeCode() const { return kTypeNone; }

void CSceneObject::Draw(int) {}

CSceneObject* CSceneObject::Clone() const {
  CSceneObject* copy = new CSceneObject();
  copy->CopyBaseFields(*this);
  return copy;
}

bool CSceneObject::CopyInto(CSceneObject&) const { return false; }

// `next` is copied too, so a copy points into the source's list until its caller relinks it, as
// RecordUndo does. The name pointer is shared, since the object does not own the text.
void CSceneObject::CopyBaseFields(const CSceneObject& source) {
  next = source.next;
  state = source.state;
  nonDeformable = source.nonDeformable;
  jewelFlag = source.jewelFlag;
  superSubtractor = source.superSubtractor;
  serial = source.serial;
  axisFrame = source.axisFrame;
  mappingType = source.mappingType;
  mappingFrame = source.mappingFrame;
  materialName = source.materialName;
  layer = source.layer;
}

void CSceneObject::SwapBaseFields(CSceneObject& other) {
  std::swap(state, other.state);
  std::swap(nonDeformable, other.nonDeformable);
  std::swap(jewelFlag, other.jewelFlag);
  std::swap(superSubtractor, other.superSubtractor);
  std::swap(serial, other.serial);
  std::swap(axisFrame, other.axisFrame);
  std::swap(mappingType, other.mappingType);
  std::swap(mappingFrame, other.mappingFrame);
  std::swap(materialName, other.materialName);
  std::swap(layer, other.layer);
}

void CSceneObject::SwapContents(CSceneObject* other) {
  if (other && other != this) SwapBaseFields(*other);
}

void CSceneObject::Load() { LoadHead(); }

void CSceneObject::Save() { SaveHead(); }

void CSceneObject::LoadHead() {
  int32_t word = ReadI32();
  // The low half is the state, the high half the layer: 0x00030001 gives state 1 on layer 3.
  state = static_cast<int32_t>(static_cast<uint32_t>(word) & 0xFFFFu);
  layer = word >> 16;  // with sign: a negative state word gives layer -1
  ReadMatrix4(axisFrame);
  int32_t flags = ReadI32();
  mappingType = flags & 0xFF;
  // Bits 16 to 31 of the word stay in this field so that saving writes them back; it can therefore
  // hold more than 0 or 1. For 0x00050702 the mapping type is 2, both flags below are 1 and this
  // field is 0x0501; SaveHead puts the same word together again.
  nonDeformable = (flags >> 8) & 0x00FFFF01;
  jewelFlag = (flags >> 9) & 1;
  superSubtractor = (flags >> 10) & 1;
  ReadMatrix4(mappingFrame);
  materialName = nullptr;
  if (char* narrow = ReadCountedString()) {
    // The name ends at its first zero byte, even when the counted length is greater.
    std::string name = RecordNameToUtf8(narrow, static_cast<int>(std::strlen(narrow)));
    delete[] narrow;
    char* text = new char[name.size() + 1];
    std::memcpy(text, name.c_str(), name.size() + 1);
    materialName = text;
  }
  // The pool owns the name from now on (a null name is registered like any other).
  RegisterMaterialName(const_cast<char*>(materialName));
}

void CSceneObject::SaveHead() {
  WriteI32(TypeCode());
  WriteI32(static_cast<int32_t>((static_cast<uint32_t>(layer) << 16) | static_cast<uint32_t>(state)));
  WriteMatrix4(axisFrame);
  // Nothing is masked here, so the two flags must be 0 or 1: a jewelFlag of 2 would set the
  // superSubtractor bit. Likewise the mapping type must fit in 8 bits.
  uint32_t bits = (static_cast<uint32_t>(superSubtractor) << 2) | (static_cast<uint32_t>(jewelFlag) << 1) |
                  static_cast<uint32_t>(nonDeformable);
  WriteI32(static_cast<int32_t>((bits << 8) | static_cast<uint32_t>(mappingType)));
  WriteMatrix4(mappingFrame);
  std::string name = Utf8ToRecordName(materialName);
  WriteCountedString(materialName ? name.data() : nullptr, static_cast<int>(name.size()));
}

// Leaves both corners untouched, so a caller has to give them values beforehand.
void CSceneObject::GetBoundingBox(Vec3&, Vec3&, Matrix4) const {}

// ---- CPointListObject ----

CPointListObject::CPointListObject(int64_t count) { SetPoints(count); }

CPointListObject::~CPointListObject() = default;

void CPointListObject::FreeContents() { ReplacePoints(0, nullptr, nullptr, 0); }

int CPointListObject::Kind() const { return kKindPointList; }

// Both arrays are ready before either is adopted, so a refusal changes nothing, and the sources
// may be this object's own arrays, as in ResizePoints. Where a source is given, `keep` must exceed
// neither its length nor the count.
bool CPointListObject::ReplacePoints(int64_t count, const Vec3* fromPoints, const int32_t* fromFlags, int64_t keep) {
  if (count <= 0) {
    points.Adopt(nullptr, 0);
    pickFlags.Adopt(nullptr, 0);
    return true;
  }
  std::unique_ptr<Vec3[]> newPoints = PointListArray<Vec3>::Allocate(count, fromPoints, keep);
  if (!newPoints) return false;  // the flags are smaller: nothing is allocated for a refused count
  std::unique_ptr<int32_t[]> newFlags = PointListArray<int32_t>::Allocate(count, fromFlags, keep);
  if (!newFlags) return false;
  points.Adopt(std::move(newPoints), static_cast<int32_t>(count));
  pickFlags.Adopt(std::move(newFlags), static_cast<int32_t>(count));
  return true;
}

bool CPointListObject::SetPoints(int64_t count, const Vec3* givenPoints, const int32_t* givenFlags) {
  // The whole count is copied, so an array that is given must hold at least that many elements.
  if (ReplacePoints(count, givenPoints, givenFlags, count)) return true;
  ReplacePoints(0, nullptr, nullptr, 0);
  return false;
}

bool CPointListObject::ResizePoints(int64_t count) {
  // Growing from 5 points to 8 keeps 5 and adds 3; shrinking to 3 keeps 3; a negative count keeps
  // none.
  int64_t keep = std::min<int64_t>(std::max<int64_t>(count, 0), pointCount());
  return ReplacePoints(count, points.data(), pickFlags.data(), keep);
}

void CPointListObject::CopyPointArrays(CPointListObject& destination) const {
  destination.SetPoints(pointCount(), points.data(), pickFlags.data());
}

void CPointListObject::CopyPointArraysInto(CPointListObject& destination) const {
  const int32_t count = pointCount();
  // Equal, non-zero counts allow plain copying without an allocation; anything else gets new
  // arrays.
  if (count <= 0 || destination.pointCount() != count || !destination.points.data() || !destination.pickFlags.data() ||
      !points.data() || !pickFlags.data()) {
    CopyPointArrays(destination);
    return;
  }
  std::copy(points.begin(), points.end(), destination.points.begin());
  std::copy(pickFlags.begin(), pickFlags.end(), destination.pickFlags.begin());
}

void CPointListObject::SwapPointListFields(CPointListObject& other) {
  SwapBaseFields(other);
  points.Swap(other.points);
  pickFlags.Swap(other.pickFlags);
  std::swap(cvsHidden, other.cvsHidden);
}

int CPointListObject::Transform(Matrix4 m, int whole) {
  CSceneObject::Transform(m, whole);
  if (whole) {
    for (Vec3& point : points) point = TransformPoint(point, m);
    return pointCount();
  }
  // Hidden control points do not move by picking, though a transform of the whole object moves
  // them too.
  if (cvsHidden || points.empty()) return 0;
  for (int32_t i = 0; i < pointCount(); ++i) {
    if (pickFlags[i]) points[i] = TransformPoint(points[i], m);
  }
  return pointCount();
}

void CPointListObject::LoadPointList() {
  ReplacePoints(0, nullptr, nullptr, 0);
  // A point takes 16 bytes: three floats and its flag. The size check below multiplies in 64 bits,
  // because 200,000,000 points make 3,200,000,000 bytes, more than an int32_t holds.
  int32_t count = ReadI32();
  if (count < 1) return;  // no points (a count below 1 saves as 0)
  // More points than the input holds: the record is cut short and has no usable points.
  if (static_cast<int64_t>(count) * 16 > StreamBytesLeft() || !SetPoints(count)) {
    SkipStreamToEnd();
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    points[i].x = ReadF32();
    points[i].y = ReadF32();
    points[i].z = ReadF32();
    pickFlags[i] = ReadI32();
  }
}

void CPointListObject::SavePointList() {
  WriteI32(pointCount());
  for (int32_t i = 0; i < pointCount(); ++i) {
    WriteF32(points[i].x);
    WriteF32(points[i].y);
    WriteF32(points[i].z);
    WriteI32(pickFlags[i]);
  }
}

void CPointListObject::Load() {
  LoadHead();
  LoadPointList();
}

void CPointListObject::Save() {
  SaveHead();
  SavePointList();
}

void ControlPointBoundingBox(const CPointListObject& object, Vec3& min, Vec3& max, const Matrix4& m) {
  // The box starts inside out so that the first ordinary point sets both corners; a caller can
  // tell an empty list by min.x being greater than max.x.
  min = Vec3(1e30f, 1e30f, 1e30f);
  max = Vec3(-1e30f, -1e30f, -1e30f);
  if (m[11] == 0.0f) {
    // Without perspective: TransformPoint's sums without its test per point, in a loop the compiler
    // can keep in registers (the views take every surface's box every frame).
    float x0 = min.x, y0 = min.y, z0 = min.z, x1 = max.x, y1 = max.y, z1 = max.z;
    for (const Vec3& p : object.points) {
      const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
      const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
      const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
      // A coordinate that is not a number fails both comparisons and leaves the box as it was.
      x0 = x < x0 ? x : x0;
      y0 = y < y0 ? y : y0;
      z0 = z < z0 ? z : z0;
      x1 = x > x1 ? x : x1;
      y1 = y > y1 ? y : y1;
      z1 = z > z1 ? z : z1;
    }
    min = Vec3(x0, y0, z0);
    max = Vec3(x1, y1, z1);
    return;
  }
  for (const Vec3& point : object.points) {
    Vec3 q = TransformPoint(point, m);
    if (q.x < min.x) min.x = q.x;
    if (q.y < min.y) min.y = q.y;
    if (q.z < min.z) min.z = q.z;
    if (q.x > max.x) max.x = q.x;
    if (q.y > max.y) max.y = q.y;
    if (q.z > max.z) max.z = q.z;
  }
}
