/*
 * Holds a surface's net settings and its list of trim loops, and carries both through copying,
 * streaming and undo swaps. The points belong to the point-list base, so most methods handle the
 * base part first and then add the fields kept here. Load and Save must agree field by field,
 * because the stream has no names or tags to recover from a shift. The surface owns its trim
 * loops: Clone copies them deeply, SwapContents exchanges the lists, and the destructor and
 * FreeContents release them.
 */
#include "model/surface_object.h"

#include <cstring>
#include <utility>

#include "model/record_stream.h"
#include "view/wire_frames.h"

void FreeTrimLoops(TrimLoop* loops) {
  while (loops) {
    // The link is read first, since the node that holds it is deleted two lines on.
    TrimLoop* following = loops->next;
    delete[] loops->points;
    delete loops;
    loops = following;
  }
}

TrimLoop* CopyTrimLoops(const TrimLoop* loops) {
  TrimLoop* head = nullptr;
  // tail points at the link to fill next: head at first, then the next field of the newest copy.
  // That keeps the order without a special case for the first loop, and an empty list returns
  // null.
  TrimLoop** tail = &head;
  for (; loops; loops = loops->next) {
    TrimLoop* copy = new TrimLoop();
    copy->count = loops->count;
    copy->flag = loops->flag;
    // A loop without pairs keeps points null; its count and flag are copied all the same.
    if (loops->count > 0 && loops->points) {
      size_t n = 2 * static_cast<size_t>(loops->count);
      copy->points = new float[n];
      std::memcpy(copy->points, loops->points, n * sizeof(float));
    }
    *tail = copy;
    tail = &copy->next;
  }
  return head;
}

CSurfaceObject::CSurfaceObject() { cvsHidden = 1; }

CSurfaceObject::~CSurfaceObject() {
  FreeTrimLoops(trimLoops);
  trimLoops = nullptr;
}

void CSurfaceObject::FreeContents() {
  FreeTrimLoops(trimLoops);
  // Cleared because the object lives on after this call, and a pointer left behind would be freed
  // again by the destructor.
  trimLoops = nullptr;
  CPointListObject::FreeContents();
}

int CSurfaceObject::Kind() const { return kKindPointList; }

int CSurfaceObject::TypeCode() const { return kTypeSurface; }

void CSurfaceObject::Draw(int mode) { DrawSurfaceWireFrame(*this, mode); }

CSceneObject* CSurfaceObject::Clone() const {
  CSurfaceObject* copy = new CSurfaceObject();
  copy->CopyBaseFields(*this);
  copy->cvsHidden = cvsHidden;
  copy->rows = rows;
  copy->cols = cols;
  copy->uStartFree = uStartFree;
  copy->vStartFree = vStartFree;
  copy->uEndFree = uEndFree;
  copy->vEndFree = vEndFree;
  copy->uClosed = uClosed;
  copy->vClosed = vClosed;
  copy->uLevel = uLevel;
  copy->vLevel = vLevel;
  copy->uReserved = uReserved;
  copy->vReserved = vReserved;
  copy->normalSign = normalSign;
  copy->surfaceFlag = surfaceFlag;
  CopyPointArrays(*copy);
  copy->trimLoops = CopyTrimLoops(trimLoops);
  return copy;
}

void CSurfaceObject::Load() {
  LoadHead();
  LoadPointList();
  rows = ReadI32();
  cols = ReadI32();
  uStartFree = ReadI32();
  uEndFree = ReadI32();
  uClosed = ReadI32();
  uLevel = ReadI32();
  uReserved = ReadI32();
  vStartFree = ReadI32();
  vEndFree = ReadI32();
  vClosed = ReadI32();
  vLevel = ReadI32();
  vReserved = ReadI32();
  normalSign = ReadI32();
  // A net needs a row and a column, and a point for every place of it.
  bool valid = rows > 0 && cols >= 1 && static_cast<int64_t>(rows) * static_cast<int64_t>(cols) <= pointCount();
  uint16_t half = static_cast<uint16_t>(ReadI16());
  // Two flags share one 16-bit value, surfaceFlag in bit 0 and cvsHidden in bit 1: a stored 2
  // gives cvsHidden 1 and surfaceFlag 0. Save packs them the same way.
  cvsHidden = (half >> 1) & 1;
  surfaceFlag = half & 1;

  // Loops from before the load are released first; the list is then rebuilt from the stream.
  FreeTrimLoops(trimLoops);
  trimLoops = nullptr;
  TrimLoop** tail = &trimLoops;
  for (;;) {
    int32_t count = ReadI32();
    if (count < 0 || StreamAtEnd()) break;  // a negative count ends the loops
    // A loop needs 4 bytes for its flag and 8 for each pair of floats, so a count of 10 needs 84
    // more bytes. Testing this before the allocation keeps a damaged count from asking for a huge
    // array.
    if (static_cast<int64_t>(count) * 8 + 4 > StreamBytesLeft()) {
      SkipStreamToEnd();  // the loop runs past the end of the input
      break;
    }
    TrimLoop* loop = new TrimLoop();
    loop->count = count;
    loop->flag = ReadI32();
    if (count > 0) {
      loop->points = new float[2 * static_cast<size_t>(count)];
      for (int32_t i = 0; i < 2 * count; ++i) loop->points[i] = ReadF32();
    }
    *tail = loop;
    tail = &loop->next;
  }
  // A bad net is reported only here, after the trim loops are read, so the stream has still moved
  // past this record and the next one starts in the right place.
  if (!valid || StreamAtEnd()) state = kStateInvalid;
}

void CSurfaceObject::Save() {
  SaveHead();
  SavePointList();
  WriteI32(rows);
  WriteI32(cols);
  WriteI32(uStartFree);
  WriteI32(uEndFree);
  WriteI32(uClosed);
  WriteI32(uLevel);
  WriteI32(uReserved);
  WriteI32(vStartFree);
  WriteI32(vEndFree);
  WriteI32(vClosed);
  WriteI32(vLevel);
  WriteI32(vReserved);
  WriteI32(normalSign);
  WriteI16(static_cast<int16_t>(static_cast<uint16_t>(cvsHidden * 2 + surfaceFlag)));
  // The trim loops as Load reads them: count, flag and the pairs of each, then -1.
  for (const TrimLoop* loop = trimLoops; loop; loop = loop->next) {
    // A loop whose points are null is written with count 0, whatever its count field says, so the
    // count always matches the pairs that follow it.
    const int32_t count = loop->points && loop->count > 0 ? loop->count : 0;
    WriteI32(count);
    WriteI32(loop->flag);
    for (int32_t i = 0; i < 2 * count; ++i) WriteF32(loop->points[i]);
  }
  WriteI32(-1);
}

void CSurfaceObject::GetBoundingBox(Vec3& min, Vec3& max, Matrix4 m) const {
  ControlPointBoundingBox(*this, min, max, m);
}

void CSurfaceObject::SwapContents(CSceneObject* other) {
  CSurfaceObject* surface = dynamic_cast<CSurfaceObject*>(other);
  // The cast gives null for a null pointer or another class, and then nothing is swapped.
  if (!surface || surface == this) return;
  SwapPointListFields(*surface);
  std::swap(rows, surface->rows);
  std::swap(cols, surface->cols);
  std::swap(uStartFree, surface->uStartFree);
  std::swap(vStartFree, surface->vStartFree);
  std::swap(uEndFree, surface->uEndFree);
  std::swap(vEndFree, surface->vEndFree);
  std::swap(uClosed, surface->uClosed);
  std::swap(vClosed, surface->vClosed);
  std::swap(uLevel, surface->uLevel);
  std::swap(vLevel, surface->vLevel);
  std::swap(uReserved, surface->uReserved);
  std::swap(vReserved, surface->vReserved);
  std::swap(normalSign, surface->normalSign);
  std::swap(surfaceFlag, surface->surfaceFlag);
  // Only the list heads change hands, so each list still has one owner and is freed once.
  std::swap(trimLoops, surface->trimLoops);
}
