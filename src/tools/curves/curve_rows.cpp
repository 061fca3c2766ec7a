/*
 * Ties command ids to the functions that carry them out, for the curve commands and a few others
 * kept with them. The table is constant data, and CurveRows is the way out of this file to it. A
 * row holds an id, a form, a name as text and the function's address, so a new command needs its
 * header included above and a row here.
 */
#include "tools/curves/curve_rows.h"

#include <array>

#include "tools/curves/block_dialog.h"
#include "tools/curves/curve_dialogs.h"
#include "tools/curves/curve_edit_commands.h"
#include "tools/curves/curve_edit_dialogs.h"
#include "tools/curves/curve_input_tool.h"
#include "tools/curves/sketch_tool.h"
#include "tools/curves/text_to_curves.h"

namespace {

using F = CommandForm;

// The size is written out, so it has to change with the rows: one row too many does not compile,
// but one too few leaves an empty row at the end without an error. The text and the function agree
// in name except at 9301, where RingSizeCommand runs RingSizeCircleCommand.
constexpr std::array<ViewCommandRow, 33> kCurveRows = {{
    // Curve
    {7000, F::kWorkerFirst, "SimpleCurveCommand", &SimpleCurveCommand},
    {7001, F::kWorkerFirst, "VerticalMirrorCurveCommand", &VerticalMirrorCurveCommand},
    {7002, F::kWorkerFirst, "HorizontalMirrorCurveCommand", &HorizontalMirrorCurveCommand},
    {7003, F::kWorkerFirst, "Revolve180CurveCommand", &Revolve180CurveCommand},
    {7004, F::kWorkerFirst, "CycleCurveCommand", &CycleCurveCommand},
    {7005, F::kWorkerFirst, "ExtendCurveCommand", &ExtendCurveCommand},
    {7006, F::kWorkerFirst, "RevolveCurveCommand", &RevolveCurveCommand},
    {7010, F::kWorkerFirst, "TransformCurveCommand", &TransformCurveCommand},
    {7011, F::kWorkerFirst, "SketchCurveCommand", &SketchCurveCommand},
    {7020, F::kWorkerFirst, "LineCommand", &LineCommand},
    {7021, F::kWorkerFirst, "CircleCommand", &CircleCommand},
    {7022, F::kWorkerFirst, "PolygonCommand", &PolygonCommand},
    {7023, F::kWorkerFirst, "HelixCommand", &HelixCommand},
    {7100, F::kWorkerFirst, "CloseCurveCommand", &CloseCurveCommand},
    {7101, F::kWorkerFirst, "OpenCurveCommand", &OpenCurveCommand},
    {7102, F::kPickToolFirst, "ReverseCurveCommand", &ReverseCurveCommand},
    {7103, F::kWorkerFirst, "DivideCurvesCommand", &DivideCurvesCommand},
    {7104, F::kPickToolFirst, "JoinCurvesCommand", &JoinCurvesCommand},
    {7105, F::kPickToolFirst, "SplitCurveCommand", &SplitCurveCommand},
    {7106, F::kPickToolFirst, "OffsetCurveCommand", &OffsetCurveCommand},
    {7107, F::kPickToolFirst, "InBetweenCurveCommand", &InBetweenCurveCommand},
    {7108, F::kPickToolFirst, "CurveLengthCommand", &CurveLengthCommand},
    // Curve > Adjust
    {7030, F::kWorkerFirst, "AdjustSimpleCurveCommand", &AdjustSimpleCurveCommand},
    {7031, F::kWorkerFirst, "AdjustVerticalMirrorCurveCommand", &AdjustVerticalMirrorCurveCommand},
    {7032, F::kWorkerFirst, "AdjustHorizontalMirrorCurveCommand", &AdjustHorizontalMirrorCurveCommand},
    {7033, F::kWorkerFirst, "AdjustRevolve180CurveCommand", &AdjustRevolve180CurveCommand},
    {7034, F::kWorkerFirst, "AdjustCycleCurveCommand", &AdjustCycleCurveCommand},
    {7035, F::kWorkerFirst, "AdjustExtendCurveCommand", &AdjustExtendCurveCommand},
    {7036, F::kWorkerFirst, "AdjustRevolveCurveCommand", &AdjustRevolveCurveCommand},
    {7040, F::kWorkerFirst, "AdjustTransformCurveCommand", &AdjustTransformCurveCommand},
    // Misc
    {9010, F::kWorkerFirst, "BlockCommand", &BlockCommand},
    {9040, F::kWorkerFirst, "TextCommand", &TextCommand},
    {9301, F::kWorkerFirst, "RingSizeCommand", &RingSizeCircleCommand},
}};

}  // namespace

// Returns a view, not a copy. The array has static storage, so the span stays valid after the
// call, and its rows cannot be changed through it.
std::span<const ViewCommandRow> CurveRows() { return kCurveRows; }
