/*
 * Keeps a mesh as the inherited point list plus two owned arrays: the index count of each face,
 * and the indices of all faces one after another. The faces carry a stamp that changes whenever
 * SetFaces or Load replaces them, and CopyInto relies on it to skip copying faces the target
 * already has. Load and Save mirror each other: record head, points, face count, sizes, indices.
 * The points must be read before the faces, because Load checks each index against the point
 * count.
 */
#include "model/facet_object.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "model/record_stream.h"
#include "view/wire_frames.h"

namespace {

uint64_t NewFacesStamp() {
  // Counting starts at 1, so a stamp never equals 0, the value for no known faces. The atomic
  // counter keeps stamps distinct across threads too.
  static std::atomic<uint64_t> last{0};
  return ++last;
}

}  // namespace

CFacetObject::CFacetObject() { cvsHidden = 1; }

// The faces must go here: once the base destructor runs, a virtual call no longer reaches this
// class's FreeContents.
CFacetObject::~CFacetObject() {
  delete[] faceSizes;
  delete[] faceIndices;
  faceSizes = nullptr;
  faceIndices = nullptr;
}

void CFacetObject::FreeContents() {
  delete[] faceSizes;
  delete[] faceIndices;
  faceSizes = nullptr;
  faceIndices = nullptr;
  faceCount = 0;
  facesStamp = 0;
  CPointListObject::FreeContents();
}

// The old arrays are deleted first, so the caller must not pass the ones this mesh already holds.
// They must come from new[].
void CFacetObject::SetFaces(int count, int32_t* sizes, int32_t* indices) {
  delete[] faceSizes;
  delete[] faceIndices;
  faceCount = count > 0 ? count : 0;
  faceSizes = sizes;
  faceIndices = indices;
  facesStamp = NewFacesStamp();
}

int CFacetObject::Kind() const { return kKindPointList; }

int CFacetObject::TypeCode() const { return kTypeFacet; }

void CFacetObject::Draw(int mode) { DrawFacetWireFrame(*this, mode); }

// A new mesh has stamp 0, so CopyInto never takes its shortcut here and the clone gets arrays of
// its own.
CSceneObject* CFacetObject::Clone() const {
  CFacetObject* copy = new CFacetObject();
  CopyInto(*copy);
  return copy;
}

bool CFacetObject::CopyInto(CSceneObject& target) const {
  auto* copy = dynamic_cast<CFacetObject*>(&target);
  // Another type of object, or the mesh itself, is refused before anything changes.
  if (!copy || copy == this) return false;
  copy->drawCache.reset();
  copy->CopyBaseFields(*this);
  copy->cvsHidden = cvsHidden;
  copy->flatShaded = flatShaded;
  copy->normalSign = normalSign;
  CopyPointArraysInto(*copy);
  // A drag's saved copy already holds the faces it was made with: only the points moved.
  if (facesStamp != 0 && copy->facesStamp == facesStamp && copy->faceCount == faceCount &&
      (faceCount == 0 || (copy->faceSizes && copy->faceIndices)))
    return true;
  auto indexCount = [](const int32_t* sizes, int32_t count) {
    // For sizes 3, 4 and 3 the index array holds 10 entries.
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) total += sizes[i];
    return total;
  };
  // The index count the copy's arrays hold now, before its sizes are overwritten.
  const int64_t held =
      copy->faceCount > 0 && copy->faceSizes && copy->faceIndices ? indexCount(copy->faceSizes, copy->faceCount) : 0;
  int64_t sum = 0;
  if (faceCount > 0 && faceSizes) {
    if (copy->faceCount != faceCount || !copy->faceSizes) {
      delete[] copy->faceSizes;
      copy->faceSizes = new int32_t[static_cast<size_t>(faceCount)];
    }
    std::memcpy(copy->faceSizes, faceSizes, static_cast<size_t>(faceCount) * sizeof(int32_t));
    sum = indexCount(faceSizes, faceCount);
  } else {
    delete[] copy->faceSizes;
    copy->faceSizes = nullptr;
  }
  copy->faceCount = faceCount;
  if (sum > 0 && faceIndices) {
    // Only the total matters for reuse: sizes 3 and 5 fit the array that held 4 and 4, since both
    // need 8 entries.
    if (held != sum) {
      delete[] copy->faceIndices;
      copy->faceIndices = new int32_t[static_cast<size_t>(sum)];
    }
    std::memcpy(copy->faceIndices, faceIndices, static_cast<size_t>(sum) * sizeof(int32_t));
  } else {
    delete[] copy->faceIndices;
    copy->faceIndices = nullptr;
  }
  copy->facesStamp = facesStamp;
  return true;
}

void CFacetObject::Load() {
  LoadHead();
  LoadPointList();
  // The record head left the facet flags (record bits 16 to 18) in bits 8 to 10.
  cvsHidden = (nonDeformable & 0x100) ? 0 : 1;
  // Flags 0x500, for example, mean points shown, flat shading and a flipped normal. Bit 0 alone
  // stays in nonDeformable afterwards.
  flatShaded = (nonDeformable & 0x200) ? 0 : 1;
  normalSign = (nonDeformable & 0x400) ? -1 : 1;
  nonDeformable &= 1;

  delete[] faceSizes;
  delete[] faceIndices;
  faceSizes = nullptr;
  faceIndices = nullptr;
  faceCount = 0;
  facesStamp = NewFacesStamp();
  bool valid = true;
  int32_t count = ReadI32();
  if (count < 0) {
    valid = false;
  } else if (static_cast<int64_t>(count) * 4 > StreamBytesLeft()) {
    // Each size takes 4 bytes, so a count of 1000 with under 4000 bytes left is refused before any
    // memory is allocated.
    valid = false;
    SkipStreamToEnd();
  } else if (count > 0) {
    int32_t* sizes = new int32_t[static_cast<size_t>(count)];
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
      sizes[i] = ReadI32();
      // A negative size leaves the total unknown, so the indices are not read at all.
      if (sizes[i] < 0) valid = false;
      else sum += sizes[i];
    }
    int32_t* indices = nullptr;
    if (valid && sum * 4 > StreamBytesLeft()) {
      valid = false;
      SkipStreamToEnd();
    } else if (valid && sum > 0) {
      indices = new int32_t[static_cast<size_t>(sum)];
      for (int64_t k = 0; k < sum; ++k) {
        indices[k] = ReadI32();
        // With 8 points the valid indices are 0 to 7. The loop goes on after a bad one, so that
        // the stream still ends up behind this record.
        if (indices[k] < 0 || indices[k] >= pointCount()) valid = false;
      }
    }
    if (valid) {
      faceCount = count;
      faceSizes = sizes;
      faceIndices = indices;
    } else {
      // An invalid mesh keeps no faces, so nothing can index outside its points.
      delete[] sizes;
      delete[] indices;
    }
  }
  if (!valid || StreamAtEnd()) state = kStateInvalid;
}

void CFacetObject::Save() {
  // The facet flags travel in the upper bits of nonDeformable only while the head is written; the
  // plain value is put back afterwards.
  int32_t own = nonDeformable;
  int32_t facetFlags = (normalSign < 0 ? kFacetFlagNormalFlipped : 0) | (flatShaded == 0 ? kFacetFlagSmooth : 0) |
                       (cvsHidden == 0 ? kFacetFlagPointsShown : 0);
  nonDeformable = (facetFlags << 8) | own;
  SaveHead();
  SavePointList();
  nonDeformable = own;
  WriteI32(faceCount);
  int64_t sum = 0;
  for (int i = 0; i < faceCount; ++i) {
    WriteI32(faceSizes[i]);
    sum += faceSizes[i];
  }
  for (int64_t k = 0; k < sum; ++k) WriteI32(faceIndices[k]);
}

void CFacetObject::GetBoundingBox(Vec3& min, Vec3& max, Matrix4 m) const {
  ControlPointBoundingBox(*this, min, max, m);
}

// Exchanges the array pointers without copying, and the stamp moves along with the arrays it
// describes.
void CFacetObject::SwapContents(CSceneObject* other) {
  CFacetObject* facet = dynamic_cast<CFacetObject*>(other);
  if (!facet || facet == this) return;
  SwapPointListFields(*facet);
  std::swap(faceCount, facet->faceCount);
  std::swap(faceSizes, facet->faceSizes);
  std::swap(faceIndices, facet->faceIndices);
  std::swap(facesStamp, facet->facesStamp);
  std::swap(flatShaded, facet->flatShaded);
  std::swap(normalSign, facet->normalSign);
}
