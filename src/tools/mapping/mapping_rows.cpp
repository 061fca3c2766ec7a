/*
 * Ties command numbers 6100 and 6101 to the two mapping commands and hands the rows out as a view
 * of static data.
 */
#include "tools/mapping/mapping_rows.h"

#include <array>

#include "tools/mapping/mapping_commands.h"

namespace {

using F = CommandForm;

constexpr std::array<ViewCommandRow, 2> kMappingRows = {{
    // Deform: the mappings
    {6100, F::kWorkerFirst, "UvMapCommand", &UvMapCommand},
    {6101, F::kWorkerFirst, "ProjectMappingCommand", &ProjectMappingCommand},
}};

}  // namespace

std::span<const ViewCommandRow> MappingRows() { return kMappingRows; }
