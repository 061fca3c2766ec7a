#include "model/tline_object.h"

#include <cmath>
#include <utility>

#include "model/record_stream.h"
#include "view/current_view.h"
#include "view/draw_context.h"

CTLineObject::CTLineObject() = default;

int CTLineObject::Kind() const { return kKindPlain; }

int CTLineObject::TypeCode() const { return kTypeTLine; }

int CTLineObject::AxisAfter(const Matrix4& m) const {
  // The plane is spanned by the two other world axes; their images (rows of m) span the new plane,
  // whose normal is their cross product.
  const int b = (axis + 1) % 3, c = (axis + 2) % 3;
  const double u[3] = {m[4 * b], m[4 * b + 1], m[4 * b + 2]};
  const double v[3] = {m[4 * c], m[4 * c + 1], m[4 * c + 2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  int k = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(n[i]) > std::fabs(n[k])) k = i;
  if (!(std::fabs(n[k]) > 1e-12)) return -1;  // the plane collapses
  // Float turns leave the other components at about 1e-7 of the normal.
  constexpr double kSquare = 1e-5;
  for (int i = 0; i < 3; ++i)
    if (i != k && std::fabs(n[i]) > kSquare * std::fabs(n[k])) return -1;
  return k;
}

int CTLineObject::Transform(Matrix4 m, int whole) {
  if (!whole || !HasValidAxis()) return CSceneObject::Transform(m, whole);
  const int turned = AxisAfter(m);
  if (turned < 0) return 0;
  // The frame's origin lies on the plane, so its image lies on the new one: its coordinate along
  // the new axis is the new fixed value.
  const int moved = CSceneObject::Transform(m, whole);
  axis = turned;
  return moved;
}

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
