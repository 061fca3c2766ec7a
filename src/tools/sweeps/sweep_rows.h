// The rows that the sweeps hand the view's command table: Surface > Loft, Pipe and Rail.
#pragma once

#include <span>

#include "tools/kit/command_rows.h"

std::span<const ViewCommandRow> SweepRows();
