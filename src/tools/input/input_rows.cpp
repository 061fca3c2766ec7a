/*
 * Lists the view, pick and measuring commands with their numbers, forms and functions in one
 * constant table that InputRows exposes without copying it.
 */
#include "tools/input/input_rows.h"

#include <array>

#include "tools/input/measure_tool.h"
#include "tools/input/pick_tools.h"
#include "tools/input/tline_tool.h"
#include "tools/input/zoom_tools.h"
#include "tools/kit/tool_services.h"

namespace {

using F = CommandForm;

// Forms differ from row to row here, so a new row needs its own choice; the array size must grow
// with it.
constexpr std::array<ViewCommandRow, 7> kInputRows = {{
    // View: the zoom box and Zoom All
    {3412, F::kView, "StartZoomBox", &StartZoomBox},
    {3413, F::kView, "ZoomAllCommand", &ZoomAllCommand},
    // Pick
    {3600, F::kAlone, "ReturnToPickTool", &ReturnToPickTool},
    {3601, F::kWorkerFirst, "PickCvCommand", &PickCvCommand},
    {3602, F::kWorkerFirst, "PickTLineCommand", &PickTLineCommand},
    // Misc
    {9041, F::kWorkerFirst, "TLineCommand", &TLineCommand},
    {9300, F::kWorkerFirst, "MeasureDistanceCommand", &MeasureDistanceCommand},
}};

}  // namespace

std::span<const ViewCommandRow> InputRows() { return kInputRows; }
