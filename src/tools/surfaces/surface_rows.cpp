/*
 * Ties each surface command's number to its handler in one constant table, together with the form
 * in which the command is to be run. Callers get a view of the table, not a copy, and it stays
 * valid for the whole run of the program.
 */
#include "tools/surfaces/surface_rows.h"

#include <array>

#include "tools/surfaces/surface_builders.h"
#include "tools/surfaces/surface_dialogs.h"
#include "tools/surfaces/surface_edit_commands.h"
#include "tools/surfaces/surface_primitives.h"

namespace {

using F = CommandForm;

// The size must follow the rows: one too many does not compile, one too few leaves an empty row
// with number 0 and a null handler. The rows are not sorted by number (8110 comes after 8124), so
// a binary search would not work on them.
constexpr std::array<ViewCommandRow, 18> kSurfaceRows = {{
    // Surface
    {8000, F::kWorkerFirst, "ExtendSurfaceCommand", &ExtendSurfaceCommand},
    {8001, F::kWorkerFirst, "VerticalRevolveSurface", &VerticalRevolveSurface},
    {8002, F::kWorkerFirst, "HorizontalRevolveSurface", &HorizontalRevolveSurface},
    {8003, F::kWorkerFirst, "TransformSurfaceCommand", &TransformSurfaceCommand},
    {8010, F::kPickToolFirst, "CreateCylinder", &CreateCylinder},
    {8011, F::kPickToolFirst, "CreateCone", &CreateCone},
    {8012, F::kPickToolFirst, "CreateSphere", &CreateSphere},
    {8100, F::kPickToolFirst, "CloseSurfacesU", &CloseSurfacesU},
    {8101, F::kPickToolFirst, "OpenSurfacesU", &OpenSurfacesU},
    {8102, F::kPickToolFirst, "ReverseSurfacesU", &ReverseSurfacesU},
    {8120, F::kWorkerFirst, "DivideSurfaceCommand", &DivideSurfaceCommand},
    {8121, F::kWorkerFirst, "SurfaceStepCommand", &SurfaceStepCommand},
    {8122, F::kPickToolFirst, "SwapSurfacesUV", &SwapSurfacesUV},
    {8123, F::kPickToolFirst, "FlipNormals", &FlipNormals},
    {8124, F::kPickToolFirst, "OffsetSurfaceCommand", &OffsetSurfaceCommand},
    // Surface > V-Curves
    {8110, F::kPickToolFirst, "CloseSurfacesV", &CloseSurfacesV},
    {8111, F::kPickToolFirst, "OpenSurfacesV", &OpenSurfacesV},
    {8112, F::kPickToolFirst, "ReverseSurfacesV", &ReverseSurfacesV},
}};

}  // namespace

std::span<const ViewCommandRow> SurfaceRows() { return kSurfaceRows; }
