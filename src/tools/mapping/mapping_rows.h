// The rows that the mappings hand the view's command table: Deform > UV-Map and Project Mapping.
#pragma once

#include <span>

#include "tools/kit/command_rows.h"

std::span<const ViewCommandRow> MappingRows();
