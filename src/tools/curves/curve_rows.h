// The rows that the curves hand the view's command table: Curve > Simple to Curve length and Adjust;
// Misc > Block, Text and Ring Size.
#pragma once

#include <span>

#include "tools/kit/command_rows.h"

std::span<const ViewCommandRow> CurveRows();
