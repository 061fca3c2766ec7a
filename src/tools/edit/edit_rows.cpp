/*
 * Binds each edit command's number to its function in one constant table, which EditRows hands out
 * as a span. The rows share one command form, and the name string in a row repeats the function's
 * name.
 */
#include "tools/edit/edit_rows.h"

#include <array>

#include "tools/edit/edit_commands.h"

namespace {

using F = CommandForm;

// The size must match the rows: 15 for Edit, 8 for Pick and 1 for Curve make 24. A row more does
// not compile, while a row less leaves an empty one with a null function at the end.
constexpr std::array<ViewCommandRow, 24> kEditRows = {{
    // Edit
    {2000, F::kPickToolFirst, "DeletePicked", &DeletePicked},
    {2001, F::kPickToolFirst, "UndeleteCommand", &UndeleteCommand},
    {2002, F::kPickToolFirst, "HidePicked", &HidePicked},
    {2003, F::kPickToolFirst, "UnhideAll", &UnhideAll},
    {2004, F::kPickToolFirst, "SwapHide", &SwapHide},
    {2100, F::kPickToolFirst, "HideCvs", &HideCvs},
    {2101, F::kPickToolFirst, "ShowCvs", &ShowCvs},
    {2200, F::kPickToolFirst, "HideJewels", &HideJewels},
    {2201, F::kPickToolFirst, "ShowJewels", &ShowJewels},
    {2202, F::kPickToolFirst, "BeJewel", &BeJewel},
    {2203, F::kPickToolFirst, "NotJewel", &NotJewel},
    {2300, F::kPickToolFirst, "SetSuperSubtractor", &SetSuperSubtractor},
    {2301, F::kPickToolFirst, "ClearSuperSubtractor", &ClearSuperSubtractor},
    {2400, F::kPickToolFirst, "SetDeformable", &SetDeformable},
    {2401, F::kPickToolFirst, "SetNonDeformable", &SetNonDeformable},
    // Pick: by type
    {3610, F::kPickToolFirst, "SelectAllObjects", &SelectAllObjects},
    {3611, F::kPickToolFirst, "SelectCurves", &SelectCurves},
    {3612, F::kPickToolFirst, "SelectSurfaces", &SelectSurfaces},
    {3613, F::kPickToolFirst, "SelectBooleans", &SelectBooleans},
    {3614, F::kPickToolFirst, "SelectBlocks", &SelectBlocks},
    {3615, F::kPickToolFirst, "SelectJewels", &SelectJewels},
    {3617, F::kPickToolFirst, "SelectFacetObjects", &SelectFacetObjects},
    {3616, F::kPickToolFirst, "SelectTLines", &SelectTLines},
    // Curve
    {7200, F::kPickToolFirst, "RestoreRemovedCurves", &RestoreRemovedCurves},
}};

}  // namespace

// The table has static storage, so the span stays valid after the call.
std::span<const ViewCommandRow> EditRows() { return kEditRows; }
