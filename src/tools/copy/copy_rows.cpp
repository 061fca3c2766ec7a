/*
 * Keeps a constant table tying command numbers to handler functions and the form each is run in,
 * and hands it out read-only without running anything itself.
 */
#include "tools/copy/copy_rows.h"

#include <array>

#include "tools/copy/facet_commands.h"
#include "tools/copy/jewel_command.h"
#include "tools/copy/paste_tool.h"
#include "tools/copy/symmetric_copies.h"

namespace {

using F = CommandForm;

// The size must follow the rows: an extra row fails to compile, while a missing one leaves a
// zeroed entry with a null handler. JewelCommand returns to the pick tool itself, only after its
// dialog is accepted.
constexpr std::array<ViewCommandRow, 12> kCopyRows = {{
    // Copy
    {4000, F::kPickToolFirst, "CutPasteCommand", &CutPasteCommand},
    {4011, F::kPickToolFirst, "CopyToHideCommand", &CopyToHideCommand},
    {4001, F::kPickToolFirst, "VerticalMirrorCopyCommand", &VerticalMirrorCopyCommand},
    {4002, F::kPickToolFirst, "HorizontalMirrorCopyCommand", &HorizontalMirrorCopyCommand},
    {4003, F::kPickToolFirst, "Revolve180CopyCommand", &Revolve180CopyCommand},
    {4004, F::kPickToolFirst, "CycleCopyCommand", &CycleCopyCommand},
    {4005, F::kWorkerFirst, "ExtendCopyCommand", &ExtendCopyCommand},
    {4006, F::kWorkerFirst, "RevolveCopyCommand", &RevolveCopyCommand},
    // Misc
    {9030, F::kWorkerFirst, "JewelCommand", &JewelCommand},
    {9020, F::kPickToolFirst, "FlatShadedCommand", &FlatShadedCommand},
    {9021, F::kPickToolFirst, "SmoothShadedCommand", &SmoothShadedCommand},
    {9022, F::kPickToolFirst, "FlipFacetNormalsCommand", &FlipFacetNormalsCommand},
}};

}  // namespace

// The span points at static storage, so it stays valid for the whole run.
std::span<const ViewCommandRow> CopyRows() { return kCopyRows; }
