// The grid primitive: a B-spline patch held as its padded control grid and tessellated into
// triangles only when the scan line first reaches it.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/vector_math.h"
#include "render/render_primitives.h"

class CGridPrim : public CPolygonPrim {
 public:
  // Takes ownership of a padded control grid (rowCount x columnCount points, row by row). In
  // geometry-only mode the points are already in raster space; otherwise they are model points put
  // through ProjectPoint. A grid with a point that is not finite, or smaller than 4 x 4, draws
  // nothing.
  CGridPrim(std::unique_ptr<Vec3[]> controlGrid, int16_t rowCount, int16_t columnCount, int16_t rowLevel,
            int16_t columnLevel, int16_t closedRows, int16_t closedColumns);
  ~CGridPrim() override;

  // Tessellates on the first call.
  void StartRow(int32_t y) override;

  int16_t rowCount;     // padded grid rows; cells per direction after tessellation
  int16_t columnCount;
  int16_t rowLevel;     // subdivisions per span
  int16_t columnLevel;
  int16_t closedRows;
  int16_t closedColumns;
  std::unique_ptr<Vec3[]> controlGrid;  // until tessellation
  int32_t tessellated = 0;

  // The row extent measured by the integer parts of the control points' rows, which decides the
  // tessellation density; lastRow itself is rounded up so that the estimate encloses the patch.
  int32_t densityLastRow = -30000;
};
