/*
 * Maps the three sweep commands, ids 8004 to 8006, to their handler functions in a compile-time
 * table, and returns a span over it that stays valid for the whole run.
 */
#include "tools/sweeps/sweep_rows.h"

#include <array>

#include "tools/sweeps/loft_tool.h"
#include "tools/sweeps/pipe_dialog.h"
#include "tools/sweeps/rail_dialog.h"

namespace {

using F = CommandForm;

constexpr std::array<ViewCommandRow, 3> kSweepRows = {{
    // Surface: the sweeps
    {8004, F::kWorkerFirst, "LoftCommand", &LoftCommand},
    {8005, F::kWorkerFirst, "PipeSurfaceCommand", &PipeSurfaceCommand},
    {8006, F::kWorkerFirst, "RailSurfaceCommand", &RailSurfaceCommand},
}};

}  // namespace

std::span<const ViewCommandRow> SweepRows() { return kSweepRows; }
