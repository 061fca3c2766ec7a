/*
 * Supplies the constant table that ties command numbers 6000 to 6010 to the deformation functions.
 */
#include "tools/deform/deform_rows.h"

#include <array>

#include "tools/deform/deform_tools.h"

namespace {

using F = CommandForm;

// The size must match the rows: one row too many does not compile, while one too few leaves a
// default row at the end.
constexpr std::array<ViewCommandRow, 11> kDeformRows = {{
    // Deform: the deformations
    {6000, F::kWorkerFirst, "BendCommand", &BendCommand},
    {6001, F::kWorkerFirst, "BendTwoSidesCommand", &BendTwoSidesCommand},
    {6002, F::kWorkerFirst, "TaperCommand", &TaperCommand},
    {6003, F::kWorkerFirst, "TaperTwoSidesCommand", &TaperTwoSidesCommand},
    {6004, F::kWorkerFirst, "ScaledTaperCommand", &ScaledTaperCommand},
    {6005, F::kWorkerFirst, "ScaledTaperTwoSidesCommand", &ScaledTaperTwoSidesCommand},
    {6006, F::kWorkerFirst, "SkewCommand", &SkewCommand},
    {6007, F::kWorkerFirst, "SkewTwoSidesCommand", &SkewTwoSidesCommand},
    {6008, F::kWorkerFirst, "TwistCommand", &TwistCommand},
    {6009, F::kWorkerFirst, "SkewTwistCommand", &SkewTwistCommand},
    {6010, F::kWorkerFirst, "WhirlCommand", &WhirlCommand},
}};

}  // namespace

// The span refers to static storage, so it stays valid after the call.
std::span<const ViewCommandRow> DeformRows() { return kDeformRows; }
