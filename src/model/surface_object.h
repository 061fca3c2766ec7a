// The surface: a uniform cubic B-spline surface over a rectangular control net (type code 3).
#pragma once

#include "model/scene_object.h"

// A trim loop in the surface's parameter space; carried along, never drawn.
struct TrimLoop {
  TrimLoop* next = nullptr;
  int32_t count = 0;
  int32_t flag = 0;
  float* points = nullptr;  // count pairs (u, v); null when count is 0
};

class CSurfaceObject : public CPointListObject {
 public:
  CSurfaceObject();
  ~CSurfaceObject() override;

  int Kind() const override;
  int TypeCode() const override;
  void Draw(int mode) override;
  CSceneObject* Clone() const override;
  void Load() override;
  void Save() override;
  void GetBoundingBox(Vec3& min, Vec3& max, Matrix4 m) const override;
  void SwapContents(CSceneObject* other) override;

  // Point (row, col) of the net; the caller keeps the indices in range.
  Vec3& NetPoint(int row, int col) { return points[row * cols + col]; }

  int32_t rows = 0;  // u direction
  int32_t cols = 0;  // v direction
  int32_t uStartFree = 0;
  int32_t vStartFree = 0;
  int32_t uEndFree = 0;
  int32_t vEndFree = 0;
  int32_t uClosed = 0;
  int32_t vClosed = 0;
  int32_t uLevel = 8;
  int32_t vLevel = 8;
  int32_t uReserved = 8;
  int32_t vReserved = 8;
  int32_t normalSign = 1;
  uint16_t surfaceFlag = 0;
  TrimLoop* trimLoops = nullptr;

 protected:
  void FreeContents() override;
};

// Frees a list of trim loops.
void FreeTrimLoops(TrimLoop* loops);
// A deep copy of a list of trim loops, in the same order.
TrimLoop* CopyTrimLoops(const TrimLoop* loops);
