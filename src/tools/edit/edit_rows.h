// The rows that the edit commands hand the view's command table: Edit > Delete to Non-deformable,
// Pick > by type and Curve > Restore removed curves.
#pragma once

#include <span>

#include "tools/kit/command_rows.h"

std::span<const ViewCommandRow> EditRows();
