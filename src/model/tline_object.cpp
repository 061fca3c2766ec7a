#include "model/tline_object.h"

#include <utility>

#include "model/record_stream.h"
#include "view/current_view.h"
#include "view/draw_context.h"

CTLineObject::CTLineObject() = default;

int CTLineObject::Kind() const { return kKindPlain; }

int CTLineObject::TypeCode() const { return kTypeTLine; }

void CTLineObject::Draw(int) {
  if (!HasValidAxis()) return;
  int depth = ViewAxes(2);
  if (axis == depth) return;  // the plane faces the viewer
  int running = 3 - axis - depth;
  float a[3] = {0, 0, 0};
  float b[3] = {0, 0, 0};
  a[axis] = b[axis] = FixedValue();
  a[running] = -10000.0f;
  b[running] = 10000.0f;
  BeginPrimitive(1);
  AddVertex(Vec3(a[0], a[1], a[2]));
  AddVertex(Vec3(b[0], b[1], b[2]));
  EndPrimitive();
}

CSceneObject* CTLineObject::Clone() const {
  CTLineObject* copy = new CTLineObject();
  copy->CopyBaseFields(*this);
  copy->axis = axis;
  return copy;
}

void CTLineObject::Load() {
  LoadHead();
  axis = ReadI32();
  // An axis outside 0 to 2 would index the frames out of range.
  if (!HasValidAxis() || StreamAtEnd()) state = kStateInvalid;
}

void CTLineObject::Save() {
  SaveHead();
  WriteI32(axis);
}

void CTLineObject::GetBoundingBox(Vec3& min, Vec3& max, Matrix4) const {
  float lo[3] = {-10000.0f, -10000.0f, -10000.0f};
  float hi[3] = {10000.0f, 10000.0f, 10000.0f};
  if (HasValidAxis()) lo[axis] = hi[axis] = FixedValue();
  min = Vec3(lo[0], lo[1], lo[2]);
  max = Vec3(hi[0], hi[1], hi[2]);
}

void CTLineObject::SwapContents(CSceneObject* other) {
  CTLineObject* line = dynamic_cast<CTLineObject*>(other);
  if (!line || line == this) return;
  SwapBaseFields(*line);
  std::swap(axis, line->axis);
}
