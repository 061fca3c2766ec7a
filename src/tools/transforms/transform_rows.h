// The rows that the transforms hand the view's command table: Copy > Flip 90 and Transform,
// Deform > Move to Flip 90, Misc > the Booleans.
#pragma once

#include <span>

#include "tools/kit/command_rows.h"

std::span<const ViewCommandRow> TransformRows();
