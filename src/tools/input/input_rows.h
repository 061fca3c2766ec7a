// The rows that the input tools hand the view's command table: the zoom box and Zoom All, Pick and its
// CV and T-line picks, T-line and Measure distance.
#pragma once

#include <span>

#include "tools/kit/command_rows.h"

std::span<const ViewCommandRow> InputRows();
