/*
 * Copies, stores and swaps a curve's own settings around the point list, which the base class
 * handles; drawing and measuring go to shared helpers. Load and Save must keep the same field
 * order.
 */
#include "model/curve_object.h"

#include <utility>

#include "model/record_stream.h"
#include "view/wire_frames.h"

CCurveObject::CCurveObject() = default;

int CCurveObject::Kind() const { return kKindPointList; }

int CCurveObject::TypeCode() const { return kTypeCurve; }

void CCurveObject::Draw(int mode) { DrawCurveWireFrame(*this, mode); }

CSceneObject* CCurveObject::Clone() const {
  CCurveObject* copy = new CCurveObject();
  copy->CopyBaseFields(*this);
  copy->cvsHidden = cvsHidden;
  copy->startFree = startFree;
  copy->endFree = endFree;
  copy->closed = closed;
  copy->level = level;
  CopyPointArrays(*copy);
  return copy;
}

void CCurveObject::Load() {
  LoadHead();
  LoadPointList();
  startFree = ReadI32();
  endFree = ReadI32();
  closed = ReadI32();
  level = ReadI32();
  cvsHidden = ReadI16();
  // The end flag is sticky, so this one test after the last field covers the earlier reads too. A
  // curve without points is also invalid.
  if (pointCount() < 1 || StreamAtEnd()) state = kStateInvalid;
}

void CCurveObject::Save() {
  SaveHead();
  SavePointList();
  WriteI32(startFree);
  WriteI32(endFree);
  WriteI32(closed);
  WriteI32(level);
  // Only the low 16 bits are stored, matching ReadI16 in Load; a value of 0x10001 would come back
  // as 1.
  WriteI16(static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(cvsHidden) & 0xFFFFu)));
}

void CCurveObject::GetBoundingBox(Vec3& min, Vec3& max, Matrix4 m) const {
  ControlPointBoundingBox(*this, min, max, m);
}

void CCurveObject::SwapContents(CSceneObject* other) {
  CCurveObject* curve = dynamic_cast<CCurveObject*>(other);
  if (!curve || curve == this) return;
  SwapPointListFields(*curve);
  std::swap(startFree, curve->startFree);
  std::swap(endFree, curve->endFree);
  std::swap(closed, curve->closed);
  std::swap(level, curve->level);
}
