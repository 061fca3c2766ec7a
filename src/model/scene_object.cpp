#include "model/scene_object.h"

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
  Vec3 origin = TransformPoint(Vec3(axisFrame[12], axisFrame[13], axisFrame[14]), m);
  // The axis frame turns and moves with the object but keeps unit axes.
  Matrix4 unit = m;
  for (int row = 0; row < 3; ++row) {
    float* r = unit.m + 4 * row;
    float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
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
  state = static_cast<int32_t>(static_cast<uint32_t>(word) & 0xFFFFu);
  layer = word >> 16;  // with sign: a negative state word gives layer -1
  ReadMatrix4(axisFrame);
  int32_t flags = ReadI32();
  mappingType = flags & 0xFF;
  nonDeformable = (flags >> 8) & 0x00FFFF01;
  jewelFlag = (flags >> 9) & 1;
  superSubtractor = (flags >> 10) & 1;
  ReadMatrix4(mappingFrame);
  materialName = nullptr;
  if (char* narrow = ReadCountedString()) {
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
  uint32_t bits = (static_cast<uint32_t>(superSubtractor) << 2) | (static_cast<uint32_t>(jewelFlag) << 1) |
                  static_cast<uint32_t>(nonDeformable);
  WriteI32(static_cast<int32_t>((bits << 8) | static_cast<uint32_t>(mappingType)));
  WriteMatrix4(mappingFrame);
  std::string name = Utf8ToRecordName(materialName);
  WriteCountedString(materialName ? name.data() : nullptr, static_cast<int>(name.size()));
}

void CSceneObject::GetBoundingBox(Vec3&, Vec3&, Matrix4) const {}

// ---- CPointListObject ----

CPointListObject::CPointListObject(int count, Vec3* givenPoints, int32_t* givenFlags) {
  SetPoints(count, givenPoints, givenFlags);
  cvsHidden = 0;
}

CPointListObject::~CPointListObject() { CPointListObject::FreeContents(); }

void CPointListObject::FreeContents() {
  delete[] points;
  delete[] pickFlags;
  points = nullptr;
  pickFlags = nullptr;
  pointCount = 0;
}

int CPointListObject::Kind() const { return kKindPointList; }

void CPointListObject::SetPoints(int count, Vec3* givenPoints, int32_t* givenFlags) {
  delete[] points;
  delete[] pickFlags;
  points = nullptr;
  pickFlags = nullptr;
  if (count < 0) count = 0;
  if (count > 0) {
    points = givenPoints ? givenPoints : new Vec3[static_cast<size_t>(count)];
    pickFlags = givenFlags ? givenFlags : new int32_t[static_cast<size_t>(count)]();
  } else {
    delete[] givenPoints;
    delete[] givenFlags;
  }
  pointCount = count;
}

void CPointListObject::CopyPointArrays(CPointListObject& destination) const {
  destination.points = nullptr;
  destination.pickFlags = nullptr;
  if (pointCount <= 0 || !points) return;
  size_t n = static_cast<size_t>(pointCount);
  destination.points = new Vec3[n];
  destination.pickFlags = new int32_t[n];
  std::memcpy(static_cast<void*>(destination.points), points, n * sizeof(Vec3));
  std::memcpy(destination.pickFlags, pickFlags, n * sizeof(int32_t));
}

void CPointListObject::SwapPointListFields(CPointListObject& other) {
  SwapBaseFields(other);
  std::swap(points, other.points);
  std::swap(pickFlags, other.pickFlags);
  std::swap(pointCount, other.pointCount);
  std::swap(cvsHidden, other.cvsHidden);
}

int CPointListObject::Transform(Matrix4 m, int whole) {
  CSceneObject::Transform(m, whole);
  if (whole) {
    for (int i = 0; i < pointCount; ++i) points[i] = TransformPoint(points[i], m);
    return pointCount;
  }
  if (cvsHidden || pointCount <= 0) return 0;
  for (int i = 0; i < pointCount; ++i) {
    if (pickFlags[i]) points[i] = TransformPoint(points[i], m);
  }
  return pointCount;
}

void CPointListObject::LoadPointList() {
  delete[] points;
  delete[] pickFlags;
  points = nullptr;
  pickFlags = nullptr;
  pointCount = ReadI32();
  if (pointCount < 1) return;  // the count stays as read
  if (static_cast<int64_t>(pointCount) * 16 > StreamBytesLeft()) {
    // More points than the input holds: the record is cut short and has no usable points.
    pointCount = 0;
    SkipStreamToEnd();
    return;
  }
  size_t n = static_cast<size_t>(pointCount);
  points = new Vec3[n];
  pickFlags = new int32_t[n];
  for (size_t i = 0; i < n; ++i) {
    points[i].x = ReadF32();
    points[i].y = ReadF32();
    points[i].z = ReadF32();
    pickFlags[i] = ReadI32();
  }
}

void CPointListObject::SavePointList() {
  WriteI32(pointCount);
  for (int i = 0; i < pointCount; ++i) {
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
  min = Vec3(1e30f, 1e30f, 1e30f);
  max = Vec3(-1e30f, -1e30f, -1e30f);
  for (int i = 0; i < object.pointCount; ++i) {
    Vec3 q = TransformPoint(object.points[i], m);
    if (q.x < min.x) min.x = q.x;
    if (q.y < min.y) min.y = q.y;
    if (q.z < min.z) min.z = q.z;
    if (q.x > max.x) max.x = q.x;
    if (q.y > max.y) max.y = q.y;
    if (q.z > max.z) max.z = q.z;
  }
}
