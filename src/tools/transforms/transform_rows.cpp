/*
 * Maps the ids of the copy, transform and Boolean commands to their handlers in one compile-time
 * table and hands it out as a span. The table is static, so the span stays valid for the whole
 * run.
 */
#include "tools/transforms/transform_rows.h"

#include <array>

#include "tools/transforms/boolean_commands.h"
#include "tools/transforms/quarter_turns.h"
#include "tools/transforms/transform_tool.h"

namespace {

using F = CommandForm;

// The array size must follow the rows: one row too many does not compile, one too few leaves an
// empty row at the end. The copy flips number Up, Right, Left, Down from 4100, while the plain
// flips number Up, Down, Left, Right from 5101, so one id cannot be computed from the other.
// ObjectAxisCommand looks at the base tool that is still running, and the two dialog commands call
// ReturnToPickTool themselves.
constexpr std::array<ViewCommandRow, 21> kTransformRows = {{
    // Copy
    {4100, F::kPickToolFirst, "CopyFlip90Up", &CopyFlip90Up},
    {4103, F::kPickToolFirst, "CopyFlip90Down", &CopyFlip90Down},
    {4102, F::kPickToolFirst, "CopyFlip90Left", &CopyFlip90Left},
    {4101, F::kPickToolFirst, "CopyFlip90Right", &CopyFlip90Right},
    {4010, F::kWorkerFirst, "TransformCopyCommand", &TransformCopyCommand},
    // Deform: the transforms
    {5000, F::kPickToolFirst, "MoveCommand", &MoveCommand},
    {5001, F::kPickToolFirst, "SizeCommand", &SizeCommand},
    {5002, F::kPickToolFirst, "FlipCommand", &FlipCommand},
    {5003, F::kPickToolFirst, "RollCommand", &RollCommand},
    {5010, F::kWorkerFirst, "ObjectAxisCommand", &ObjectAxisCommand},
    {5105, F::kWorkerFirst, "TransformCommand", &TransformCommand},
    {5101, F::kPickToolFirst, "Flip90Up", &Flip90Up},
    {5102, F::kPickToolFirst, "Flip90Down", &Flip90Down},
    {5103, F::kPickToolFirst, "Flip90Left", &Flip90Left},
    {5104, F::kPickToolFirst, "Flip90Right", &Flip90Right},
    // Misc: the Booleans
    {9000, F::kPickToolFirst, "UnionCommand", &UnionCommand},
    {9001, F::kPickToolFirst, "IntersectCommand", &IntersectCommand},
    {9002, F::kWorkerFirst, "SubtractCommand", &SubtractCommand},
    {9003, F::kPickToolFirst, "DisBooleanCommand", &DisBooleanCommand},
    {9004, F::kPickToolFirst, "ShowSubtractorsCommand", &ShowSubtractorsCommand},
    {9005, F::kPickToolFirst, "HideSubtractorsCommand", &HideSubtractorsCommand},
}};

}  // namespace

std::span<const ViewCommandRow> TransformRows() { return kTransformRows; }
