// The rows that the surfaces hand the view's command table: Surface > Extend to Transform, the
// primitives, the edits in u, step and divide, offset, and its V-Curves.
#pragma once

#include <span>

#include "tools/kit/command_rows.h"

std::span<const ViewCommandRow> SurfaceRows();
